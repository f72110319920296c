/*
 * Turns the poll cycle's calls into three records of the same traffic: the statistics, a ring of
 * recent frames and the traffic log. request_sent() records a request unless request_leaves
 * reports it held back; unsent_ then makes reply_checked() skip the matching check, unless
 * held_request_sent() has cleared it and recorded the request in the meantime. Frame numbers rise
 * by one and choose the place in the ring, so readers ask for frames by number.
 */
#include "link_monitor.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <memory>
#include <utility>

namespace zenir {

LinkMonitor::LinkMonitor() {
    auto since_start = std::make_shared<QElapsedTimer>();
    since_start->start();
    monotonic_us = [since_start] { return static_cast<std::int64_t>(since_start->nsecsElapsed() / 1000); };
    wall_ms = [] { return static_cast<std::int64_t>(QDateTime::currentMSecsSinceEpoch()); };
    stats_.reset(monotonic_us());
    for (auto& f : frames_)
        f.bytes.reserve(kFrameSize);
}

FrameRecord& LinkMonitor::next_record(std::int64_t wall, bool request, const std::uint8_t* bytes, int count) {
    // Frame 501 takes the place of frame 1, as both leave remainder 1.
    FrameRecord& f = frames_[next_number_ % kFrameCapacity];
    f.number = next_number_++;
    f.wall_ms = wall;
    f.request = request;
    f.verdict = {};
    f.bytes.assign(bytes, bytes + count);
    return f;
}

void LinkMonitor::request_sent(const std::uint8_t* bytes, int count) {
    unsent_ = request_leaves && !request_leaves();
    if (!unsent_) record_request(bytes, count);
}

void LinkMonitor::held_request_sent(const std::uint8_t* bytes, int count) {
    unsent_ = false;
    record_request(bytes, count);
    log_.flush(); // the cycle is waiting: no pass end follows until its reply is checked
}

void LinkMonitor::link_event(const QString& text) {
    log_.event(wall_ms(), text);
    log_.flush();
}

void LinkMonitor::record_request(const std::uint8_t* bytes, int count) {
    const std::int64_t wall = wall_ms();
    // The device is the request's first byte; its reply is checked before the next request leaves.
    stats_.request(monotonic_us(), count > 0 ? bytes[0] : LinkStats::kNoAddress);
    next_record(wall, true, bytes, count);
    log_.request(wall, bytes, count);
}

void LinkMonitor::reply_checked(const std::uint8_t* bytes, int count, ReplyVerdict verdict) {
    if (std::exchange(unsent_, false)) return;
    const std::int64_t wall = wall_ms();
    stats_.reply(monotonic_us(), verdict);
    next_record(wall, false, bytes, count).verdict = verdict;
    log_.reply(wall, bytes, count, verdict);
}

void LinkMonitor::restart() {
    reset_stats();
    // The old records stay in the array but are out of reach, since last_frame_number() is 0
    // again.
    next_number_ = 1;
    unsent_ = false;
    ++restarts_;
}

std::vector<FrameRecord> LinkMonitor::frames_after(std::uint64_t after) const {
    std::vector<FrameRecord> out;
    const std::uint64_t last = next_number_ - 1;
    std::uint64_t first = after + 1;
    // With 1200 frames recorded and `after` 0, first rises from 1 to 701, the oldest still held;
    // testing last first keeps the unsigned subtraction from wrapping.
    if (last >= kFrameCapacity && first < last - kFrameCapacity + 1) first = last - kFrameCapacity + 1;
    for (std::uint64_t n = first; n <= last; ++n)
        out.push_back(frames_[n % kFrameCapacity]);
    return out;
}

} // namespace zenir

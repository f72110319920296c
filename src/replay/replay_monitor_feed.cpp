#include "replay_monitor_feed.h"

namespace zenir {

ReplayMonitorFeed::ReplayMonitorFeed(LinkMonitor& monitor, ReplayFrameFeed feed)
    : monitor_(monitor), feed_(std::move(feed)) {
    monitor_.monotonic_us = [this] { return play_ms_ * 1000; };
    monitor_.wall_ms = [this] { return wall_ms_; };
    monitor_.restart();
}

void ReplayMonitorFeed::follow(std::size_t position) {
    if (position == fed_) return;
    if (position < fed_) {
        // The counters cannot be taken back: the log is fed again from its start.
        wall_ms_ = play_ms_ = 0;
        monitor_.restart();
        fed_ = 0;
        if (position == 0) return;
    }
    record_ = 0;
    feed_(*this, position, [this](std::size_t record, std::int64_t wall_ms, std::int64_t play_ms) {
        record_ = record;
        if (!fresh()) return;
        wall_ms_ = wall_ms;
        play_ms_ = play_ms;
    });
    fed_ = position;
}

void ReplayMonitorFeed::request_sent(const std::uint8_t* bytes, int count) {
    if (fresh()) monitor_.request_sent(bytes, count);
}

void ReplayMonitorFeed::reply_checked(const std::uint8_t* bytes, int count, ReplyVerdict verdict) {
    if (fresh()) monitor_.reply_checked(bytes, count, verdict);
}

void ReplayMonitorFeed::link_lost() {
    if (fresh()) monitor_.link_lost();
}

void ReplayMonitorFeed::cycle_ended() {
    if (fresh()) monitor_.cycle_ended();
}

} // namespace zenir

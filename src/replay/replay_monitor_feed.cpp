#include "replay_monitor_feed.h"

#include <cstdint>

namespace zenir {

ReplayMonitorFeed::ReplayMonitorFeed(LinkMonitor& monitor, ReplayFrames frames)
    : monitor_(monitor), frames_(std::move(frames)) {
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
    seen_ = 0;
    change_ = 0;
    frames_.feed(*this, position);
    fed_ = position;
    monitor_.pass_ended(); // a traffic log started from the monitor's window writes them out
}

void ReplayMonitorFeed::next_record() {
    record_ = seen_++;
    if (!fresh()) return;
    wall_ms_ = frames_.wall_ms(record_ + 1);
    play_ms_ = frames_.play_ms(record_ + 1);
}

void ReplayMonitorFeed::request_sent(const std::uint8_t* bytes, int count) {
    next_record();
    if (fresh()) monitor_.request_sent(bytes, count);
}

void ReplayMonitorFeed::reply_checked(const std::uint8_t* bytes, int count, ReplyVerdict verdict) {
    next_record();
    if (!fresh()) return;
    monitor_.reply_checked(bytes, count, verdict);
    // A good reply that changed the display was drawn and published: a refresh of the display.
    if (!verdict.ok() || !frames_.next_change) return;
    if (change_ <= record_) change_ = frames_.next_change(record_).value_or(SIZE_MAX);
    if (change_ == record_ + 1) monitor_.display_refreshed();
}

void ReplayMonitorFeed::link_lost() {
    if (fresh()) monitor_.link_lost();
}

void ReplayMonitorFeed::cycle_ended() {
    // A cycle ends just before the request that begins the next one: it is as new as that request.
    if (seen_ >= fed_) monitor_.cycle_ended();
}

} // namespace zenir

#pragma once
// What the link monitor and the traffic log see of the poll cycle: the statistics, the last frames and the
// log, fed by the cycle through LinkObserver. Reads the clocks itself (replaceable for tests); never shows
// anything, so it can run inside a poll step.

#include "link_observer.h"
#include "link_stats.h"
#include "traffic_log.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace zenir {

// One frame as the monitor lists it.
struct FrameRecord {
    std::uint64_t number = 0; // counts from 1 since the program started
    std::int64_t wall_ms = 0; // milliseconds since the epoch
    bool request = true;
    ReplyVerdict verdict; // replies only
    std::vector<std::uint8_t> bytes;
};

class LinkMonitor : public LinkObserver {
public:
    static constexpr std::size_t kFrameCapacity = 500;

    LinkMonitor();

    // Clocks: a monotonic one in microseconds and the wall clock in milliseconds since the epoch.
    std::function<std::int64_t()> monotonic_us;
    std::function<std::int64_t()> wall_ms;

    // Whether a request written now leaves at once (unset: always). A request that does not (a network link
    // without a connection) is neither listed, counted nor logged, and neither is the check of its reply: the
    // log has the connection's events instead (link_event).
    std::function<bool()> request_leaves;
    // A request held back while the connection was being made has left now.
    void held_request_sent(const std::uint8_t* bytes, int count);
    // What happened to the connection, for the traffic log.
    void link_event(const QString& text);

    LinkStats& stats() { return stats_; }
    const LinkStats& stats() const { return stats_; }
    TrafficLog& log() { return log_; }
    std::int64_t now_us() const { return monotonic_us(); }

    // Counters and plot start again (the reset button, and a restart of the link).
    void reset_stats() { stats_.reset(monotonic_us()); }
    void display_refreshed() { stats_.display_refreshed(monotonic_us()); }

    // Everything forgotten, counters, plot and frames, and the frames numbered from 1 again: a replayed log
    // that went back to an earlier position is fed again from its start.
    void restart();
    // How many times it was restarted, so that a list of its frames knows to start again too.
    std::uint64_t restarts() const { return restarts_; }

    // The frames numbered above `after`, oldest first (at most the last kFrameCapacity).
    std::vector<FrameRecord> frames_after(std::uint64_t after) const;
    std::uint64_t last_frame_number() const { return next_number_ - 1; }

    // LinkObserver
    void request_sent(const std::uint8_t* bytes, int count) override;
    void reply_checked(const std::uint8_t* bytes, int count, ReplyVerdict verdict) override;
    void link_lost() override { stats_.link_lost(); }
    void device_lost(std::uint8_t address) override { stats_.link_lost(address); }
    void cycle_ended() override { stats_.cycle_ended(monotonic_us()); }
    void pass_ended() override { log_.flush(); }

private:
    FrameRecord& next_record(std::int64_t wall, bool request, const std::uint8_t* bytes, int count);
    void record_request(const std::uint8_t* bytes, int count);

    LinkStats stats_;
    TrafficLog log_;
    std::array<FrameRecord, kFrameCapacity> frames_;
    std::uint64_t next_number_ = 1;
    bool unsent_ = false; // the request in flight never left: its reply check is not shown either
    std::uint64_t restarts_ = 0;
};

} // namespace zenir

#pragma once
// Keeps the link monitor in step with the position of a replayed log: it holds the frames, counters and
// reply times of the records up to the position, as the poll cycle fed them when the log was written, each
// frame at its recorded time. Forward only the records not yet fed are taken; a step back starts the monitor
// over and feeds it again from the start of the log.

#include "link_monitor.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace zenir {

// Before the frames of each record: its index and times (local wall time, and play time that never goes
// backwards).
using ReplayRecordClock = std::function<void(std::size_t record, std::int64_t wall_ms, std::int64_t play_ms)>;
// Feeds an observer the frames of the records before `position`, in order, telling `at` of each record first
// (ReplayPlayer::replay_frames_to).
using ReplayFrameFeed =
    std::function<void(LinkObserver& observer, std::size_t position, const ReplayRecordClock& at)>;

class ReplayMonitorFeed : private LinkObserver {
public:
    // Takes over the monitor's clocks: they tell the time of the record being fed, and afterwards that of the
    // last one fed.
    ReplayMonitorFeed(LinkMonitor& monitor, ReplayFrameFeed feed);

    // The monitor holds the records before `position`.
    void follow(std::size_t position);
    std::size_t fed() const { return fed_; }

private:
    bool fresh() const { return record_ >= fed_; }
    void request_sent(const std::uint8_t* bytes, int count) override;
    void reply_checked(const std::uint8_t* bytes, int count, ReplyVerdict verdict) override;
    void link_lost() override;
    void cycle_ended() override;

    LinkMonitor& monitor_;
    ReplayFrameFeed feed_;
    std::size_t fed_ = 0;    // records the monitor holds
    std::size_t record_ = 0; // the record being fed
    std::int64_t wall_ms_ = 0;
    std::int64_t play_ms_ = 0;
};

} // namespace zenir

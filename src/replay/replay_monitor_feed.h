#pragma once
// Keeps the link monitor in step with the position of a replayed log: it holds the frames, counters, reply
// times and display refreshes of the records up to the position, as the poll cycle fed them when the log was
// written, each frame at its recorded time. Forward only the records not yet fed are taken; a step back
// starts the monitor over and feeds it again from the start of the log.

#include "link_monitor.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace zenir {

// A replayed log as the monitor's feed sees it (a ReplayPlayer): its frames, and the times of its records.
// Every record is one frame, a request or the check of a reply; the supervision's verdict follows the reply
// it belongs to, the end of a cycle comes before the request that begins the next.
struct ReplayFrames {
    // Feeds an observer the frames of the records before `position`, in order (replay_frames_to).
    std::function<void(LinkObserver& observer, std::size_t position)> feed;
    // The local wall time and the play time (never going backwards) of record position-1.
    std::function<std::int64_t(std::size_t position)> wall_ms;
    std::function<std::int64_t(std::size_t position)> play_ms;
    // The position just after the next record that changed the display (next_change); nullopt: none.
    std::function<std::optional<std::size_t>(std::size_t from)> next_change;
};

class ReplayMonitorFeed : private LinkObserver {
public:
    // Takes over the monitor's clocks: they tell the time of the record being fed, and afterwards that of the
    // last one fed.
    ReplayMonitorFeed(LinkMonitor& monitor, ReplayFrames frames);

    // The monitor holds the records before `position`.
    void follow(std::size_t position);
    std::size_t fed() const { return fed_; }

private:
    // The next record's frame comes: the clocks take its times.
    void next_record();
    // Its frames are new to the monitor.
    bool fresh() const { return record_ >= fed_; }
    void request_sent(const std::uint8_t* bytes, int count) override;
    void reply_checked(const std::uint8_t* bytes, int count, ReplyVerdict verdict) override;
    void link_lost() override;
    void cycle_ended() override;

    LinkMonitor& monitor_;
    ReplayFrames frames_;
    std::size_t fed_ = 0;    // records the monitor holds
    std::size_t seen_ = 0;   // records of the running feed so far
    std::size_t record_ = 0; // the record being fed
    // The position just after the next display change at or after the record being fed (0: not looked up).
    std::size_t change_ = 0;
    std::int64_t wall_ms_ = 0;
    std::int64_t play_ms_ = 0;
};

} // namespace zenir

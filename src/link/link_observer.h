#pragma once
// Watches the frames of the poll cycle for the link monitor and the traffic log. The cycle calls it only
// when one is attached; without one it pays a single pointer test per frame. Every event does nothing unless
// a watcher takes it, so that a new event leaves the watchers that do not need it as they are.

#include "frames.h"

#include <cstdint>

namespace zenir {

class LinkObserver {
public:
    virtual ~LinkObserver() = default;

    // A request has been written (one whose write failed is not told: it never left).
    virtual void request_sent(const std::uint8_t* /*bytes*/, int /*count*/) {}
    // The check of the reply to the request in flight has run: the bytes taken in (possibly none) and what
    // the check found. `count` is what is stored (at most kFrameSize).
    virtual void reply_checked(const std::uint8_t* /*bytes*/, int /*count*/, ReplyVerdict /*verdict*/) {}
    // The supervision declared the link lost (again with every further bad reply while it stays lost).
    virtual void link_lost() {}
    // The link of the device at `address`, not the one of the last request, is declared lost (the line went
    // down with every device on it).
    virtual void device_lost(std::uint8_t /*address*/) {}
    // A cycle has ended; the next begins at once.
    virtual void cycle_ended() {}
    // The cycle is done with what drove it (a reply, a time-out, a settings apply) and waits again: every
    // frame of this pass has been reported. A watcher that writes frames out does it here at the latest.
    virtual void pass_ended() {}
};

} // namespace zenir

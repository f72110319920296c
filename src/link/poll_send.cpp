// A request's way out of the poll cycle: built, held back for a quiet line after a reply that failed, then
// written with the input dropped before it and Timer1 started after it.
#include "poll_cycle.h"

#include <utility>

namespace zenir {

void PollCycle::send(Request r) {
    const int len = build_request(s(), keys(), r, hooks_.graphic_page(), hooks_.pc_time());
    in_flight_ = r;
    wait_.begin(s().expect_len);
    if (std::exchange(quiet_next_, false))
        hold(len);
    else
        write_request(len);
}

int PollCycle::quiet_gap_ms(bool heard) const {
    // A device that has sent something may still be sending: its bytes may sit in a USB adapter or a
    // gateway for a while before they show, so the gap gets the same margin as a reply's tail.
    return frame_gap_ms(port_.reply_speed()) + (heard ? kReplyTailMarginMs : 0);
}

// Whatever comes while the request is held back is no reply to it: it is dropped with the input before the
// write. A late answer that begins within the gap is thus waited out and dropped instead of being taken for
// the answer to the next request, and the request does not go out over a frame still on the line.
void PollCycle::hold(int len) {
    held_ = {true, len, now_ms(), 0, quiet_heard_};
    try {
        held_.seen = port_.input_count();
    } catch (...) {
        // The write meets the failure and reports it.
    }
    hooks_.timer1_stop();
    hooks_.quiet_wait(quiet_gap_ms(held_.heard));
    hand_over();
}

void PollCycle::quiet_over() {
    if (!held_.on || line().link_halted || paused_) return;
    int waiting = held_.seen;
    try {
        waiting = port_.input_count();
    } catch (...) {
        // The write meets the failure and reports it.
    }
    // A line that never falls quiet (noise, a device that talks on) holds the request no longer than the
    // longest frame takes.
    const bool in_time = now_ms() - held_.since_ms < longest_frame_ms(port_.reply_speed());
    if (waiting != held_.seen && in_time) {
        held_.seen = waiting;
        held_.heard = true;
        hooks_.quiet_wait(quiet_gap_ms(true));
        return;
    }
    held_.on = false;
    // A device forgotten while its request was held: the request never leaves and its turn ends.
    if (cur_->closing) {
        Processing();
        return;
    }
    write_request(held_.len);
    if (observer_) observer_->pass_ended();
}

void PollCycle::write_request(int len) {
    ++requests_sent_;
    const bool after_whole_reply = std::exchange(reply_whole_, false);
    bool written = false;
    guarded([&] {
        // What waits now belongs to no request (the tail of a reply given up, noise): it must not be taken
        // for the start of this request's reply. Right after a whole reply only the port's own queue can
        // hold anything; the line's driver is asked to drop its bytes after a time-out or a bad reply.
        if (after_whole_reply)
            port_.discard_queued_input();
        else
            port_.discard_input();
        port_.write(s().tx_frame.data(), len);
        written = true;
    });
    hooks_.timer1_stop();
    hooks_.timer1_restart();
    // The watcher hears of the request once it has left (a write that failed sent nothing): its record is no
    // part of the time between the reply and this request.
    if (observer_ && written) observer_->request_sent(s().tx_frame.data(), len);
    hand_over();
}

} // namespace zenir

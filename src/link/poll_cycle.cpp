#include "poll_cycle.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace zenir {

int last_poll_step(const ControllerModel* model) {
    return model != nullptr && model->has_clock() ? 10 : 4;
}

QString status_text_with_address(const QString& status_text, std::uint8_t dev_id) {
    const auto comma = status_text.indexOf(QLatin1Char(','));
    if (comma < 0) return status_text;
    return QLatin1String("ID=") % DecimalText(dev_id).text() % QStringView(status_text).mid(comma);
}

void PollCycle::start_values() {
    keys().start(s().dev_id);
    s().poll_step = 1;
    line().link_halted = false;
    s().miss_count = 0;
    s().slave_total = 0;
    s().filter_on = true;
    s().reply_ok = false;
    s().has_slaves = false;
    s().need_ident = true;
}

void PollCycle::Processing() {
    if (line().link_halted || paused_) return;
    // The observer hears when the outermost pass is over, also when a settings apply throws out of it.
    struct PassEnd {
        PollCycle& cycle;
        ~PassEnd() {
            if (--cycle.pass_depth_ != 0) return;
            // A pass that ends without a request gives the panel its reply now; one left by an exception (a
            // settings apply that failed, after which nothing is polled) is dropped.
            if (std::uncaught_exceptions() == 0)
                cycle.hand_over();
            else
                cycle.handover_ = {};
            // What comes after this pass (a time-out, a settings apply, the port lent to a scan) may leave
            // bytes behind: the next pass starts its first request on a line dropped clean.
            cycle.reply_whole_ = false;
            if (cycle.observer_) cycle.observer_->pass_ended();
        }
    };
    ++pass_depth_;
    const PassEnd pass_end{*this};
    // A device forgotten during its turn: its request is finished with, the turn ends here.
    if (cur_->closing) s().poll_step = 11;

    if (s().poll_step == 0) step0();
    if (s().poll_step == 1) step1();
    if (s().poll_step == 2) step2();
    if (s().poll_step == 3) step3();
    if (s().poll_step == 4) step4();
    if (s().poll_step == 7) step7();
    if (s().poll_step == 8) step8();
    if (s().poll_step == 9) step9();
    if (s().poll_step == 10) step10();

    ++s().poll_step;
    if (s().poll_step > last_poll_step(controller_model(s().model))) {
        if (observer_) observer_->cycle_ended();
        next_turn();
        if (!line().link_halted) Processing();
    }
}

void PollCycle::Timer1Timer() {
    hooks_.timer1_stop();
    // No request is in flight while one is held back for a quiet line (a time-out already on its way).
    if (held_.on) return;
    if (!line().link_halted && !paused_) {
        int waiting = 0;
        try {
            waiting = port_.input_count();
        } catch (...) {
            // The check's own receive meets the failure and reports it.
        }
        if (const int more = wait_.extension_ms(waiting, port_.reply_speed()); more > 0) {
            hooks_.timer1_start_once(more);
            return;
        }
    }
    Processing();
}

void PollCycle::BComPort1RxChar(int count) {
    if (held_.on) {
        // Bytes of the failed reply, or of a late one: the line is not quiet yet.
        held_.heard = true;
        held_.seen = count;
        if (now_ms() - held_.since_ms < longest_frame_ms(port_.reply_speed()))
            hooks_.quiet_wait(quiet_gap_ms(true));
        return;
    }
    bool judge = true;
    try {
        judge = wait_.arrived(port_, s().rx_frame, count,
                              [this](const std::uint8_t* f) { return exception_reply(f); });
    } catch (...) {
        // The check's own receive meets the failure and reports it.
    }
    if (!judge) {
        // The port may wait for the rest on the spot when it is due soon.
        if (const int rest = wait_.missing(); rest > 0)
            port_.expect_rest(line_us(rest, port_.reply_speed()), wait_.bytes_to_judge());
        return;
    }
    // The reply is in and its time-out over. A request sent in the pass that follows restarts Timer1 once
    // it has left; the timer is stopped here only when no request went out, so that stopping it does not
    // stand between the reply and the next request. Nothing runs the event loop within a pass, so the
    // running timer cannot fire meanwhile.
    const long sent_before = requests_sent_;
    struct StopUnlessSent {
        PollCycle& cycle;
        long sent_before;
        ~StopUnlessSent() {
            if (cycle.requests_sent_ == sent_before) cycle.hooks_.timer1_stop();
        }
    } stop_unless_sent{*this, sent_before};
    Processing();
}

bool PollCycle::exception_reply(const std::uint8_t* bytes) const {
    const Verdict v = judge_reply(s(), keys(), in_flight_, bytes, kExceptionReplyLength).kind;
    return v == Verdict::Exception || v == Verdict::Address;
}

void PollCycle::BComPort1Rx80Full() {
    std::uint8_t scratch[2048];
    int waiting = port_.input_count();
    while (waiting > 0) {
        const int got = port_.read(scratch, std::min<int>(waiting, sizeof scratch));
        if (got <= 0) break;
        waiting -= got;
    }
}

void PollCycle::Settings() {
    line().apply_settings = true;
    if (paused_) return;
    if (line().link_halted || stalled_) {
        line().link_halted = false;
        stalled_ = false;
        restart_with_main();
        s().poll_step = 0;
        Processing();
    }
}

void PollCycle::pause() {
    paused_ = true;
    held_ = {};
    hooks_.timer1_stop();
}

void PollCycle::resume(bool port_open) {
    paused_ = false;
    line().link_halted = false;
    for (const auto& d : devices_) {
        d->state.need_ident = true;
        d->keys->drop_key();
        d->state.miss_count = 0;
    }
    restart_with_main();
    const bool take_over = line().apply_settings || keys().id_change();
    stalled_ = !port_open && !take_over;
    if (stalled_) return;
    s().poll_step = take_over ? 0 : 1;
    Processing();
}

void PollCycle::hand_over() {
    const PendingHandover h = std::exchange(handover_, {});
    Device* const answered = h.what == Handover::None ? nullptr : find(h.device);
    if (answered == nullptr) return;
    // The hooks speak for the device whose turn it is; for the hand-over that is the device that answered,
    // also where its turn has ended meanwhile.
    struct TurnBack {
        Device*& cur;
        Device* turn;
        ~TurnBack() { cur = turn; }
    } turn_back{cur_, std::exchange(cur_, answered)};
    if (h.what == Handover::Display)
        hooks_.display_reply(s().model, s().rx_frame);
    else
        hooks_.clock_reply(s().rx_frame);
}

void PollCycle::check(Request r) {
    call_failed_ = false;
    guarded([&] { receive(s(), port_, wait_.hand_over()); });
    // A take-in that failed is judged as nothing received, never as the reply left over from before.
    if (call_failed_) s().rx_count = 0;
    const ReplyVerdict verdict = check_reply(s(), keys(), r);
    reply_whole_ = s().reply_ok && s().rx_count == s().expect_len;
    // A port that failed has halted polling: there is no line to wait on.
    quiet_next_ = !s().reply_ok && !line().link_halted;
    quiet_heard_ = s().rx_count > 0;
    if (observer_)
        observer_->reply_checked(s().rx_frame.data(), std::clamp(s().rx_count, 0, kFrameSize), verdict);
}

void PollCycle::step0() {
    // The reply in hand is shown before new settings or another address take over.
    hand_over();
    // New settings may reopen the line, a new address polls another device: the next request drops all.
    reply_whole_ = false;
    if (line().apply_settings) {
        try {
            hooks_.settings_apply();
        } catch (...) {
            stalled_ = true; // port closed, timer stopped: only a later apply starts polling again
            throw;
        }
        // The port has been opened afresh: nothing from before can still come on it.
        quiet_next_ = false;
        settings_taken();
    } else {
        s().dev_id = keys().take_address();
        s().need_ident = true;
        cur_->answered = false;
        keys().drop_key();
        hooks_.address_taken(s());
        s().status_text = status_text_with_address(s().status_text, s().dev_id);
    }
    hooks_.show_status_line(s().status_text);
    s().poll_step = 1;
}

void PollCycle::step1() {
    send(s().need_ident ? Request::Ident : Request::DisplayRead);
}

void PollCycle::identified(std::uint8_t slaves, std::uint8_t code) {
    const Identification id = take_identification(s(), slaves, code);
    // A freshly identified device is addressed as its master unit, which is what the slave line says.
    if (slaves > 0) keys().select_master();
    // A model we do not serve is identified again next cycle.
    if (id.model != nullptr) keys().identified(id.model->graphic());
    hooks_.identified(s(), id);
}

void PollCycle::step2() {
    s().poll_step = 3;
    if (s().need_ident) {
        check(Request::Ident);
        if (s().reply_ok) identified(s().rx_frame[3], s().rx_frame[4]);
        // A lost device that still does not answer costs the others one time-out: its turn ends here.
        if (!s().reply_ok && cur_->lost && devices_.size() > 1) {
            supervise();
            s().poll_step = 11;
            return;
        }
    } else {
        check(Request::DisplayRead);
        if (s().reply_ok) {
            const ControllerModel* row = controller_model(s().model);
            if (row != nullptr && row->graphic())
                hooks_.graphic_page_reply(s().rx_frame);
            else
                handover_ = {Handover::Display, cur_->id};
        }
    }
    supervise();
    if (turn_over_at_silence()) s().poll_step = 11;
}

void PollCycle::step3() {
    if (s().graphic_mode) {
        keys().take_mask_write();
        send(Request::KeyPageWrite);
    } else if (keys().key_pending()) {
        keys().take_key_write();
        send(Request::KeyWrite);
    } else {
        s().poll_step = after_key_write();
    }
}

void PollCycle::step4() {
    s().poll_step = after_key_write();
    check(Request::KeyWrite);
    if (s().reply_ok) keys().retire_key_write();
    supervise();
    if (turn_over_at_silence()) s().poll_step = 11;
}

int PollCycle::after_key_write() const {
    const ControllerModel* row = controller_model(s().model);
    return row != nullptr && row->has_clock() ? 7 : 5;
}

void PollCycle::step7() {
    send(Request::ClockRead);
}

void PollCycle::step8() {
    s().poll_step = 9;
    check(Request::ClockRead);
    if (s().reply_ok) handover_ = {Handover::Clock, cur_->id};
    supervise();
    if (turn_over_at_silence()) s().poll_step = 11;
}

void PollCycle::step9() {
    if (keys().rtc_sync())
        send(Request::ClockWrite);
    else
        s().poll_step = 11;
}

void PollCycle::step10() {
    s().poll_step = 11;
    check(Request::ClockWrite);
    if (s().reply_ok) keys().retire_clock_sync();
    supervise();
}

} // namespace zenir

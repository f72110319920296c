#include "poll_cycle.h"

#include <algorithm>

namespace zenir {

int last_poll_step(const ControllerModel* model) {
    return model != nullptr && model->has_clock() ? 10 : 4;
}

QString slave_line_text(std::uint8_t slave_total, std::uint8_t slave_cur) {
    const DecimalText total(slave_total);
    if (slave_cur == 0) return QLatin1String("Slaves: ") % total.text() % QLatin1String(", Cur: Master");
    return QLatin1String("Slaves: ") % total.text() % QLatin1String(", Cur: SlaveID=") %
           DecimalText(slave_cur).text();
}

QString status_text_with_address(const QString& status_text, std::uint8_t dev_id) {
    const auto comma = status_text.indexOf(QLatin1Char(','));
    if (comma < 0) return status_text;
    return QLatin1String("ID=") % DecimalText(dev_id).text() % QStringView(status_text).mid(comma);
}

// Every write and receive inside a step runs under this guard: a port failure halts polling and tells the
// operator once per failed call; the step then goes on as if the call had returned.
template <class F> void PollCycle::guarded(F&& call) {
    try {
        call();
    } catch (...) {
        s_.link_halted = true;
        hooks_.timer1_stop();
        hooks_.port_error_box();
        call_failed_ = true;
    }
}

void PollCycle::start_values() {
    keys_.start(s_.dev_id);
    s_.poll_step = 1;
    s_.link_halted = false;
    s_.miss_count = 0;
    s_.slave_total = 0;
    s_.filter_on = true;
    s_.reply_ok = false;
    s_.has_slaves = false;
    s_.need_ident = true;
}

void PollCycle::Processing() {
    if (s_.link_halted || paused_) return;
    // The observer hears when the outermost pass is over, also when a settings apply throws out of it.
    struct PassEnd {
        PollCycle& cycle;
        ~PassEnd() {
            if (--cycle.pass_depth_ == 0 && cycle.observer_) cycle.observer_->pass_ended();
        }
    };
    ++pass_depth_;
    const PassEnd pass_end{*this};

    if (s_.poll_step == 0) step0();
    if (s_.poll_step == 1) step1();
    if (s_.poll_step == 2) step2();
    if (s_.poll_step == 3) step3();
    if (s_.poll_step == 4) step4();
    if (s_.poll_step == 7) step7();
    if (s_.poll_step == 8) step8();
    if (s_.poll_step == 9) step9();
    if (s_.poll_step == 10) step10();

    ++s_.poll_step;
    if (s_.poll_step > last_poll_step(controller_model(s_.model))) {
        if (observer_) observer_->cycle_ended();
        s_.poll_step = (keys_.id_change() || s_.apply_settings) ? 0 : 1;
        if (!s_.link_halted) Processing();
    }
}

void PollCycle::Timer1Timer() {
    hooks_.timer1_stop();
    if (!s_.link_halted && !paused_) {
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
    bool judge = true;
    try {
        judge = wait_.arrived(port_, s_.rx_frame, count,
                              [this](const std::uint8_t* f) { return exception_reply(f); });
    } catch (...) {
        // The check's own receive meets the failure and reports it.
    }
    if (judge) {
        hooks_.timer1_stop();
        Processing();
    }
}

bool PollCycle::exception_reply(const std::uint8_t* bytes) const {
    const Verdict v = judge_reply(s_, keys_, in_flight_, bytes, kExceptionReplyLength).kind;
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
    s_.apply_settings = true;
    if (paused_) return;
    if (s_.link_halted || stalled_) {
        s_.link_halted = false;
        stalled_ = false;
        s_.poll_step = 0;
        Processing();
    }
}

void PollCycle::pause() {
    paused_ = true;
    hooks_.timer1_stop();
}

void PollCycle::resume(bool port_open) {
    paused_ = false;
    s_.link_halted = false;
    s_.need_ident = true;
    keys_.drop_key();
    s_.miss_count = 0;
    const bool take_over = s_.apply_settings || keys_.id_change();
    stalled_ = !port_open && !take_over;
    if (stalled_) return;
    s_.poll_step = take_over ? 0 : 1;
    Processing();
}

void PollCycle::send(Request r) {
    const int len = build_request(s_, keys_, r, hooks_.graphic_page(), hooks_.pc_time());
    if (observer_) observer_->request_sent(s_.tx_frame.data(), len);
    in_flight_ = r;
    wait_.begin(s_.expect_len);
    guarded([&] {
        // What waits now belongs to no request (the tail of a reply given up, noise): it must not be taken
        // for the start of this request's reply.
        port_.discard_input();
        port_.write(s_.tx_frame.data(), len);
    });
    hooks_.timer1_stop();
    hooks_.timer1_restart();
}

void PollCycle::check(Request r) {
    call_failed_ = false;
    guarded([&] { receive(s_, port_, wait_.hand_over()); });
    // A take-in that failed is judged as nothing received, never as the reply left over from before.
    if (call_failed_) s_.rx_count = 0;
    const ReplyVerdict verdict = check_reply(s_, keys_, r);
    if (observer_)
        observer_->reply_checked(s_.rx_frame.data(), std::clamp(s_.rx_count, 0, kFrameSize), verdict);
}

Supervision judge_link(LinkState& s) {
    if (s.reply_ok) {
        s.miss_count = 0;
        return Supervision::LinkBack;
    }
    if (!s.filter_on || s.miss_count > 3) {
        s.need_ident = true;
        s.caption_base = kDefaultCaption;
        return Supervision::LinkLost;
    }
    ++s.miss_count;
    return Supervision::Missed;
}

void PollCycle::supervise() {
    switch (judge_link(s_)) {
    case Supervision::LinkBack:
        hooks_.set_lost_frame_visible(false);
        break;
    case Supervision::LinkLost:
        if (observer_) observer_->link_lost();
        hooks_.set_lost_frame_visible(true);
        hooks_.set_caption(window_caption(s_));
        break;
    case Supervision::Missed:
        break;
    }
}

void PollCycle::step0() {
    if (s_.apply_settings) {
        try {
            hooks_.settings_apply();
        } catch (...) {
            stalled_ = true; // port closed, timer stopped: only a later apply starts polling again
            throw;
        }
    } else {
        s_.dev_id = keys_.take_address();
        s_.need_ident = true;
        keys_.drop_key();
        hooks_.set_caption(window_caption(s_));
        s_.status_text = status_text_with_address(s_.status_text, s_.dev_id);
    }
    hooks_.show_status_line(s_.status_text);
    s_.poll_step = 1;
}

void PollCycle::step1() {
    send(s_.need_ident ? Request::Ident : Request::DisplayRead);
}

void PollCycle::identified(std::uint8_t slaves, std::uint8_t code) {
    if (slaves > 0) {
        s_.has_slaves = true;
        s_.slave_total = slaves;
        // A freshly identified device is addressed as its master unit, which is what the slave line says.
        keys_.select_master();
        hooks_.set_slave_line(slave_line_text(s_.slave_total, 0), true);
    } else {
        s_.has_slaves = false;
        hooks_.set_slave_line(slave_line_text(0, 0), false);
    }
    const ControllerModel* row = controller_model(code);
    if (row == nullptr) return; // not a model we serve: identify again next cycle

    s_.need_ident = false;
    s_.model = code;
    s_.caption_base = caption_text(*row);
    hooks_.set_caption(window_caption(s_));
    hooks_.set_lost_frame_visible(false);
    keys_.identified(row->graphic());
    s_.graphic_mode = row->graphic();
    s_.disp_bytes = row->reply_bytes;
    hooks_.apply_layout(code);
}

void PollCycle::step2() {
    s_.poll_step = 3;
    if (s_.need_ident) {
        check(Request::Ident);
        if (s_.reply_ok) identified(s_.rx_frame[3], s_.rx_frame[4]);
    } else {
        check(Request::DisplayRead);
        if (s_.reply_ok) {
            const ControllerModel* row = controller_model(s_.model);
            if (row != nullptr && row->graphic())
                hooks_.accept_graphic_page(s_.rx_frame);
            else
                hooks_.draw_remote_disp(s_.model, s_.rx_frame);
        }
    }
    supervise();
}

void PollCycle::step3() {
    if (s_.graphic_mode) {
        keys_.take_mask_write();
        send(Request::KeyPageWrite);
    } else if (keys_.key_pending()) {
        keys_.take_key_write();
        send(Request::KeyWrite);
    } else {
        s_.poll_step = after_key_write();
    }
}

void PollCycle::step4() {
    s_.poll_step = after_key_write();
    check(Request::KeyWrite);
    if (s_.reply_ok) keys_.retire_key_write();
    supervise();
}

int PollCycle::after_key_write() const {
    const ControllerModel* row = controller_model(s_.model);
    return row != nullptr && row->has_clock() ? 7 : 5;
}

void PollCycle::step7() {
    send(Request::ClockRead);
}

void PollCycle::step8() {
    s_.poll_step = 9;
    check(Request::ClockRead);
    if (s_.reply_ok) hooks_.draw_RTC(s_.rx_frame);
    supervise();
}

void PollCycle::step9() {
    if (keys_.rtc_sync())
        send(Request::ClockWrite);
    else
        s_.poll_step = 11;
}

void PollCycle::step10() {
    s_.poll_step = 11;
    check(Request::ClockWrite);
    if (s_.reply_ok) keys_.retire_clock_sync();
    supervise();
}

} // namespace zenir

// The settings-apply step inside the poll cycle: applied at the next cycle start while polling, at once after
// a failed apply once the cause is removed.

#include "config_fixture.h"
#include "poll_cycle.h"

#include <QComboBox>

namespace zenir::test {
namespace {

class Hooks : public PollHooks {
public:
    explicit Hooks(SettingsTargets& t) : t_(t) {}
    void timer1_stop() override {}
    void timer1_restart() override {}
    void timer1_start_once(int) override {}
    void quiet_wait(int) override {}
    void settings_apply() override { settings_apply_step(t_); }
    void show_status_line(const QString&) override { t_.show_status_line(); }
    void identified(const LinkState&, const Identification&) override {}
    void link_judged(const LinkState&, Supervision) override {}
    void address_taken(const LinkState& s) override { t_.set_caption(window_caption(s)); }
    void display_reply(std::uint8_t, const Frame&) override {}
    void graphic_page_reply(const Frame&) override {}
    void clock_reply(const Frame&) override {}
    std::uint8_t graphic_page() const override { return 0; }
    ClockTime pc_time() const override { return {}; }
    void port_error_box() override {}

private:
    SettingsTargets& t_;
};

class PollApply : public ConfigFixture {
protected:
    PollApply() {
        dialog.port_list->setCurrentIndex(1);
        dialog.address_field->setValue(12);
        link.dev_id = 4;
        keys.settle_address(4);
        hand_over(cycle_targets); // "Применить"
    }
    Hooks hooks{cycle_targets};
    PollCycle cycle{keys, port, hooks};
    LinkState& link = cycle.state(); // the poll cycle's own
    SettingsTargets cycle_targets = targets_for(link);
};

TEST_F(PollApply, WhilePollingTheApplyWaitsForTheCycleStart) {
    port.open();
    link.poll_step = 1;
    cycle.Processing(); // identification request in flight
    events.clear();

    cycle.Settings();
    EXPECT_EQ(link.apply_settings, 1);
    EXPECT_TRUE(events.empty());

    cycle.Timer1Timer(); // the reply times out, the cycle ends, the next one starts with the apply
    EXPECT_EQ(link.apply_settings, 0);
    EXPECT_EQ(link.dev_id, 12);
    EXPECT_EQ(port.line().port, QStringLiteral("COM3"));
    const Events tail(events.end() - 4, events.end());
    EXPECT_EQ(tail,
              (Events{"open COM3", "caption", "status line ID=12, COM3, BR=19200, PA=Четный, SB=1", "write"}))
        << "then the identification request to the new address";
    EXPECT_EQ(caption, QStringLiteral("Дистанционный экран. ID=12"));
}

TEST_F(PollApply, FailedApplyResumesWithTheNextApplyOnceTheCauseIsGone) {
    port.fail_open = true;
    cycle.set_stalled(true); // start-up could not open the port
    EXPECT_THROW(cycle.Settings(), EComPort);
    EXPECT_EQ(link.apply_settings, 1);
    EXPECT_TRUE(cycle.stalled());

    port.fail_open = false;
    events.clear();
    cycle.Settings();
    EXPECT_EQ(link.apply_settings, 0);
    EXPECT_TRUE(port.connected());
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "write");
    EXPECT_EQ(link.poll_step, 2);
}

} // namespace
} // namespace zenir::test

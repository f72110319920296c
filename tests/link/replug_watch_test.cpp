// Waiting for a pulled port: it is reported back only once it is there and opens, and only once.
#include "event_wait.h"
#include "fake_port.h"
#include "replug_watch.h"

#include <gtest/gtest.h>

using namespace zenir;
using namespace zenir::test;

// Drives the watch by hand against a fake port: the event loop never runs here, so the direct
// look() is the one check made and the counts below are exact. A port that is present but refuses
// to open counts as still missing.
TEST(ReplugWatch, ReportsThePortBackOnlyWhenPresentAndOpen) {
    const struct {
        const char* what;
        bool present;
        bool fail_open;
        bool back;
    } cases[] = {
        {"missing", false, false, false},
        {"present but refusing to open", true, true, false},
        {"present and opening", true, false, true},
    };
    for (const auto& c : cases) {
        FakePort port;
        port.set_line({.port = QStringLiteral("/DEV/SERIAL/BY-ID/USB-X")});
        port.fail_open = c.fail_open;
        ReplugWatch watch(port);
        QStringList asked, waited;
        int backs = 0;
        watch.present = [&](const QString& name) {
            asked << name;
            return c.present;
        };
        watch.on_back = [&] { ++backs; };
        watch.on_waiting = [&](const QString& name) { waited << name; };
        watch.start();
        EXPECT_TRUE(watch.waiting()) << c.what;
        EXPECT_EQ(waited, QStringList{port.line().port}) << c.what; // the status line says so at once

        // A successful look opens the port itself, calls on_back and ends the waiting; a failed
        // one leaves the port closed and the watch waiting.
        EXPECT_EQ(watch.look(), c.back) << c.what;
        EXPECT_EQ(asked, QStringList{port.line().port}) << c.what;
        EXPECT_EQ(backs, c.back ? 1 : 0) << c.what;
        EXPECT_EQ(port.is_open, c.back) << c.what;
        EXPECT_EQ(watch.waiting(), !c.back) << c.what;
        // start() reported the wait once already. A failed look reports it again, making 2; a
        // successful one adds nothing, leaving 1.
        EXPECT_EQ(waited.size(), c.back ? 1 : 2) << c.what;
    }
}

TEST(ReplugWatch, LooksOnceASecondFromTheEventLoopAndFollowsARenamedPort) {
    FakePort port;
    port.set_line({.port = QStringLiteral("TTYUSB0")});
    ReplugWatch watch(port);
    QStringList asked;
    bool plugged = false;
    int backs = 0;
    watch.present = [&](const QString& name) {
        asked << name;
        return plugged;
    };
    watch.on_back = [&] { ++backs; };
    watch.start();
    watch.start(); // a second start while waiting changes nothing
    ASSERT_TRUE(run_until([&] { return asked.size() >= 1; }, 3000));
    // The name has to be read from the port's line at each look: one remembered at start() would
    // keep asking for TTYUSB0.
    port.set_line({.port = QStringLiteral("TTYUSB1")}); // an apply chose another port meanwhile
    plugged = true;
    ASSERT_TRUE(run_until([&] { return backs == 1; }, 3000));
    EXPECT_EQ(asked.last(), QStringLiteral("TTYUSB1"));
    // Longer than the one-second period, so a watch that went on looking after its success would
    // report the port back again.
    run_for(1500);
    EXPECT_EQ(backs, 1);
    EXPECT_FALSE(watch.waiting());
}

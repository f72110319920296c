// The replay bar offscreen over a scripted session: its buttons, keys (on the bar and on the panel's
// window), slider and speed list move the position and say so; playing runs on the driver's timer.
#include "replay_bar.h"
#include "scripted_timeline.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace zenir;

namespace {

class ReplayBarTest : public ::testing::Test {
protected:
    ReplayBarTest() {
        driver.now_ms = [this] { return now; };
        QObject::connect(&driver, &ReplayDriver::moved, [this](std::size_t p) { moves.push_back(p); });
    }

    static std::int64_t wall_at(std::size_t position) {
        return 1'797'000'000'000 + 1000 * std::int64_t(position);
    }
    template <class T> T* child(const char* name) { return bar.findChild<T*>(QLatin1String(name)); }
    QString label() { return child<QLabel>("time")->text(); }
    static void activate(QWidget& w) {
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }

    ScriptedTimeline timeline;
    ReplayDriver driver{timeline};
    const ReplayControl& control = driver.control();
    ReplayBar bar{driver, &ReplayBarTest::wall_at};
    std::int64_t now = 0;
    std::vector<std::size_t> moves;
};

} // namespace

TEST_F(ReplayBarTest, ButtonsKeysAndSliderMoveThePosition) {
    // The panel's window takes the bar's keys too.
    QWidget panel;
    panel.addActions(bar.key_actions());
    activate(bar);
    const struct {
        const char* button; // clicked when set, else the key goes to `on`
        QKeyCombination key;
        QWidget* on;
        std::size_t expected;
    } cases[] = {
        {"next_change", {}, nullptr, 1},
        {nullptr, Qt::Key_Right, &bar, 3},
        {nullptr, Qt::CTRL | Qt::Key_Right, &bar, 4},
        {"previous_change", {}, nullptr, 3},
        {nullptr, Qt::Key_End, &bar, 8},
        {"previous_fault", {}, nullptr, 7},
        {"next_fault", {}, nullptr, 7}, // no fault after the last one: the position stays
        {nullptr, Qt::Key_Home, &panel, 0},
        {nullptr, Qt::Key_Right, &panel, 1},
        {nullptr, Qt::CTRL | Qt::Key_Left, &panel, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button ? c.button : QKeySequence(c.key).toString().toStdString());
        moves.clear();
        const std::size_t before = control.position();
        if (c.button) {
            child<QToolButton>(c.button)->click();
        } else {
            if (c.on != QApplication::activeWindow()) activate(*c.on);
            QTest::keyClick(c.on, c.key.key(), c.key.keyboardModifiers());
        }
        EXPECT_EQ(control.position(), c.expected);
        EXPECT_EQ(moves, c.expected == before ? std::vector<std::size_t>{} : std::vector{c.expected});
        EXPECT_EQ(label(), replay_position_text(wall_at(c.expected), c.expected, 8));
        EXPECT_EQ(child<QSlider>("position")->value(), int(c.expected));
    }

    moves.clear();
    child<QSlider>("position")->setValue(5); // as a drag of the slider does
    EXPECT_EQ(moves, std::vector<std::size_t>{5});
    EXPECT_EQ(label(), replay_position_text(wall_at(5), 5, 8));

    // A click in the groove puts the position where it was clicked, not a page towards it.
    auto* slider = child<QSlider>("position");
    const auto click_at = [&](double share) {
        moves.clear();
        QTest::mouseClick(slider, Qt::LeftButton, {},
                          QPoint(static_cast<int>(slider->width() * share), slider->height() / 2));
        return control.position();
    };
    child<QToolButton>("previous_fault")->click(); // to 4, away from both places clicked
    EXPECT_EQ(click_at(0.745), 6u); // the handle's middle at 6 of 8, the groove less the handle
    EXPECT_EQ(moves, std::vector<std::size_t>{6});
    EXPECT_EQ(click_at(0.255), 2u);
    EXPECT_EQ(moves, std::vector<std::size_t>{2});
}

TEST_F(ReplayBarTest, PlaysOnTheTimerAtTheChosenSpeed) {
    activate(bar);
    QTest::keyClick(&bar, Qt::Key_Space);
    EXPECT_TRUE(control.playing());
    EXPECT_TRUE(child<QToolButton>("play")->isChecked());
    driver.tick(); // the first record is due at once
    EXPECT_EQ(control.position(), 1u);
    now = 100;
    driver.tick();
    EXPECT_EQ(control.position(), 3u);

    QTest::keyClick(&bar, Qt::Key_4); // 64x
    EXPECT_EQ(control.speed(), ReplaySpeed::X64);
    EXPECT_EQ(child<QComboBox>("speed")->currentIndex(), 3);
    now = 200; // 6400 ms of the log: to the end, where playing stops
    driver.tick();
    EXPECT_EQ(control.position(), 8u);
    EXPECT_FALSE(control.playing());
    EXPECT_FALSE(child<QToolButton>("play")->isChecked());
    EXPECT_EQ(moves, (std::vector<std::size_t>{1, 3, 8}));

    // From the start again, on the driver's own timer and a clock that runs, as fast as it goes: every
    // display change to the end, each on the display for its while.
    QElapsedTimer clock;
    clock.start();
    driver.now_ms = [&clock] { return clock.elapsed(); };
    moves.clear();
    child<QComboBox>("speed")->setCurrentIndex(4);
    emit child<QComboBox>("speed")->activated(4);
    EXPECT_EQ(control.speed(), ReplaySpeed::Fastest);
    child<QToolButton>("play")->click();
    EXPECT_TRUE(QTest::qWaitFor([this] { return !control.playing(); }, 2000));
    EXPECT_EQ(moves, (std::vector<std::size_t>{0, 1, 3, 5, 8}));
    EXPECT_GE(clock.elapsed(), 3 * kFastestStepMs); // from the first change to the last
}

// The message about the lines skipped stays in full on the bar while the log plays, until the operator moves
// on, whatever he moves on with.
TEST_F(ReplayBarTest, TheLogsMessageStaysUntilTheOperatorMovesOn) {
    const QString text =
        QStringLiteral("Пропущено строк: 1234, первая - строка 56789 файла zenir-traffic-2026-12-15.log.1");
    QWidget panel;
    panel.addActions(bar.key_actions());
    const std::function<void()> moves_on[] = {
        [&] { child<QToolButton>("next_change")->click(); },
        [&] {
            activate(panel);
            QTest::keyClick(&panel, Qt::Key_End);
        },
        [&] { emit child<QComboBox>("speed")->activated(1); },
        [&] { child<QSlider>("position")->setValue(2); },
        [&] { QTest::keyClick(&bar, Qt::Key_Space); },
    };
    int row = 0;
    for (const auto& move_on : moves_on) {
        SCOPED_TRACE(row++);
        driver.seek(0);
        bar.show_message(text);
        bar.resize(380, bar.sizeHint().height());
        activate(bar);
        const auto* message = child<QLabel>("message");
        ASSERT_TRUE(message->isVisible());
        EXPECT_EQ(bar.message(), text);
        // Every word of it within the bar: it wraps rather than being cut at the edge.
        EXPECT_LE(message->geometry().right(), bar.width());
        EXPECT_GE(message->height(), message->heightForWidth(message->width()));
        // Playing on does not take it away.
        driver.play();
        now += 1000;
        driver.tick();
        EXPECT_GT(control.position(), 0u);
        EXPECT_EQ(bar.message(), text);
        driver.pause();
        const int tall = bar.height();
        move_on();
        EXPECT_TRUE(bar.message().isEmpty());
        EXPECT_LT(bar.height(), tall); // the bar gives its lines back
    }
    bar.show_message({});
    EXPECT_TRUE(child<QLabel>("message")->isHidden());
}

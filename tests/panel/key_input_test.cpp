// Keypad and keyboard: the key queue, the key mask, the keyboard map, addresses, units and the S long press.

#include "key_input.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

using namespace zenir;

namespace {

// Feeds key strokes, button presses and timer shots to a KeyInput and reads the outcome from the
// objects it works on. A press ends up as a queued coil write, a mask bit or a flag in the
// KeyQueue, or as a call of a window action, which the fixture records. The LinkState that the
// KeyInput follows decides which, so a test sets the model first and presses afterwards. The queue
// takes one write at a time: between presses a test retires the write, as an acknowledgement
// would, or resets.
class KeyInputTest : public ::testing::Test {
protected:
    // The members are built in the order of their declaration, so s and timer3 exist before keys
    // is made from them, and calls, slave_line and taken exist before this body hands out lambdas
    // that use them.
    KeyInputTest() : keys(s, timer3) {
        keys.follow(link);
        timer3.setInterval(1500);
        timer3.setSingleShot(true);
        keys.set_actions({
            .show_help = [this] { calls.push_back("help"); },
            .show_settings = [this] { calls.push_back("settings"); },
            .show_scan = [this] { calls.push_back("scan"); },
            .cycle_border = [this] { calls.push_back("border"); },
            .minimise = [this] { calls.push_back("minimise"); },
            .minimise_soon = [this] { calls.push_back("minimise soon"); },
            .close_window = [this] { calls.push_back("close"); },
            .copy_display = [this] { calls.push_back("copy"); },
            .toggle_monitor = [this] { calls.push_back("monitor"); },
            .toggle_view = [this] { ++views; },
            .slave_text = [this](const QString& t) { slave_line = t; },
            .scale_step = [this](int step) { calls.push_back("scale " + std::to_string(step)); },
            .add_device = [this] { calls.push_back("add device"); },
            .address_taken = [this](std::uint8_t a) { return taken.count(a) != 0; },
        });
    }
    // Keeps the two fields in step: model 9 is the graphic one, where a key goes into the mask,
    // while on the others it queues a coil.
    void set_model(std::uint8_t m) {
        link.model = m;
        link.graphic_mode = m == 9 ? 1 : 0;
    }
    // Presses the table's key with this id. On an unknown id the ASSERT leaves just this helper,
    // before the pointer is used; the calling test runs on with the failure recorded.
    void click(const char* id) {
        const PanelKey* key = panel_key(id);
        ASSERT_NE(key, nullptr) << id;
        keys.press(*key);
    }
    // Assigns fresh values into the same objects, since keys goes on working with them. The link
    // falls back to its defaults, so set_model comes after reset; calls, taken and the timer are
    // left as they were.
    void reset() {
        s = KeyQueue{};
        link = LinkState{};
        views = 0;
    }
    KeyQueue s;
    LinkState link;
    int views = 0; // F8 presses handed to the display
    QTimer timer3;
    KeyInput keys;
    std::vector<std::string> calls;
    QString slave_line;
    std::set<std::uint8_t> taken; // addresses that other panels show
};

// What a key stroke did to the key queue, the display or the window.
struct Effect {
    int coil = -1;     // queued coil, -1 none
    int mask_bit = -1; // bit set in the 24-bit key mask, -1 none
    // Name of the one flag the stroke must raise: xor_view is read from views, rtc_sync and
    // id_change from the queue. Null expects the three at zero.
    const char* flag = nullptr;
    const char* call = nullptr;
};

struct MapCase {
    int code;
    std::uint8_t model;
    Effect effect;
};

// The arrow codes 37 to 40 give coils 26 to 29 on the small keypads and 36, 38, 40 and 42 on model
// 8. Model 9 has model 8's keys as mask bits, each the coil less 24: code 37 is coil 36 there and
// bit 12 here.
const MapCase kMap[] = {
    {112, 1, {.call = "help"}},
    {113, 9, {.call = "settings"}},
    {114, 5, {.call = "border"}},
    {115, 10, {.call = "minimise"}},
    {116, 8, {.call = "close"}},
    {118, 9, {.call = "scan"}},
    {80, 0, {.call = "copy"}},
    {117, 1, {.call = "monitor"}},
    {117, 9, {.call = "monitor"}},
    {119, 9, {.flag = "xor_view"}},
    {120, 3, {.flag = "rtc_sync"}},
    {33, 1, {.flag = "id_change"}},
    {34, 9, {.flag = "id_change"}},
    {37, 0, {.coil = 27}},
    {37, 1, {.coil = 27}},
    {37, 7, {.coil = 27}},
    {37, 10, {.coil = 27}},
    {37, 8, {.coil = 36}},
    {37, 9, {.mask_bit = 12}},
    {39, 2, {.coil = 26}},
    {39, 8, {.coil = 42}},
    {39, 9, {.mask_bit = 18}},
    {38, 6, {.coil = 28}},
    {38, 8, {.coil = 38}},
    {38, 9, {.mask_bit = 14}},
    {40, 5, {.coil = 29}},
    {40, 8, {.coil = 40}},
    {40, 9, {.mask_bit = 16}},
    {13, 8, {.coil = 43}},
    {13, 9, {.mask_bit = 19}},
    {8, 8, {.coil = 41}},
    {27, 9, {.mask_bit = 17}},
    {110, 8, {.coil = 35}},
    {107, 9, {.mask_bit = 11}},
    {109, 8, {.coil = 35}},
    {96, 8, {.coil = 37}},
    {97, 8, {.coil = 26}},
    {98, 8, {.coil = 29}},
    {99, 9, {.mask_bit = 8}},
    {100, 8, {.coil = 27}},
    {101, 8, {.coil = 30}},
    {102, 9, {.mask_bit = 9}},
    {103, 8, {.coil = 28}},
    {104, 8, {.coil = 31}},
    {105, 9, {.mask_bit = 10}},
    {83, 8, {}},  // S starts the long press only
    {36, 1, {}},  // Home without slave units
    {35, 8, {}},  // End without slave units
    {65, 8, {}},  // A: no function
    {121, 9, {}}, // F10: no function
};

// Joins the three mask bytes, low byte first, and gives the one bit set: 8 in byte 2 is 8 << 16,
// so bit 19. An empty mask gives -1 and two or more bits give -2, so a doubled key cannot pass for
// none.
int mask_bit(const KeyQueue& s) {
    const std::uint32_t mask = s.key_bits()[0] | (s.key_bits()[1] << 8) | (s.key_bits()[2] << 16);
    if (mask == 0) return -1;
    for (int b = 0; b < 24; ++b)
        if (mask == (1u << b)) return b;
    return -2; // more than one bit
}

TEST_F(KeyInputTest, KeyboardMapHasOneEffectPerCode) {
    for (const auto& c : kMap) {
        SCOPED_TRACE(::testing::Message() << "code " << c.code << " model " << int(c.model));
        reset();
        s.settle_address(10);
        set_model(c.model);
        calls.clear();
        keys.FormKeyDown(c.code, false);
        EXPECT_EQ(s.key_pending() ? s.key_coil() : -1, c.effect.coil);
        // A pending coil write keeps its value 1 in key_bits as well, which mask_bit would read as
        // bit 0; the mask is therefore looked at only without such a write.
        if (s.key_pending()) {
            EXPECT_EQ(s.key_count(), 1);
            EXPECT_EQ(s.key_bits()[0], 1);
        } else {
            EXPECT_EQ(mask_bit(s), c.effect.mask_bit);
        }
        const std::string flag = c.effect.flag ? c.effect.flag : "";
        EXPECT_EQ(views, flag == "xor_view" ? 1 : 0);
        EXPECT_EQ(s.rtc_sync(), flag == "rtc_sync" ? 1 : 0);
        EXPECT_EQ(s.id_change(), flag == "id_change" ? 1 : 0);
        EXPECT_EQ(calls,
                  c.effect.call ? std::vector<std::string>{c.effect.call} : std::vector<std::string>{});
        EXPECT_EQ(timer3.isActive(), c.code == 83);
        timer3.stop();
    }
}

// The codes are those that kMap gives a function on models 8 and 9 alone. A key could leave as a
// coil, as a mask bit or through the long-press timer, so the three are checked.
TEST_F(KeyInputTest, PadKeysDoNothingOnSixKeyModels) {
    const int codes[] = {13, 27, 8, 110, 107, 109, 96, 97, 98, 99, 100, 101, 102, 103, 104, 105, 83};
    for (std::uint8_t m : {0, 1, 2, 3, 4, 5, 6, 7, 10}) {
        for (int code : codes) {
            reset();
            set_model(m);
            keys.FormKeyDown(code, false);
            EXPECT_EQ(s.key_pending(), 0) << int(m) << " " << code;
            EXPECT_EQ(mask_bit(s), -1) << int(m) << " " << code;
            EXPECT_FALSE(timer3.isActive()) << int(m) << " " << code;
        }
    }
}

// The result of FormCtrlKeyDown tells whether it took the key. Plus and Equal, Minus and
// Underscore, 0 and ParenRight share a key on a US keyboard, so the step works with and without
// Shift.
TEST_F(KeyInputTest, CtrlKeysStepTheScaleOrAddADeviceOnly) {
    const std::pair<int, const char*> ctrl[] = {{Qt::Key_Plus, "scale 1"},   {Qt::Key_Equal, "scale 1"},
                                                {Qt::Key_Minus, "scale -1"}, {Qt::Key_Underscore, "scale -1"},
                                                {Qt::Key_0, "scale 0"},      {Qt::Key_ParenRight, "scale 0"},
                                                {Qt::Key_N, "add device"}};
    for (auto [key, call] : ctrl) {
        calls.clear();
        EXPECT_TRUE(keys.FormCtrlKeyDown(key));
        EXPECT_EQ(calls, std::vector<std::string>{call});
    }
    calls.clear();
    EXPECT_FALSE(keys.FormCtrlKeyDown(Qt::Key_A));
    EXPECT_TRUE(calls.empty());
}

// A hot key acts once per press: its auto-repeat while it is held does nothing, so a held F5 closes one panel
// only, not each panel that takes the focus after it. The controller's keys take every repeat.
TEST_F(KeyInputTest, HotKeysActOncePerPressAndIgnoreTheirRepeats) {
    set_model(1);
    for (int code : {112, 113, 114, 115, 116, 80, 33, 34, 119, 120}) {
        SCOPED_TRACE(code);
        calls.clear();
        reset();
        set_model(1);
        keys.FormKeyDown(code, false, true);
        EXPECT_TRUE(calls.empty());
        EXPECT_FALSE(s.id_change());
        EXPECT_FALSE(s.rtc_sync());
        EXPECT_EQ(views, 0);
    }
    calls.clear();
    keys.FormKeyDown(116, false);
    keys.FormKeyDown(116, false, true);
    keys.FormKeyDown(116, false, true);
    EXPECT_EQ(calls, std::vector<std::string>{"close"});
    for (int key : {int(Qt::Key_Plus), int(Qt::Key_N)}) {
        calls.clear();
        EXPECT_TRUE(keys.FormCtrlKeyDown(key, true)) << "taken, never handed to the controller's keys";
        EXPECT_TRUE(calls.empty());
    }
    // An arrow key held: its repeats queue the key again once the write before is done.
    keys.FormKeyDown(37, false, true);
    EXPECT_TRUE(s.key_pending());
    // Frees the queue again; with the first write still pending, the last check would hold even if
    // the second repeat did nothing.
    s.drop_key();
    keys.FormKeyDown(37, false, true);
    EXPECT_TRUE(s.key_pending());
}

TEST_F(KeyInputTest, AltF4DoesNothingHere) {
    keys.FormKeyDown(115, true);
    EXPECT_TRUE(calls.empty());
    keys.FormKeyDown(115, false);
    EXPECT_EQ(calls, std::vector<std::string>{"minimise"});
}

TEST_F(KeyInputTest, QueueDropsPressesWhileAWriteIsPending) {
    set_model(1);
    click("SpeedButton2");
    click("SpeedButton5");
    keys.FormKeyDown(37, false);
    EXPECT_EQ(s.key_pending(), 1);
    EXPECT_EQ(s.key_coil(), 25);
    s.retire_key_write(); // acknowledged
    click("SpeedButton5");
    EXPECT_EQ(s.key_coil(), 26);
}

TEST_F(KeyInputTest, ButtonsSendTheirCoils) {
    const std::pair<int, int> six[] = {{1, 24}, {2, 25}, {3, 28}, {4, 27},  {5, 26},  {6, 29},
                                       {7, 24}, {8, 25}, {9, 27}, {10, 28}, {11, 29}, {12, 26}};
    for (auto [button, coil] : six) {
        reset();
        click(qPrintable(QStringLiteral("SpeedButton%1").arg(button)));
        EXPECT_EQ(s.key_coil(), coil) << button;
    }
    const std::pair<int, int> ev[] = {{1, 29}, {2, 27}, {3, 26}, {4, 28}};
    for (auto [button, coil] : ev) {
        reset();
        click(qPrintable(QStringLiteral("sbtEV_%1").arg(button)));
        EXPECT_EQ(s.key_coil(), coil) << button;
    }
    for (int button = 13; button <= 32; ++button) {
        const QByteArray id = QStringLiteral("SpeedButton%1").arg(button).toLatin1();
        reset();
        set_model(8);
        click(id.constData());
        // Button 13 is coil 24 and button 32 is coil 43; on the graphic model below the same two
        // are bits 0 and 19.
        EXPECT_EQ(s.key_coil(), 24 + button - 13) << button;
        reset();
        set_model(9);
        click(id.constData());
        EXPECT_EQ(s.key_pending(), 0);
        EXPECT_EQ(mask_bit(s), button - 13) << button;
    }
}

TEST_F(KeyInputTest, MaskTakesOneKeyUntilItIsCleared) {
    set_model(9);
    keys.latch_key(19);
    EXPECT_EQ(s.key_bits()[2], 8);
    keys.latch_key(0);
    keys.FormKeyDown(37, false);
    EXPECT_EQ(mask_bit(s), 19);
    s.take_mask_write(); // acknowledged write that carried it
    s.retire_key_write();
    keys.latch_key(8);
    // Key 8 is bit 0 of byte 1. That mask_bit reads 8 and not -2 shows that key 19 went with the
    // write.
    EXPECT_EQ(s.key_bits()[1], 1);
    EXPECT_EQ(mask_bit(s), 8);
}

TEST_F(KeyInputTest, PageUpAndPageDownWrapTheAddress) {
    s.settle_address(247);
    keys.FormKeyDown(33, false);
    EXPECT_EQ(s.next_dev_id(), 1);
    EXPECT_EQ(s.id_change(), 1);
    s.take_address();
    keys.FormKeyDown(34, false);
    EXPECT_EQ(s.next_dev_id(), 247);
    EXPECT_EQ(s.id_change(), 1);
    // The change to 247 has not been taken yet, and the next step starts from it, giving 246.
    keys.FormKeyDown(34, false);
    EXPECT_EQ(s.next_dev_id(), 246);
    keys.FormKeyDown(33, false);
    keys.FormKeyDown(33, false);
    EXPECT_EQ(s.next_dev_id(), 1);
}

TEST_F(KeyInputTest, PageUpAndPageDownStepOverAddressesOtherPanelsShow) {
    taken = {1, 2, 5, 246, 247};
    struct Step {
        int key; // 33 PageUp, 34 PageDown
        int to;
    };
    // Going up from 245, the addresses 246, 247, 1 and 2 are taken, so the step lands on 3. Later
    // 4 goes to 6 over 5, and 3 goes down past 2, 1, 247 and 246 to 245.
    const Step steps[] = {{33, 3}, {33, 4}, {33, 6}, {34, 4}, {34, 3}, {34, 245}, {33, 3}};
    s.settle_address(245);
    for (const Step& step : steps) {
        keys.FormKeyDown(step.key, false);
        EXPECT_EQ(s.next_dev_id(), step.to) << step.key;
        EXPECT_TRUE(s.id_change());
    }
}

TEST_F(KeyInputTest, HomeAndEndCycleThroughThreeUnits) {
    set_model(1);
    link.has_slaves = 1;
    link.slave_total = 3;
    const int home[] = {1, 2, 3, 0};
    for (int unit : home) {
        keys.FormKeyDown(36, false);
        EXPECT_EQ(s.slave_cur(), unit);
        EXPECT_EQ(s.key_pending(), 1);
        // A unit selection is written as eight coils from 32 with the unit number as their value,
        // where a key is one coil with the value 1.
        EXPECT_EQ(s.key_coil(), 32);
        EXPECT_EQ(s.key_count(), 8);
        EXPECT_EQ(s.key_bits()[0], unit);
        keys.FormKeyDown(36, false); // dropped: the selection is not yet acknowledged
        EXPECT_EQ(s.slave_cur(), unit);
        s.retire_key_write();
    }
    EXPECT_EQ(slave_line, "Slaves: 3, Cur: Master");
    keys.FormKeyDown(35, false);
    EXPECT_EQ(s.slave_cur(), 3);
    EXPECT_EQ(slave_line, "Slaves: 3, Cur: SlaveID=3");
    s.retire_key_write();
    keys.FormKeyDown(35, false);
    EXPECT_EQ(slave_line, "Slaves: 3, Cur: SlaveID=2");
    // A click after the acknowledged selection writes one coil with the value 1.
    s.retire_key_write();
    // The selection before left a count of 8 and the value 2 behind; the key press must set both
    // again.
    click("SpeedButton1");
    EXPECT_EQ(s.key_count(), 1);
    EXPECT_EQ(s.key_bits()[0], 1);
}

TEST_F(KeyInputTest, UnitSelectionOnModelEightKeepsTheLastCoil) {
    set_model(8);
    link.has_slaves = 1;
    link.slave_total = 2;
    s.push_key(41); // the last key write started at coil 41
    s.retire_key_write();
    keys.FormKeyDown(36, false);
    // On this model the selection keeps the start coil of the write before, 41, and does not go to
    // 32 as on model 1; the value is still the unit number.
    EXPECT_EQ(s.key_coil(), 41);
    EXPECT_EQ(s.key_bits()[0], 1);
}

TEST_F(KeyInputTest, SLongPressSendsOnlyAfterTheTimerFires) {
    set_model(8);
    // Short hold: key up before the timer fires.
    keys.FormKeyDown(83, false);
    EXPECT_TRUE(timer3.isActive());
    keys.FormKeyUp(83);
    EXPECT_FALSE(timer3.isActive());
    EXPECT_EQ(s.key_pending(), 0);

    // Long hold with auto-repeat every 5 ms: a repeat that restarted the 30 ms timer would keep it from
    // firing.
    QObject::connect(&timer3, &QTimer::timeout, [this] { keys.Timer3Timer(); });
    timer3.setInterval(30);
    QElapsedTimer held;
    held.start();
    while (s.key_pending() == 0 && held.elapsed() < 3000) {
        keys.FormKeyDown(83, false);
        // Runs the event loop; without it the timeout would not be delivered.
        QTest::qWait(5);
    }
    ASSERT_EQ(s.key_pending(), 1);
    // Coil 39 is 24 + 15, the same key that the graphic model latches as bit 15 below.
    EXPECT_EQ(s.key_coil(), 39);
    EXPECT_FALSE(timer3.isActive()); // fired once and stopped
    keys.FormKeyUp(83);
    EXPECT_FALSE(timer3.isActive());

    // Graphic model: the S key goes into the mask.
    reset();
    set_model(9);
    keys.FormKeyDown(83, false);
    // Called by hand with the timer still running, so the last check shows that the handler stops
    // it itself.
    keys.Timer3Timer();
    EXPECT_EQ(mask_bit(s), 15);
    EXPECT_FALSE(timer3.isActive());
}

} // namespace

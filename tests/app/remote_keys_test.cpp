// A key message from the remote panels' page lands in the panel's key queue as the desktop's click or key
// press would, and only keys of the panel's own keypad and the clock sync get there.
#include "event_wait.h"
#include "remote_keys.h"
#include "remote_line.h"

#include <QJsonDocument>
#include <QTimer>
#include <gtest/gtest.h>

using namespace zenir;
using namespace zenir::test;

namespace {

// Text that does not parse, or whose top level is no object, gives an empty object here and no
// error, so a typo in a case shows up in the checks on the key.
QJsonObject message(const char* json) {
    return QJsonDocument::fromJson(json).object();
}

// Members are built in the order declared and input is given queue and timer3, so both must stand
// above it. The timer's lambda captures this, so a Pad has to stay where it was built.
struct Pad {
    KeyQueue queue;
    QTimer timer3;
    LinkState link;
    KeyInput input{queue, timer3};
    explicit Pad(std::uint8_t model) {
        timer3.setSingleShot(true);
        timer3.setInterval(50);
        QObject::connect(&timer3, &QTimer::timeout, [this] { input.Timer3Timer(); });
        // The model goes in before follow() hands the link to input, which would otherwise be
        // shown a link without the model under test.
        link.model = model;
        input.follow(link);
    }
};

} // namespace

TEST(RemoteKeys, KeysOfThePanelsKeypadAndTheClockSyncOnly) {
    struct Case {
        const char* what;
        std::uint8_t model;
        const char* message;
        const char* refused; // nullptr: taken
        int coil;            // the coil write queued; -1: none
        bool clock_sync;
    };
    // Code 97 is taken on model 8 and refused on model 1, so the verdict depends on the model as
    // well as the message. In the last case the code is a JSON string: it is refused, not
    // converted to a number.
    const Case cases[] = {
        {"a drawn key", 1, R"({"type":"key","key":"SpeedButton1","down":true})", nullptr, 24, false},
        {"its release", 1, R"({"type":"key","key":"SpeedButton1","down":false})", nullptr, -1, false},
        {"a key of another keypad", 1, R"({"type":"key","key":"SpeedButton7","down":true})",
         "not a key of that panel", -1, false},
        {"no key at all", 7, R"({"type":"key","key":"Form1","down":true})", "not a key of that panel", -1,
         false},
        {"the start keypad", 0, R"({"type":"key","key":"SpeedButton3","down":true})", nullptr, 28, false},
        {"a PC key through the keyboard map", 8, R"({"type":"pckey","vk":97,"down":true})", nullptr, 26,
         false},
        {"a PC key the keypad lacks", 1, R"({"type":"pckey","vk":97,"down":true})", "not a key of that panel",
         -1, false},
        {"F9, the clock sync", 10, R"({"type":"pckey","vk":120,"down":true})", nullptr, -1, true},
        {"F2, the settings", 1, R"({"type":"pckey","vk":113,"down":true})",
         "that key works on the desktop only", -1, false},
        {"F5, closing the panel", 1, R"({"type":"pckey","vk":116,"down":true})",
         "that key works on the desktop only", -1, false},
        {"PageUp, another address", 1, R"({"type":"pckey","vk":33,"down":true})",
         "that key works on the desktop only", -1, false},
        {"no code", 8, R"({"type":"pckey","vk":"97","down":true})", "not a key of that panel", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new Pad for each case, so that a key or clock sync queued by one case cannot satisfy
        // the next.
        Pad pad(c.model);
        const RemoteKeyVerdict v = press_remote_key(message(c.message), pad.input, c.model);
        EXPECT_EQ(v.refused, c.refused ? QString::fromUtf8(c.refused) : QString());
        EXPECT_EQ(pad.queue.key_pending(), c.coil >= 0);
        if (c.coil >= 0) {
            EXPECT_EQ(pad.queue.key_coil(), c.coil);
        }
        // The clock sync is a flag of its own beside the key: F9 sets it and leaves no coil write
        // pending.
        EXPECT_EQ(pad.queue.rtc_sync(), c.clock_sync);
        EXPECT_EQ(pad.queue.next_dev_id(), 0) << "no address change";
    }
}

TEST(RemoteKeys, SIsPressedOnlyWhenHeldAsOnTheDesktop) {
    Pad pad(8);
    const QJsonObject down = message(R"({"type":"pckey","vk":83,"down":true})");
    const QJsonObject up = message(R"({"type":"pckey","vk":83,"down":false})");
    // No events run between this press and the release, so the 50 ms timer cannot fire in between.
    EXPECT_TRUE(press_remote_key(down, pad.input, 8).refused.isEmpty());
    EXPECT_TRUE(press_remote_key(up, pad.input, 8).refused.isEmpty());
    // Three timer intervals: a press that had outlived its release would be queued by now.
    run_for(150);
    EXPECT_FALSE(pad.queue.key_pending()) << "released before the long press";
    press_remote_key(down, pad.input, 8);
    EXPECT_TRUE(run_until([&] { return pad.queue.key_pending(); }, 2000));
    EXPECT_EQ(pad.queue.key_coil(), 24 + 15);
}

TEST(RemoteKeys, ABrowserIsSentAtMostTheLinesOwnBytesASecond) {
    struct Case {
        BaudRate baud;
        ByteSize size;
        Parity parity;
        StopBits stop;
        qint64 bytes;
    };
    // The rate is the baud divided by the bits of one character, rounded down: 19200 / (1 start +
    // 8 data + 1 parity + 1 stop) = 1745.45, so 1745. Two stop bits without parity also make 11
    // bits: 115200 / 11 = 10472.7 gives 10472.
    const Case cases[] = {
        {BaudRate::br19200, ByteSize::bs8, Parity::paEven, StopBits::sb1, 1745},
        {BaudRate::br9600, ByteSize::bs8, Parity::paNone, StopBits::sb1, 960},
        {BaudRate::br115200, ByteSize::bs8, Parity::paNone, StopBits::sb2, 10472},
        {BaudRate::br1200, ByteSize::bs7, Parity::paOdd, StopBits::sb1, 120},
    };
    for (const Case& c : cases) {
        LineSettings line;
        line.baud = c.baud;
        line.byte_size = c.size;
        line.parity = c.parity;
        line.stop_bits = c.stop;
        EXPECT_EQ(line_bytes_per_second(line), c.bytes) << c.bytes;
    }
}

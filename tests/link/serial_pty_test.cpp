// The serial adapter on a real pseudo-terminal: line settings a pty refuses must not stop it.
#include "bcomport.h"
#include "by_id_dir.h"
#include "event_wait.h"
#include "port_list.h"
#include "pty_pair.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSerialPort>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

#include <unistd.h>

using namespace zenir;
using namespace zenir::test;

TEST(SerialPty, OpenWriteReceiveReadClose) {
    PtyPair pty;
    BComPort port;
    // Names are kept upper-cased; they must still open.
    ASSERT_NO_THROW(
        port.open_with({.port = pty.slave.toUpper(), .baud = BaudRate::br19200, .parity = Parity::paEven}));
    ASSERT_TRUE(port.connected());
    EXPECT_NO_THROW(port.open()); // opening an open port does nothing

    const std::uint8_t request[] = {0x01, 0x04, 0x00, 0x26, 0x00, 0x01, 0xD0, 0x01};
    port.write(request, sizeof request);
    std::uint8_t got[16] = {};
    ASSERT_TRUE(run_until([&] { return ::read(pty.master, got, sizeof got) == 8; }));
    EXPECT_EQ(got[0], 0x01);
    EXPECT_EQ(got[7], 0x01);

    int events = 0, last_count = 0;
    port.OnRxChar = [&](int count) {
        ++events;
        last_count = count;
    };
    const std::uint8_t reply[] = {0x01, 0x04, 0x02, 0x00, 0x0A, 0x39, 0x37};
    ASSERT_EQ(::write(pty.master, reply, sizeof reply), 7);
    ASSERT_TRUE(run_until([&] { return last_count == 7; }));
    EXPECT_GE(events, 1);
    EXPECT_EQ(port.input_count(), 7);
    std::uint8_t in[7] = {};
    EXPECT_EQ(port.read(in, 7), 7);
    EXPECT_EQ(in[4], 0x0A);
    EXPECT_EQ(port.input_count(), 0);
    port.close();
    EXPECT_FALSE(port.connected());
    EXPECT_THROW(port.write(request, 8), EComPort);
}

// The rest of a reply due within a few milliseconds is taken in on the spot: its receive event comes without
// a round of the event loop after the first piece's. A rest due later is left to the event loop, and so is
// one that does not come in time; the port goes on receiving after such a wait.
TEST(SerialPty, TheRestOfAReplyDueSoonIsTakenInOnTheSpot) {
    struct Case {
        const char* what;
        int rest_us;      // announced at the first piece
        bool rest_sent;   // the other side sends the rest at once
        bool on_the_spot; // its receive event comes without a round of the event loop
    };
    const Case cases[] = {
        {"due soon", 2000, true, true},
        {"due later than the port waits for", 20000, true, false},
        {"due soon but not sent", 1000, false, false},
    };
    const std::uint8_t first[] = {0x01, 0x04, 0x20}, rest[] = {0x20, 0x20};
    for (const auto& c : cases) {
        PtyPair pty;
        BComPort port;
        port.open_with({.port = pty.slave, .baud = BaudRate::br115200});
        int loop_rounds = 0; // each round of the event loop begins with `awake`
        const auto counting = QObject::connect(QAbstractEventDispatcher::instance(),
                                               &QAbstractEventDispatcher::awake, [&] { ++loop_rounds; });
        std::vector<int> rounds_at;
        int waiting = 0;
        port.OnRxChar = [&](int count) {
            rounds_at.push_back(loop_rounds);
            waiting = count;
            if (rounds_at.size() == 1) {
                port.expect_rest(c.rest_us, sizeof rest);
                if (c.rest_sent) {
                    EXPECT_EQ(::write(pty.master, rest, sizeof rest), 2);
                }
            }
        };
        ASSERT_EQ(::write(pty.master, first, sizeof first), 3);
        ASSERT_TRUE(run_until([&] { return !rounds_at.empty(); })) << c.what;
        if (!c.rest_sent) {
            ASSERT_EQ(::write(pty.master, rest, sizeof rest), 2);
        }
        ASSERT_TRUE(run_until([&] { return waiting == 5; })) << c.what;
        QObject::disconnect(counting);
        ASSERT_GE(rounds_at.size(), 2u) << c.what;
        if (c.on_the_spot) {
            EXPECT_EQ(rounds_at[1], rounds_at[0]) << c.what;
        } else {
            EXPECT_GT(rounds_at.back(), rounds_at[0]) << c.what;
        }
        EXPECT_EQ(port.input_count(), 5) << c.what;
    }
}

// Once a reply has begun and the bytes that can decide it are announced, the pieces before them wake nobody:
// the receive event comes when they are all in. A reply that stops short of them is still counted whole when
// asked for (at its time-out), and the port wakes at the first byte again afterwards.
TEST(SerialPty, PiecesThatCannotDecideTheReplyWakeNobody) {
    struct Case {
        const char* what;
        int more;        // bytes the other side sends after the first piece, two at a time
        int events;      // receive events seen before input_count() is asked
        int input_count; // what it then says
    };
    const Case cases[] = {
        {"the rest comes in pieces", 10, 2, 13},
        {"the reply stops short", 4, 1, 7},
    };
    const std::uint8_t bytes[16] = {0x01, 0x04, 0x20};
    for (const auto& c : cases) {
        PtyPair pty;
        BComPort port;
        port.open_with({.port = pty.slave, .baud = BaudRate::br115200});
        std::vector<int> events;
        port.OnRxChar = [&](int count) {
            events.push_back(count);
            if (events.size() == 1) port.expect_rest(50000, 10); // due too late to be waited for on the spot
        };
        ASSERT_EQ(::write(pty.master, bytes, 3), 3);
        ASSERT_TRUE(run_until([&] { return !events.empty(); })) << c.what;
        for (int sent = 0; sent < c.more; sent += 2) {
            ASSERT_EQ(::write(pty.master, bytes + 3 + sent, 2), 2);
            run_for(5); // each piece on its own
        }
        run_until([&] { return static_cast<int>(events.size()) >= c.events + 1; }, 200);
        EXPECT_EQ(static_cast<int>(events.size()), c.events) << c.what;
        EXPECT_EQ(events.back(), c.events == 2 ? 13 : 3) << c.what;
        EXPECT_EQ(port.input_count(), c.input_count) << c.what;
        std::uint8_t in[16] = {};
        EXPECT_EQ(port.read(in, sizeof in), c.input_count) << c.what;
        // The next reply's first byte wakes the cycle at once.
        const auto before = events.size();
        ASSERT_EQ(::write(pty.master, bytes, 1), 1);
        EXPECT_TRUE(run_until([&] { return events.size() > before; }, 2000)) << c.what;
    }
}

TEST(SerialPty, OpensWhateverStateTheOtherSideLeft) {
    PtyPair pty;
    for (auto parity : {Parity::paEven, Parity::paOdd, Parity::paNone}) {
        BComPort port;
        EXPECT_NO_THROW(port.open_with({.port = pty.slave, .parity = parity, .stop_bits = StopBits::sb2}));
        EXPECT_TRUE(port.connected());
    }
}

TEST(SerialPty, MissingAndBusyPortsRaiseTheirMessages) {
    BComPort missing;
    try {
        missing.open_with({.port = QStringLiteral("/dev/zenir-no-such-port")});
        FAIL() << "opened a missing port";
    } catch (const EComPort& e) {
        EXPECT_EQ(e.text(), msg::kNoSuchPort);
    }

    PtyPair pty;
    BComPort first, second;
    first.open_with({.port = pty.slave});
    try {
        second.open_with({.port = pty.slave});
        FAIL() << "opened a busy port";
    } catch (const EComPort& e) {
        EXPECT_EQ(e.text(), msg::kPortBusy);
    }
}

TEST(SerialPty, VanishedPeerFailsTheNextWriteInsteadOfSpinning) {
    auto pty = std::make_unique<PtyPair>();
    BComPort port;
    port.open_with({.port = pty->slave});
    pty.reset(); // the controller's side goes away
    int events = 0;
    port.OnRxChar = [&](int) { ++events; };
    run_for(300);
    EXPECT_EQ(events, 0);
    EXPECT_EQ(port.input_count(), 0); // nothing can arrive any more
    std::uint8_t b[4] = {1, 2, 3, 4};
    EXPECT_THROW(port.write(b, 4), EComPort);
}

TEST(PortList, ExtraPortsAreListedUpperCaseAndSorted) {
    qputenv("ZENIR_EXTRA_PORTS", "/tmp/zenir-b:/tmp/zenir-a10:/tmp/zenir-A2");
    const auto list = list_serial_ports();
    qunsetenv("ZENIR_EXTRA_PORTS");
    const auto a10 = list.indexOf(QStringLiteral("/TMP/ZENIR-A10"));
    const auto a2 = list.indexOf(QStringLiteral("/TMP/ZENIR-A2"));
    const auto b = list.indexOf(QStringLiteral("/TMP/ZENIR-B"));
    ASSERT_GE(a10, 0);
    EXPECT_LT(a10, a2);
    EXPECT_LT(a2, b);
}

TEST(PortList, UpperCasedNameResolvesToTheRealPath) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ptyLink"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), path));
    EXPECT_EQ(resolve_port_name(path.toUpper()), path);
}

TEST(PortList, ByIdLinkIsListedWithItsTargetAndOpens) {
    ByIdDir by_id;
    auto pty = std::make_unique<PtyPair>();
    const QString link =
        by_id.link(QStringLiteral("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"), pty->slave);

    const auto entries = list_port_entries();
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [&](const PortEntry& e) { return e.name == link.toUpper(); });
    ASSERT_NE(it, entries.end()) << "the by-id link is not listed";
    EXPECT_EQ(it->tooltip, link + QStringLiteral(" → ") + pty->slave);
    EXPECT_TRUE(port_present(it->name));
    EXPECT_TRUE(port_may_return(it->name));

    BComPort port;
    ASSERT_NO_THROW(port.open_with({.port = it->name}));
    EXPECT_EQ(port.opened_path(), link);
    port.close();

    pty.reset(); // the adapter is pulled: its link is left dangling or removed
    EXPECT_FALSE(port_present(link.toUpper()));
    QFile::remove(link);
    EXPECT_FALSE(port_present(link.toUpper()));
}

TEST(PortList, OnlyByIdLinksAndUsbTtysAreWaitedFor) {
    ByIdDir by_id;
    const struct {
        const char* name;
        bool may_return;
    } cases[] = {
        {"/DEV/SERIAL/BY-ID/USB-FTDI_FT232R-IF00-PORT0", true},
        {"TTYUSB0", true},
        {"/DEV/TTYACM12", true},
        {"TTYS0", false},
        {"/DEV/PTS/3", false},
        {"/TMP/LINE", false},
        {"TTYUSB", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(port_may_return(QString::fromLatin1(c.name)), c.may_return) << c.name;
    EXPECT_TRUE(port_may_return(by_id.path(QStringLiteral("usb-anything")).toUpper()));
}

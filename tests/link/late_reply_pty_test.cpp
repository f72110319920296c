// The poll cycle on a real pseudo-terminal standing for a line at 1200 bit/s, the test playing the device: a
// reply that comes late, after the next request has been written, is not taken for the answer to that
// request.
#include "bcomport.h"
#include "event_wait.h"
#include "fake_port.h"
#include "link_probe.h"
#include "poll_cycle.h"
#include "pty_pair.h"
#include "reply_timer.h"

#include <QTimer>
#include <gtest/gtest.h>
#include <vector>

#include <unistd.h>

using namespace zenir;
using namespace zenir::test;

namespace {

// What the panel was given to draw: the first character of each display reply.
class DrawnHooks : public ProbeHooks {
public:
    using ProbeHooks::ProbeHooks;
    void draw_remote_disp(std::uint8_t model, const Frame& reply) override {
        ProbeHooks::draw_remote_disp(model, reply);
        drawn.push_back(reply[3]);
    }
    std::vector<std::uint8_t> drawn;
};

// The pty stands for a real line while the test runs.
struct PtyAsLine {
    PtyAsLine() { qputenv("ZENIR_PTY_LINE_TIME", "1"); }
    ~PtyAsLine() { qunsetenv("ZENIR_PTY_LINE_TIME"); }
};

// The device's side of the line: the requests as they come, and replies written at once or after a while.
struct Device {
    PtyPair& pty;
    std::vector<Bytes> requests;

    // Waits for the next whole request (8 bytes: identification and display reads).
    bool next_request(int ms) {
        Bytes got;
        const bool whole = run_until(
            [&] {
                std::uint8_t b[64];
                const ssize_t n = ::read(pty.master, b, sizeof b);
                if (n > 0) got.insert(got.end(), b, b + n);
                return got.size() >= 8;
            },
            ms);
        if (whole) requests.push_back(got);
        return whole;
    }
    void send(const Bytes& reply) const {
        ASSERT_EQ(::write(pty.master, reply.data(), reply.size()), static_cast<ssize_t>(reply.size()));
    }
    void send_after(int ms, const Bytes& reply) const {
        QTimer::singleShot(ms, Qt::PreciseTimer, [this, reply] { send(reply); });
    }
};

} // namespace

TEST(LateReplyOnALine, AReplyArrivingJustAfterTheNextRequestIsNotItsAnswer) {
    const PtyAsLine as_line;
    PtyPair pty;
    Device device{pty, {}};
    ReplyTimer timer1;
    BComPort port;
    DrawnHooks hooks{timer1};
    KeyQueue keys;
    PollCycle cycle{keys, port, hooks};
    hooks.cycle = &cycle;
    // At 1200 bit/s a request of 8 bytes and the answer's first byte take 75 ms on the line: nothing can
    // answer the request sooner.
    timer1.setInterval(1000);
    QObject::connect(&timer1, &ReplyTimer::timeout, [&] { cycle.Timer1Timer(); });
    port.OnRxChar = [&](int n) { cycle.BComPort1RxChar(n); };
    port.open_with({.port = pty.slave, .baud = BaudRate::br1200, .parity = Parity::paNone});
    cycle.state().dev_id = 1;
    keys.settle_address(1);
    cycle.Processing();

    // Identification, answered in good time.
    ASSERT_TRUE(device.next_request(3000));
    device.send_after(120, ident_reply(1, 0, 1));
    ASSERT_TRUE(run_until([&] { return cycle.state().model == 1; }, 3000));

    // The first display read goes unanswered until its time-out is over and the next read has left: its
    // reply ("L") comes the moment that read is on the line, the read's own answer ("R") when it can.
    ASSERT_TRUE(device.next_request(3000));
    ASSERT_TRUE(device.next_request(5000));
    device.send(display_reply(1, 32, 'L'));
    device.send_after(150, display_reply(1, 32, 'R'));
    ASSERT_TRUE(run_until([&] { return !hooks.drawn.empty(); }, 3000));
    EXPECT_EQ(hooks.drawn.front(), 'R') << "the late reply was taken for the answer";
    EXPECT_EQ(cycle.state().miss_count, 0);
    EXPECT_EQ(hooks.error_boxes, 0);
    timer1.stop();
    port.close();
}

// The earliest moment of an answer: the request's characters and the answer's first, at the bits a character
// takes with the line's settings, from the moment the write began.
TEST(LateReplyOnALine, TheAnswerWindowOpensAfterTheRequestAndOneCharacter) {
    struct Case {
        const char* what;
        LineSettings line;
        int bytes;
        std::int64_t opens_us; // after the write began
    };
    const Case cases[] = {
        {"8N1 at 1200 bit/s", {.baud = BaudRate::br1200, .parity = Parity::paNone}, 8, 75000},
        {"8E1 at 19200 bit/s", {.baud = BaudRate::br19200, .parity = Parity::paEven}, 8, 5156},
        {"8N2 at 115200 bit/s",
         {.baud = BaudRate::br115200, .parity = Parity::paNone, .stop_bits = StopBits::sb2},
         8,
         859},
        {"7N1 at 9600 bit/s, a 17-byte write",
         {.baud = BaudRate::br9600, .byte_size = ByteSize::bs7, .parity = Parity::paNone},
         17,
         16875},
    };
    for (const auto& c : cases) {
        AnswerWindow window;
        window.written(1'000'000, c.bytes, c.line);
        EXPECT_EQ(window.opens_us(), 1'000'000 + c.opens_us) << c.what;
        EXPECT_TRUE(window.too_early(1'000'000 + c.opens_us - 1)) << c.what;
        EXPECT_FALSE(window.too_early(1'000'000 + c.opens_us)) << c.what;
    }
    EXPECT_FALSE(AnswerWindow{}.too_early(0)) << "nothing written: nothing is early";
}

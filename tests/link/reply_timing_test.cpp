// When the poll cycle judges a reply: input that waits before a request is dropped, a reply that has begun at
// the time-out is waited for as long as its missing bytes take on the line, and a whole exception reply is
// judged as soon as it is in.
#include "rig.h"

#include <functional>

using namespace zenir;
using namespace zenir::test;

namespace {

// Model 1 identified: a display read (37 bytes awaited) is in flight.
struct DisplayRig : Rig {
    explicit DisplayRig(BaudRate baud = BaudRate::br19200) {
        port.set_line({.baud = baud});
        identify(1);
    }
    void feed_only(const Bytes& b) { port.feed(b); }
    // The receive event for what waits in the port.
    void event() {
        cycle.BComPort1RxChar(static_cast<int>(port.input.size()));
        quiet();
    }
};

} // namespace

TEST(ReplyTiming, StaleInputIsDroppedBeforeARequestLeaves) {
    Rig rig;
    rig.port.feed({0x01, 0x04, 0x20, 0x55}); // the tail of a reply given up before
    rig.cycle.Processing();
    EXPECT_EQ(rig.last(), "ident");
    EXPECT_TRUE(rig.port.input.empty());
    rig.reply(ident_reply(1, 0, 1));
    EXPECT_EQ(rig.s.model, 1);
    EXPECT_EQ(rig.last(), "display");
}

TEST(ReplyTiming, AReplyBegunAtTheTimeOutIsWaitedForAsLongAsItsMissingBytesTake) {
    struct Case {
        const char* what;
        BaudRate baud;
        int have;     // bytes of the 37-byte display reply in by the time-out
        int extra_ms; // Timer1's extra run (0: judged at the time-out)
    };
    const Case cases[] = {
        {"nothing came: judged at the time-out", BaudRate::br19200, 0, 0},
        {"27 bytes missing at 19200 bit/s: 16 ms and the margin", BaudRate::br19200, 10, 16 + 20},
        {"36 bytes missing at 1200 bit/s: 330 ms and the margin", BaudRate::br1200, 1, 330 + 20},
        {"1 byte missing at 115200 bit/s", BaudRate::br115200, 36, 1 + 20},
    };
    const Bytes reply = display_reply(1, 32);
    for (const auto& c : cases) {
        DisplayRig rig(c.baud);
        const auto sent = rig.sent_count();
        rig.feed_only(Bytes(reply.begin(), reply.begin() + c.have));
        rig.timeout();
        EXPECT_EQ(rig.hooks.once_ms, c.extra_ms) << c.what;
        if (c.extra_ms == 0) {
            EXPECT_EQ(rig.sent_count(), sent + 1) << c.what;
            EXPECT_EQ(rig.s.miss_count, 1) << c.what;
            continue;
        }
        // The rest comes within the extra time: a good reply, judged the moment it is whole.
        EXPECT_EQ(rig.sent_count(), sent) << c.what;
        rig.feed_only(Bytes(reply.begin() + c.have, reply.end()));
        rig.event();
        EXPECT_EQ(rig.sent_count(), sent + 1) << c.what;
        EXPECT_EQ(rig.s.reply_ok, 1) << c.what;
        EXPECT_EQ(rig.hooks.log.back(), "draw:1") << c.what;
    }
}

TEST(ReplyTiming, TheExtraTimeIsGivenOnceAndThenTheReplyIsJudged) {
    DisplayRig rig;
    const auto sent = rig.sent_count();
    const Bytes reply = display_reply(1, 32);
    rig.feed_only(Bytes(reply.begin(), reply.begin() + 20));
    rig.timeout();
    EXPECT_EQ(rig.sent_count(), sent);
    rig.timeout(); // the extra time is over with the reply still short
    EXPECT_EQ(rig.sent_count(), sent + 1);
    EXPECT_EQ(rig.s.reply_ok, 0);
    EXPECT_TRUE(rig.port.input.empty());
    // The next request is waited for with its whole time-out again.
    EXPECT_EQ(rig.hooks.once_ms, 0);
}

TEST(ReplyTiming, AWholeExceptionReplyIsJudgedAtOnceAndTheStartOfAReplyIsNot) {
    struct Case {
        const char* what;
        Bytes first; // the first five bytes in
        bool judged; // at once
        const char* verdict;
    };
    const Bytes reply = display_reply(1, 32);
    Bytes bad_crc = with_crc({0x01, 0x84, 0x02});
    bad_crc.back() ^= 0x01;
    const Case cases[] = {
        {"exception reply", with_crc({0x01, 0x84, 0x02}), true, "exception 2"},
        {"exception reply from another address", with_crc({0x02, 0x84, 0x02}), true, "address"},
        {"start of the display reply", Bytes(reply.begin(), reply.begin() + 5), false, "ok"},
        {"bad CRC", bad_crc, false, "timeout"},
    };
    for (const auto& c : cases) {
        DisplayRig rig;
        struct Verdicts : LinkObserver {
            std::vector<std::string> seen;
            void reply_checked(const std::uint8_t*, int, ReplyVerdict v) override {
                seen.push_back(verdict_text(v).toStdString());
            }
        } verdicts;
        rig.cycle.set_observer(&verdicts);
        const auto sent = rig.sent_count();
        rig.feed_only(c.first);
        rig.event();
        EXPECT_EQ(rig.sent_count(), c.judged ? sent + 1 : sent) << c.what;
        if (!c.judged) {
            // The rest of the reply (or nothing) follows; the five bytes read are part of what is judged.
            if (c.verdict == std::string("ok")) {
                rig.feed_only(Bytes(reply.begin() + 5, reply.end()));
                rig.event();
            } else {
                rig.timeout();
                rig.timeout();
            }
        }
        ASSERT_EQ(verdicts.seen.size(), 1u) << c.what;
        EXPECT_EQ(verdicts.seen[0], c.verdict) << c.what;
        EXPECT_EQ(rig.sent_count(), sent + 1) << c.what;
    }
}

// After a reply that failed, the next request waits for a quiet line: 3.5 characters (never under 2 ms) when
// nothing came, with the margin of a reply's tail when something did, the wait starting again with every
// byte. What came meanwhile is dropped before the request leaves; it is never taken for its reply.
TEST(ReplyTiming, AfterAFailedReplyTheNextRequestWaitsForAQuietLine) {
    const Bytes reply = display_reply(1, 32);
    struct Case {
        const char* what;
        BaudRate baud;
        int have;              // bytes of the reply in by the time-out
        std::vector<int> gaps; // the quiet waits asked for, in order
        Bytes during;          // bytes that come during the wait (the late reply), after its first start
    };
    const Case cases[] = {
        {"nothing came at 19200 bit/s", BaudRate::br19200, 0, {3}, {}},
        {"nothing came at 115200 bit/s: at least 2 ms", BaudRate::br115200, 0, {2}, {}},
        {"nothing came at 1200 bit/s", BaudRate::br1200, 0, {33}, {}},
        {"a begun reply cut short", BaudRate::br19200, 10, {3 + 20}, {}},
        {"the late reply comes whole during the wait", BaudRate::br115200, 0, {2, 2 + 20}, reply},
        {"the rest of a begun reply comes during the wait",
         BaudRate::br19200,
         10,
         {23, 23},
         Bytes(reply.begin() + 10, reply.end())},
    };
    for (const auto& c : cases) {
        DisplayRig rig(c.baud);
        rig.hooks.quiet_waits.clear();
        const auto sent = rig.sent_count();
        rig.feed_only(Bytes(reply.begin(), reply.begin() + c.have));
        rig.cycle.Timer1Timer();
        if (c.have > 0) rig.cycle.Timer1Timer(); // the extra time for the rest runs out too
        EXPECT_EQ(rig.sent_count(), sent) << c.what;
        EXPECT_TRUE(rig.cycle.holding()) << c.what;
        if (!c.during.empty()) {
            rig.feed_only(c.during);
            rig.cycle.BComPort1RxChar(static_cast<int>(rig.port.input.size()));
            EXPECT_EQ(rig.sent_count(), sent) << c.what << ": bytes are no reply to a request held back";
        }
        EXPECT_EQ(rig.hooks.quiet_waits, c.gaps) << c.what;
        rig.cycle.quiet_over();
        ASSERT_EQ(rig.sent_count(), sent + 1) << c.what;
        EXPECT_EQ(rig.port.discards.back(), 'A') << c.what;
        EXPECT_TRUE(rig.port.input.empty()) << c.what;
        EXPECT_TRUE(rig.hooks.timer_running) << c.what;
        // The request's own reply is judged alone.
        rig.reply(reply);
        EXPECT_EQ(rig.s.reply_ok, 1) << c.what;
        EXPECT_EQ(rig.s.miss_count, 0) << c.what;
    }
}

// A late reply that lands while the request held back waits is dropped; one that the quiet wait finds still
// arriving at its end holds the request once more; a line that never falls quiet holds it no longer than the
// longest frame takes.
TEST(ReplyTiming, TheQuietWaitEndsWithSilenceOrAfterTheLongestFrame) {
    DisplayRig rig(BaudRate::br19200);
    std::int64_t now = 1000;
    rig.cycle.now_ms = [&] { return now; };
    const auto sent = rig.sent_count();
    rig.cycle.Timer1Timer();
    ASSERT_TRUE(rig.cycle.holding());
    // A byte that came without its receive event yet: the wait starts again.
    rig.feed_only({0x01});
    rig.cycle.quiet_over();
    EXPECT_EQ(rig.sent_count(), sent);
    EXPECT_EQ(rig.hooks.quiet_waits.back(), 3 + 20);
    // Noise every few milliseconds: held until the longest frame's time (256 bytes at 19200 bit/s, 147 ms,
    // and the margin) is over.
    while (now < 1000 + longest_frame_ms(BaudRate::br19200) - 3) {
        now += 3;
        rig.feed_only({0x55});
        rig.cycle.quiet_over();
        ASSERT_EQ(rig.sent_count(), sent) << "at " << now;
    }
    now += 3;
    rig.feed_only({0x55});
    rig.cycle.quiet_over();
    EXPECT_EQ(rig.sent_count(), sent + 1);
    EXPECT_EQ(rig.last(), "display");
    EXPECT_TRUE(rig.port.input.empty());
}

// On a healthy line nothing waits: each request follows the reply before it at once.
TEST(ReplyTiming, GoodRepliesAreFollowedAtOnce) {
    DisplayRig rig;
    for (int i = 0; i < 5; ++i) {
        const auto sent = rig.sent_count();
        rig.port.feed(display_reply(1, 32));
        rig.cycle.BComPort1RxChar(static_cast<int>(rig.port.input.size()));
        EXPECT_EQ(rig.sent_count(), sent + 1);
    }
    EXPECT_TRUE(rig.hooks.quiet_waits.empty());
}

// A reply that has begun tells the port how long its missing bytes take on the line, so that a port able to
// wait for them on the spot can do so, and how many bytes more can decide it (the first five while it may
// still be an exception reply, then the whole rest), so that a port need not wake the cycle sooner; a reply
// that is in, or a whole exception reply, tells nothing.
TEST(ReplyTiming, TheRestOfABegunReplyIsAnnouncedWithItsLineTime) {
    struct Case {
        const char* what;
        BaudRate baud;
        bool exception;          // a 5-byte exception reply instead of the 37-byte display reply
        std::vector<int> pieces; // the reply's bytes as they come
        std::vector<int> rests;  // microseconds announced after each piece but the last
        std::vector<int> bytes;  // bytes announced as deciding the reply next
    };
    const Case cases[] = {
        {"whole at once", BaudRate::br115200, false, {37}, {}, {}},
        {"in two pieces", BaudRate::br115200, false, {10, 27}, {2579}, {27}},
        {"five bytes first, then two pieces", BaudRate::br115200, false, {5, 20, 12}, {3056, 1146}, {32, 12}},
        {"the last byte alone at 19200", BaudRate::br19200, false, {36, 1}, {573}, {1}},
        {"three bytes, two, then the rest", BaudRate::br115200, false, {3, 2, 32}, {3247, 3056}, {2, 32}},
        {"exception reply", BaudRate::br115200, true, {5}, {}, {}},
        {"exception reply in two pieces", BaudRate::br115200, true, {2, 3}, {3343}, {3}},
    };
    for (const auto& c : cases) {
        DisplayRig rig(c.baud);
        rig.port.rests.clear();
        rig.port.rest_bytes.clear();
        const auto sent = rig.sent_count();
        const Bytes reply = c.exception ? with_crc({0x01, 0x84, 0x02}) : display_reply(1, 32);
        std::size_t at = 0;
        for (int n : c.pieces) {
            rig.feed_only(Bytes(reply.begin() + at, reply.begin() + at + n));
            at += n;
            rig.event();
        }
        EXPECT_EQ(rig.port.rests, c.rests) << c.what;
        EXPECT_EQ(rig.port.rest_bytes, c.bytes) << c.what;
        EXPECT_EQ(rig.sent_count(), sent + 1) << c.what; // judged once the last piece is in
    }
}

// Before each request the input is dropped. Only right after a good reply that came whole, not a byte more,
// in the same pass, is nothing on its way: the port's queue is dropped without the driver's flush, which at
// high speed is a noticeable part of the time between a reply and the next request. After anything else the
// driver's buffers are dropped too.
TEST(ReplyTiming, TheDriversBuffersAreKeptOnlyRightAfterAWholeGoodReply) {
    auto exception = [](Rig& r) { r.reply(with_crc({0x01, 0x84, 0x02})); };
    auto display = [](Rig& r) { r.reply(display_reply(1, 32)); };
    struct Case {
        const char* what;
        std::function<void(Rig&)> lead_in; // after the identification of a model 1
        const char* request;               // the request that follows
        char dropped;                      // what was dropped before it: 'A' all, 'Q' the port's queue
    };
    const Case cases[] = {
        {"a whole display reply", display, "display", 'Q'},
        {"a whole identification reply", [](Rig&) {}, "display", 'Q'},
        {"a time-out", [](Rig& r) { r.timeout(); }, "display", 'A'},
        {"a bad CRC",
         [](Rig& r) {
             Bytes bad = display_reply(1, 32);
             bad.back() ^= 0x01;
             r.reply(bad);
         },
         "display", 'A'},
        {"a good reply and a stray byte",
         [](Rig& r) {
             Bytes more = display_reply(1, 32);
             more.push_back(0x00);
             r.reply(more);
         },
         "display", 'A'},
        {"an exception reply", exception, "display", 'A'},
        {"a reply completed in the extra time",
         [](Rig& r) {
             const Bytes reply = display_reply(1, 32);
             r.port.feed(Bytes(reply.begin(), reply.begin() + 10));
             r.timeout();
             r.reply(Bytes(reply.begin() + 10, reply.end()));
         },
         "display", 'Q'},
        {"a whole reply and an address change",
         [](Rig& r) {
             r.keys.push_address(2);
             r.reply(display_reply(1, 32));
         },
         "ident", 'A'},
        {"a scan that borrowed the port",
         [](Rig& r) {
             r.cycle.pause();
             r.cycle.resume(true);
         },
         "ident", 'A'},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.identify(1);
        c.lead_in(rig);
        EXPECT_EQ(rig.last(), c.request) << c.what;
        EXPECT_EQ(rig.port.discards.back(), c.dropped) << c.what;
        EXPECT_EQ(rig.port.discards.size(), rig.sent_count()) << c.what;
    }
    // The start's first request drops all; on a model with a clock the clock read follows the
    // identification in the same pass, and the next cycle's display read the clock reply.
    Rig rig;
    rig.identify(10);
    EXPECT_EQ(rig.last(), "clockread");
    rig.reply(clock_reply(1, {24, 12, 31, 23, 59, 59}));
    EXPECT_EQ(rig.last(), "display");
    EXPECT_EQ(rig.port.discards, "AQQ");
}

// Stopping the reply time-out of a reply that is in takes longer than anything else between that reply and
// the next request: it is stopped after the request has left (whose send restarts it anyway), and only when
// no request follows is it stopped at the end of the pass.
TEST(ReplyTiming, TheTimeOutOfAWholeReplyIsStoppedOnlyAfterTheNextRequestHasLeft) {
    struct Case {
        const char* what;
        bool paused;       // polling paused for a scan: no request follows the reply
        bool write_fails;  // the next request's write fails
        bool running_then; // Timer1 runs afterwards
    };
    const Case cases[] = {
        {"the next request leaves", false, false, true},
        {"no request follows", true, false, false},
        {"the next request's write fails: restarted as by every send", false, true, true},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.identify(1);
        if (c.paused) rig.cycle.pause();
        rig.port.fail_write = c.write_fails;
        const auto sent = rig.sent_count();
        const auto stops = rig.hooks.stops_after.size();
        rig.reply(display_reply(1, 32));
        EXPECT_EQ(rig.hooks.timer_running, c.running_then) << c.what;
        ASSERT_GT(rig.hooks.stops_after.size(), stops) << c.what;
        // A request that leaves has no stop before it.
        if (!c.paused && !c.write_fails) {
            EXPECT_EQ(rig.hooks.stops_after[stops], sent + 1) << c.what;
        }
    }
}

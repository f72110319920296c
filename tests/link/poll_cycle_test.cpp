// The poll cycle's step sequence per model, address changes, identification and the clock.
#include "rig.h"

#include <algorithm>
#include <functional>

using namespace zenir;
using namespace zenir::test;

namespace {

struct Event {
    const char* what;
    std::function<void(Rig&)> act;
    const char* sent; // request written by this event ("none": nothing new)
    int rest;         // poll_step between calls afterwards
};

void run_table(Rig& rig, const std::vector<Event>& events) {
    for (const auto& e : events) {
        const auto before = rig.sent_count();
        e.act(rig);
        const std::string sent = rig.sent_count() == before ? "none" : rig.last();
        EXPECT_EQ(sent, e.sent) << e.what;
        EXPECT_EQ(rig.s.poll_step, e.rest) << e.what;
    }
}

auto start = [](Rig& r) { r.cycle.Processing(); };
auto timeout = [](Rig& r) { r.timeout(); };
auto ident = [](std::uint8_t model) { return [=](Rig& r) { r.reply(ident_reply(1, 0, model)); }; };
auto display = [](Rig& r) { r.reply(display_reply(1, r.s.disp_bytes)); };
auto key_ack = [](Rig& r) { r.reply(ack_reply(1, 0x0F, r.keys.key_coil(), r.keys.key_count())); };
auto clock_read = [](Rig& r) { r.reply(clock_reply(1, {24, 12, 31, 23, 59, 59})); };
auto clock_ack = [](Rig& r) { r.reply(ack_reply(1, 0x10, 0, 3)); };
auto press = [](std::uint8_t coil) { return [=](Rig& r) { r.keys.push_key(coil); }; };

} // namespace

TEST(PollCycle, ModelOneCycleShape) {
    Rig rig;
    run_table(rig, {
                       {"start-up sends identification", start, "ident", 2},
                       {"identified: next cycle reads the display", ident(1), "display", 2},
                       {"display reply, no key: next cycle", display, "display", 2},
                       {"key queued", press(27), "none", 2},
                       {"display reply then key write", display, "key", 4},
                       {"acknowledged: next cycle", key_ack, "display", 2},
                       {"time-out: bad, cycle goes on", timeout, "display", 2},
                       {"key queued again", press(26), "none", 2},
                       {"bad display reply still leads to the key write", timeout, "key", 4},
                       {"bad acknowledgement keeps the key", timeout, "display", 2},
                       {"... and the next cycle sends it again", display, "key", 4},
                   });
    EXPECT_EQ(rig.keys.key_pending(), 1);
    EXPECT_EQ(rig.s.model, 1);
    EXPECT_EQ(rig.s.disp_bytes, 32);
    EXPECT_EQ(rig.hooks.caption, QStringLiteral("Дистанционный экран. ЗЕНИР - Тарлон. ID=1"));
}

TEST(PollCycle, ModelNineWritesKeysAndPageEveryCycle) {
    Rig rig;
    run_table(rig, {
                       {"start-up", start, "ident", 2},
                       {"identified model 9: key and page write", ident(9), "keypage", 4},
                       {"acknowledged: display read", key_ack, "display", 2},
                       {"page reply: key and page write again", display, "keypage", 4},
                       {"time-out of the acknowledgement", timeout, "display", 2},
                   });
    EXPECT_EQ(rig.s.graphic_mode, 1);
    EXPECT_EQ(rig.s.disp_bytes, 242);
    // The page request rides in the high nibble of the third data byte: the page after the one accepted last.
    EXPECT_EQ(rig.port.written[1][9], 1 * 16);
    EXPECT_EQ(std::count(rig.hooks.log.begin(), rig.hooks.log.end(), "page"), 1);
    rig.hooks.page = 3;
    rig.reply(display_reply(1, 242));
    EXPECT_EQ(rig.port.written.back()[9], 4 * 16);
}

TEST(PollCycle, ModelNineMaskClearedOnlyByAckOfASetBit) {
    Rig rig;
    rig.identify(9);
    rig.keys.push_mask_key(12);
    rig.timeout(); // bad ack of the empty mask -> display read
    rig.reply(display_reply(1, 242));
    EXPECT_EQ(rig.port.written.back()[8], 0x10);
    EXPECT_EQ(rig.keys.key_mask_sent(), 1);
    rig.reply(ack_reply(1, 0x0F, 24, 24));
    EXPECT_EQ(rig.keys.key_bits(), (std::array<std::uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(rig.keys.key_mask_sent(), 0);
}

TEST(PollCycle, ModelTenReadsAndSetsTheClock) {
    Rig rig;
    rig.hooks.pc = {2031, 12, 24, 18, 5, 9};
    run_table(rig, {
                       {"start-up", start, "ident", 2},
                       {"identified model 10: clock read", ident(10), "clockread", 8},
                       {"clock reply, no F9: next cycle", clock_read, "display", 2},
                       {"display reply: clock read", display, "clockread", 8},
                       {"F9", [](Rig& r) { r.keys.push_clock_sync(); }, "none", 8},
                       {"clock reply then clock write", clock_read, "clockwrite", 10},
                       {"bad acknowledgement: next cycle", timeout, "display", 2},
                       {"display", display, "clockread", 8},
                       {"the write is repeated", clock_read, "clockwrite", 10},
                       {"acknowledged", clock_ack, "display", 2},
                       {"display", display, "clockread", 8},
                       {"no more writes", clock_read, "display", 2},
                   });
    EXPECT_EQ(rig.keys.rtc_sync(), 0);
    EXPECT_EQ(std::count(rig.hooks.log.begin(), rig.hooks.log.end(), "rtc"), 4);
    // The clock write carries the PC time it is given.
    const auto write = std::find_if(rig.port.written.begin(), rig.port.written.end(), [](const Bytes& f) {
        return request_kind(f) == std::string("clockwrite");
    });
    ASSERT_NE(write, rig.port.written.end());
    EXPECT_EQ(Bytes(write->begin() + 7, write->begin() + 13), (Bytes{0x9F, 12, 24, 18, 5, 9}));
}

// The panel gets a good display or clock reply only once the next request has been written.
TEST(PollCycle, AReplyIsHandedToThePanelOnceTheNextRequestHasLeft) {
    struct Case {
        const char* what;
        std::uint8_t model;
        std::function<void(Rig&)> before; // sets the scene, then the display read is in flight
        std::function<void(Rig&)> answer;
        const char* handed;
        const char* next; // the request written before the hand-over
    };
    const std::vector<Case> cases{
        {"model 1 display: the next cycle's display read", 1, [](Rig&) {}, display, "display", "display"},
        {"model 1 display with a key: the key write", 1, press(27), display, "display", "key"},
        {"model 10 display: the clock read", 10, [](Rig& r) { clock_read(r); }, display, "display",
         "clockread"},
        {"model 10 clock: the next cycle's display read", 10,
         [](Rig& r) {
             clock_read(r);
             display(r);
         },
         clock_read, "clock", "display"},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.identify(c.model);
        c.before(rig);
        rig.hooks.handovers.clear();
        c.answer(rig);
        ASSERT_EQ(rig.hooks.handovers.size(), 1u) << c.what;
        EXPECT_EQ(rig.hooks.handovers[0].what, c.handed) << c.what;
        EXPECT_EQ(rig.hooks.handovers[0].written, rig.sent_count()) << c.what;
        EXPECT_EQ(rig.last(), c.next) << c.what;
    }
}

TEST(PollCycle, ModelTenKeyWriteThenClock) {
    Rig rig;
    rig.identify(10);
    run_table(rig, {
                       {"clock reply", clock_read, "display", 2},
                       {"key", press(28), "none", 2},
                       {"display reply: key write", display, "key", 4},
                       {"acknowledged: clock read", key_ack, "clockread", 8},
                   });
}

TEST(PollCycle, ReceiveEventWaitsForTheWholeReply) {
    Rig rig;
    rig.cycle.Processing();
    const auto reply = ident_reply(1, 0, 1);
    rig.port.feed(Bytes(reply.begin(), reply.end() - 1));
    rig.cycle.BComPort1RxChar(rig.s.expect_len - 1);
    EXPECT_EQ(rig.s.poll_step, 2);
    EXPECT_EQ(rig.s.model, 0);
    rig.port.feed(Bytes(reply.end() - 1, reply.end()));
    rig.cycle.BComPort1RxChar(rig.s.expect_len);
    EXPECT_EQ(rig.s.model, 1);
    EXPECT_EQ(rig.last(), "display");
}

TEST(PollCycle, AddressChangeTakesEffectAtTheNextCycle) {
    Rig rig;
    rig.identify(3);
    rig.reply(display_reply(1, 32));
    // PageUp in the middle of a cycle: the display read in flight finishes with the old address.
    rig.keys.push_address(2);
    rig.hooks.handovers.clear();
    const std::size_t before = rig.sent_count();
    rig.reply(display_reply(1, 32));
    // Its display is drawn before the address changes, not later as the new address's.
    ASSERT_EQ(rig.hooks.handovers.size(), 1u);
    EXPECT_EQ(rig.hooks.handovers[0].turn_address, 1);
    EXPECT_EQ(rig.hooks.handovers[0].written, before);
    EXPECT_EQ(rig.port.written.back()[0], 2);
    EXPECT_EQ(rig.last(), "ident");
    EXPECT_EQ(rig.s.dev_id, 2);
    EXPECT_EQ(rig.keys.id_change(), 0);
    EXPECT_EQ(rig.hooks.caption, QStringLiteral("Дистанционный экран. ЗЕНИР - Брикс. ID=2"));
    EXPECT_EQ(rig.s.status_text, QStringLiteral("ID=2, COM1, BR=19200, PA=Четный, SB=1"));
    EXPECT_EQ(rig.hooks.log.back(), "status:ID=2, COM1, BR=19200, PA=Четный, SB=1");
    rig.reply(ident_reply(2, 0, 8));
    EXPECT_EQ(rig.hooks.caption, QStringLiteral("Дистанционный экран. ЗЕНИР - Брикс 3. ID=2"));
}

TEST(PollCycle, InvalidModelCodeKeepsIdentifying) {
    for (std::uint8_t code : {0, 11, 255}) {
        Rig rig;
        rig.cycle.Processing();
        rig.reply(ident_reply(1, 2, code));
        EXPECT_FALSE(rig.hooks.lost_frame) << int(code);
        EXPECT_EQ(rig.s.need_ident, 1);
        EXPECT_EQ(rig.s.model, 0);
        EXPECT_EQ(rig.last(), "ident");
        EXPECT_TRUE(rig.hooks.slave_visible);
        EXPECT_EQ(rig.hooks.slave_text, QStringLiteral("Slaves: 2, Cur: Master"));
    }
}

// A device identified with slave units and, after a lost link, without: its units are forgotten (the note of
// the devices identified at the head of a traffic log names none).
TEST(PollCycle, AnIdentificationWithoutSlaveUnitsForgetsTheUnitsBefore) {
    Rig rig;
    rig.cycle.Processing();
    rig.reply(ident_reply(1, 2, 5));
    EXPECT_EQ(rig.s.slave_total, 2);
    EXPECT_TRUE(rig.hooks.slave_visible);
    for (int i = 0; i < 5; ++i)
        rig.timeout();
    ASSERT_EQ(rig.last(), "ident");
    rig.reply(ident_reply(1, 0, 5));
    EXPECT_FALSE(rig.s.has_slaves);
    EXPECT_EQ(rig.s.slave_total, 0);
    EXPECT_FALSE(rig.hooks.slave_visible);
    EXPECT_EQ(rig.hooks.slave_text, QStringLiteral("Slaves: 0, Cur: Master"));
}

TEST(PollCycle, F9OnAnotherModelWaitsForAModelTen) {
    Rig rig;
    rig.identify(1);
    rig.keys.push_clock_sync();
    for (int i = 0; i < 3; ++i)
        rig.reply(display_reply(1, 32));
    for (const auto& f : rig.port.written)
        EXPECT_NE(request_kind(f), std::string("clockwrite"));
    rig.keys.push_address(5);
    rig.reply(display_reply(1, 32));
    rig.reply(ident_reply(5, 0, 10));
    EXPECT_EQ(rig.last(), "clockread");
    rig.reply(clock_reply(5, {24, 1, 1, 0, 0, 0}));
    EXPECT_EQ(rig.last(), "clockwrite");
}

TEST(PollCycle, IdentificationDropsAQueuedKeyAndSwitchesTheLayout) {
    Rig rig;
    rig.keys.push_mask_key(10); // mask byte 2 bit 2
    rig.keys.push_key(28);
    rig.identify(9, 3);
    EXPECT_EQ(rig.port.written.back()[8], 0) << "the graphic model starts with an empty key mask";
    EXPECT_EQ(rig.s.has_slaves, 1);
    EXPECT_EQ(rig.s.slave_total, 3);
    EXPECT_EQ(rig.hooks.log.back(), "layout:9");
    // The queue was cleared, then the model-9 step 3 queued its own mask write.
    EXPECT_EQ(rig.last(), "keypage");
}

TEST(PollCycle, LinkLostOnModelTenStillReadsTheClock) {
    Rig rig;
    rig.identify(10);
    rig.s.filter_on = 0;
    rig.timeout(); // bad clock reply: lost
    EXPECT_EQ(rig.s.need_ident, 1);
    EXPECT_EQ(rig.last(), "ident");
    rig.timeout();
    EXPECT_EQ(rig.last(), "clockread");
}

TEST(PollCycle, PausedForABusScanRunsNoStepAndResumesWithTheIdentification) {
    auto pause = [](Rig& r) { r.cycle.pause(); };
    auto apply = [](Rig& r) { r.cycle.Settings(); };
    auto resume = [](bool port_open) { return [=](Rig& r) { r.cycle.resume(port_open); }; };
    {
        Rig rig;
        run_table(rig, {
                           {"start", start, "ident", 2},
                           {"model 1", ident(1), "display", 2},
                           {"scan starts", pause, "none", 2},
                           {"reply after the pause", display, "none", 2},
                           {"time-out after the pause", timeout, "none", 2},
                           {"scan over", resume(true), "ident", 2},
                       });
        EXPECT_TRUE(rig.hooks.timer_running);
        EXPECT_EQ(std::count(rig.hooks.log.begin(), rig.hooks.log.end(), "apply"), 0);
    }
    {
        Rig rig;
        run_table(rig, {
                           {"start", start, "ident", 2},
                           {"scan starts", pause, "none", 2},
                           {"apply during the scan waits", apply, "none", 2},
                           {"scan over: the cycle start applies", resume(true), "ident", 2},
                       });
        EXPECT_EQ(std::count(rig.hooks.log.begin(), rig.hooks.log.end(), "apply"), 1);
    }
    {
        Rig rig;
        run_table(rig, {
                           {"start", start, "ident", 2},
                           {"scan starts", pause, "none", 2},
                           {"port does not open again", resume(false), "none", 2},
                           {"apply starts polling", apply, "ident", 2},
                       });
        EXPECT_FALSE(rig.cycle.stalled());
    }
}

// A watcher hears of the requests that left, as they were written; one whose write failed never left.
TEST(PollCycle, ObserverHearsTheRequestsThatLeft) {
    struct Requests : LinkObserver {
        std::vector<std::string> sent;
        void request_sent(const std::uint8_t* bytes, int count) override {
            sent.push_back(request_kind(Bytes(bytes, bytes + count)));
        }
    } requests;
    Rig rig;
    rig.cycle.set_observer(&requests);
    rig.cycle.Processing();
    rig.reply(ident_reply(1, 0, 1));
    EXPECT_EQ(requests.sent, (std::vector<std::string>{"ident", "display"}));
    rig.port.fail_write = true;
    rig.timeout(); // the display read is missed; the next one's write fails
    EXPECT_EQ(requests.sent.size(), 2u);
    EXPECT_EQ(rig.port.written.size(), 2u);
}

// A watcher hears the frames of a pass and then, once, that the pass is over: also when the pass runs into
// the next cycle, when a request held back for a quiet line leaves, and when a settings apply fails out of
// it.
TEST(PollCycle, ObserverHearsTheEndOfEachPassOnce) {
    struct Recorder : LinkObserver {
        std::vector<std::string> heard;
        void request_sent(const std::uint8_t*, int) override { heard.push_back("request"); }
        void reply_checked(const std::uint8_t*, int, ReplyVerdict v) override {
            heard.push_back(v.kind == Verdict::Ok ? "reply ok" : "reply bad");
        }
        void link_lost() override { heard.push_back("lost"); }
        void cycle_ended() override { heard.push_back("cycle"); }
        void pass_ended() override { heard.push_back("pass"); }
    } recorder;
    Rig rig;
    rig.cycle.set_observer(&recorder);
    const std::pair<const char*, std::function<void(Rig&)>> events[] = {
        {"request pass", start},
        {"reply ok cycle request pass", ident(1)},
        // After a failed reply the next request waits for a quiet line: it leaves in a pass of its own.
        {"reply bad cycle pass request pass", timeout},
    };
    for (const auto& [heard, act] : events) {
        recorder.heard.clear();
        act(rig);
        std::string joined;
        for (const auto& h : recorder.heard)
            joined += (joined.empty() ? "" : " ") + h;
        EXPECT_EQ(joined, heard);
    }
    recorder.heard.clear();
    rig.port.fail_open = true;
    rig.s.apply_settings = 1;
    EXPECT_ANY_THROW(rig.timeout()); // the reply check, the cycle's end, then the failing apply
    ASSERT_FALSE(recorder.heard.empty());
    EXPECT_EQ(recorder.heard.back(), "pass");
    EXPECT_EQ(std::count(recorder.heard.begin(), recorder.heard.end(), "pass"), 1);
}

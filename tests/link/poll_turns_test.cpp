// Several devices on one line: the turns the poll cycle gives them, driven by a scripted line that answers
// for every device (or stays silent for some) and a clock of the test's own.
#include "rig.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace zenir::test {
namespace {

struct Line : Rig {
    std::map<std::uint8_t, std::uint8_t> models{{1, 1}}; // address -> model answering there
    std::set<std::uint8_t> silent;
    std::map<DeviceId, KeyQueue> further_keys;
    std::int64_t now = 100000;
    int timeout_ms = 100;
    std::vector<std::uint8_t> addresses; // the address of every request sent, in order
    std::vector<std::int64_t> times;     // when each of them was sent
    std::vector<std::string> kinds;      // and what they were

    Line() {
        cycle.now_ms = [this] { return now; };
    }

    DeviceId add(std::uint8_t address, std::uint8_t model) {
        models[address] = model;
        const DeviceId id = next_id++;
        return cycle.add_device(further_keys[id], address);
    }
    // Answers the request just written as its device would (or lets it time out), `count` times.
    void run(int count) {
        for (int i = 0; i < count; ++i) {
            const Bytes& f = port.written.back();
            const std::uint8_t dev = f[0];
            addresses.push_back(dev);
            times.push_back(now);
            kinds.push_back(request_kind(f));
            now += 20;
            if (silent.count(dev) || !models.count(dev)) {
                now += timeout_ms - 20;
                timeout();
                continue;
            }
            const std::string kind = request_kind(f);
            if (kind == "ident")
                reply(ident_reply(dev, 0, models[dev]));
            else if (kind == "display")
                reply(display_reply(dev, controller_model(models[dev])->reply_bytes));
            else if (kind == "key" || kind == "keypage")
                reply(ack_reply(dev, 0x0F, f[3], f[5]));
            else if (kind == "clockread")
                reply(clock_reply(dev, {24, 1, 2, 3, 4, 5}));
            else
                FAIL() << "unexpected request " << kind;
        }
    }
    // Runs until a request to `dev` is in flight.
    void until_turn_of(std::uint8_t dev) {
        for (int i = 0; i < 100 && port.written.back()[0] != dev; ++i)
            run(1);
        ASSERT_EQ(port.written.back()[0], dev);
    }
    std::vector<std::uint8_t> recent(std::size_t n) const {
        return {addresses.end() - static_cast<std::ptrdiff_t>(std::min(n, addresses.size())),
                addresses.end()};
    }
    DeviceId next_id = 1;
};

TEST(PollTurns, DevicesTakeWholeCyclesInTurn) {
    Line line;
    line.identify(1);
    line.add(2, 1);
    line.add(3, 1);
    line.run(30);
    // One whole cycle each (identification first, then one display read per cycle), in the order added.
    EXPECT_EQ(line.recent(9), (std::vector<std::uint8_t>{1, 2, 3, 1, 2, 3, 1, 2, 3}));
    for (std::uint8_t dev : {2, 3}) {
        const LinkState* st = line.cycle.device_state(line.cycle.device_ids()[dev - 1]);
        ASSERT_NE(st, nullptr);
        EXPECT_EQ(st->dev_id, dev);
        EXPECT_EQ(st->model, 1);
        EXPECT_FALSE(st->need_ident);
    }
}

TEST(PollTurns, ADisplayIsHandedToTheDeviceThatAnsweredAfterTheNextDevicesRequest) {
    Line line;
    line.identify(1);
    line.add(2, 1);
    line.run(6);
    line.until_turn_of(1);
    ASSERT_EQ(line.last(), "display");
    line.hooks.handovers.clear();
    line.run(1); // device 1's display reply ends its turn: device 2's request follows at once
    EXPECT_EQ(line.port.written.back()[0], 2);
    ASSERT_EQ(line.hooks.handovers.size(), 1u);
    EXPECT_EQ(line.hooks.handovers[0].written, line.port.written.size());
    EXPECT_EQ(line.hooks.handovers[0].turn_address, 1) << "drawn on the panel of the device that answered";
    EXPECT_EQ(line.cycle.turn_state().dev_id, 2) << "the turn stays with the next device";
}

TEST(PollTurns, AKeyGoesOutInTheNextTurn) {
    Line line;
    line.identify(1);
    line.add(2, 1);
    const DeviceId third = line.add(3, 1);
    line.run(12);
    // Device 1's turn is running; device 3 has a key: its turn comes before device 2's.
    line.until_turn_of(1);
    line.further_keys[third].push_key(kFirstKeyCoil + 2);
    line.run(1);
    EXPECT_EQ(line.port.written.back()[0], 3);
    line.run(1); // its display read; its key write follows in the same turn
    EXPECT_EQ(line.recent(1), (std::vector<std::uint8_t>{3}));
    EXPECT_EQ(line.last(), "key");
    line.run(1);
    EXPECT_FALSE(line.further_keys[third].key_pending());
    // The turns go on in order: device 2, which the key went before, comes next.
    EXPECT_EQ(line.port.written.back()[0], 2);
}

TEST(PollTurns, ALostDeviceIsAskedLessAndLessOften) {
    Line line;
    line.identify(1);
    const DeviceId quiet = line.add(2, 1);
    line.run(10);
    line.silent.insert(2);
    line.run(40); // its misses until it is judged lost, then the others' cycles
    ASSERT_TRUE(line.cycle.lost(quiet));
    EXPECT_TRUE(line.cycle.device_state(quiet)->need_ident);
    // From now on, over two minutes of the line: device 2 is asked only for its identification, one request
    // a turn, after 1 s, then twice as long each time, up to 30 s; device 1 goes on polling in between.
    const std::int64_t start = line.now;
    std::vector<std::int64_t> asked;
    while (line.now - start < 120000) {
        if (line.port.written.back()[0] == 2) {
            asked.push_back(line.now);
            EXPECT_EQ(line.last(), "ident");
        }
        line.run(1);
    }
    ASSERT_GE(asked.size(), 6u);
    const std::int64_t due[] = {2000, 4000, 8000, 16000, 30000, 30000};
    for (std::size_t i = 1; i < asked.size() && i <= std::size(due); ++i) {
        EXPECT_GE(asked[i] - asked[i - 1], due[i - 1]) << "retry " << i;
        EXPECT_LE(asked[i] - asked[i - 1], due[i - 1] + 200) << "retry " << i;
    }
    // It answers again: it is back at its next turn and served every round.
    line.silent.clear();
    line.now += kLostDeviceRetryMaxMs;
    line.until_turn_of(2);
    line.run(10);
    EXPECT_FALSE(line.cycle.lost(quiet));
    EXPECT_FALSE(line.cycle.device_state(quiet)->need_ident);
    const auto last = line.recent(6);
    EXPECT_EQ(std::count(last.begin(), last.end(), 2), 3);
}

// However many devices are lost, their turns together take at most a fifth of the line's time, and the
// devices that answer are served at least 0.8 times as often as when every device answers.
TEST(PollTurns, LostDevicesShareOfTheLineIsBounded) {
    struct Case {
        int devices, silent, timeout_ms;
    };
    for (const Case c : {Case{16, 11, 100}, Case{3, 1, 1000}, Case{16, 15, 100}}) {
        SCOPED_TRACE(testing::Message() << c.silent << " of " << c.devices << " silent at " << c.timeout_ms);
        // The live devices' cycles per second of line time from `from` on.
        const auto live_rate = [&](const Line& line, std::size_t from) {
            long cycles = 0;
            for (std::size_t i = from; i < line.addresses.size(); ++i)
                if (!line.silent.count(line.addresses[i])) ++cycles;
            const int live = c.devices - static_cast<int>(line.silent.size());
            return 1000.0 * cycles / live / static_cast<double>(line.times.back() - line.times[from]);
        };
        Line all, some;
        double rate[2];
        for (Line* line : {&all, &some}) {
            line->timeout_ms = c.timeout_ms;
            line->identify(1);
            for (int a = 2; a <= c.devices; ++a)
                line->add(static_cast<std::uint8_t>(a), 1);
            line->run(3 * c.devices);
            if (line == &some)
                for (int a = c.devices - c.silent + 1; a <= c.devices; ++a)
                    line->silent.insert(static_cast<std::uint8_t>(a));
            // Until every silent device is judged lost, then a minute and a half of the line.
            for (int i = 0; i < 20 * c.devices && !line->silent.empty(); ++i) {
                const bool all_lost =
                    std::all_of(line->silent.begin(), line->silent.end(), [&](std::uint8_t a) {
                        return line->cycle.lost(line->cycle.device_ids()[a - 1]);
                    });
                if (all_lost) break;
                line->run(1);
            }
            const std::size_t from = line->addresses.size();
            const std::int64_t start = line->now;
            while (line->now - start < 90000)
                line->run(1);
            rate[line == &some] = live_rate(*line, from);
            if (line != &some) continue;
            std::int64_t lost_ms = 0;
            for (std::size_t i = from; i + 1 < line->addresses.size(); ++i)
                if (line->silent.count(line->addresses[i])) lost_ms += line->times[i + 1] - line->times[i];
            EXPECT_LE(static_cast<double>(lost_ms) / static_cast<double>(line->now - start), 0.2 + 0.01);
        }
        EXPECT_GE(rate[1], 0.8 * rate[0]) << rate[1] << " against " << rate[0] << " cycles/s";
    }
}

// A line on which every device misses its turn in a row is down: every panel shows its lost-link frame
// within one round of time-outs (each silent device's turn ends at its first time-out, also on a model whose
// cycle has more requests), not after five misses of each.
TEST(PollTurns, EveryDeviceMissingItsTurnInARowTakesTheLineDown) {
    for (const int devices : {2, 3, 16}) {
        SCOPED_TRACE(devices);
        Line line;
        line.identify(1);
        std::vector<DeviceId> ids{kMainDevice};
        for (int a = 2; a <= devices; ++a)
            ids.push_back(line.add(static_cast<std::uint8_t>(a), a % 2 ? 10 : 1));
        line.run(4 * devices);
        for (const DeviceId id : ids)
            ASSERT_FALSE(line.cycle.device_state(id)->need_ident);
        for (int a = 1; a <= devices; ++a)
            line.silent.insert(static_cast<std::uint8_t>(a));
        // The request in flight, then one for each device.
        std::size_t requests = 0;
        while (!line.cycle.all_lost() && requests < static_cast<std::size_t>(5 * devices)) {
            line.run(1);
            ++requests;
        }
        EXPECT_LE(requests, static_cast<std::size_t>(devices + 1));
        for (const DeviceId id : ids) {
            const LinkState* st = line.cycle.device_state(id);
            EXPECT_TRUE(st->need_ident);
            EXPECT_EQ(st->caption_base, kDefaultCaption);
        }
        // Then they are all asked in turn, and the first that answers again brings the others' turns back.
        line.silent.clear();
        line.run(3 * devices);
        for (const DeviceId id : ids)
            EXPECT_FALSE(line.cycle.lost(id));
    }
}

// One silent device among devices that answer leaves the others' links alone.
TEST(PollTurns, OneSilentDeviceDoesNotTakeTheLineDown) {
    Line line;
    line.identify(1);
    line.add(2, 1);
    const DeviceId quiet = line.add(3, 1);
    line.run(10);
    line.silent.insert(3);
    line.run(200);
    EXPECT_TRUE(line.cycle.lost(quiet));
    EXPECT_FALSE(line.cycle.all_lost());
    EXPECT_FALSE(line.cycle.lost(kMainDevice));
    EXPECT_FALSE(line.cycle.device_state(kMainDevice)->need_ident);
}

// The device just served never takes the next turn while another device can: not when it still has work of
// its own when its turn ends (a second key queued meanwhile, a key held on the graphic model, a clock write
// that its model never makes), whether or not another device has work.
TEST(PollTurns, NoDeviceKeepsTheLineToItself) {
    struct Again : LinkObserver {
        std::function<void()> at_cycle_end;
        void cycle_ended() override {
            if (at_cycle_end) at_cycle_end();
        }
    };
    struct Case {
        const char* what;
        std::uint8_t model;                  // of device 2, the one that keeps finding work
        std::function<void(KeyQueue&)> work; // what it has again as its turn ends
        bool other_has_work;                 // device 4 has a key queued meanwhile
    };
    const Case cases[] = {
        {"a second key", 1, [](KeyQueue& k) { k.push_key(kFirstKeyCoil + 1); }, true},
        {"a second key, nobody else has work", 1, [](KeyQueue& k) { k.push_key(kFirstKeyCoil + 1); }, false},
        {"a key held on the graphic model", 9, [](KeyQueue& k) { k.push_mask_key(3); }, true},
        {"a key held, nobody else has work", 9, [](KeyQueue& k) { k.push_mask_key(3); }, false},
        {"a clock write on a model without a clock", 1, [](KeyQueue& k) { k.push_clock_sync(); }, true},
    };
    for (const auto& c : cases) {
        Line line;
        line.identify(1);
        const DeviceId busy = line.add(2, c.model);
        line.add(3, 1);
        const DeviceId fourth = line.add(4, 1);
        line.run(12);
        Again again;
        line.cycle.set_observer(&again);
        KeyQueue& keys = line.further_keys[busy];
        again.at_cycle_end = [&] {
            if (line.cycle.current_device() == busy) c.work(keys);
        };
        c.work(keys);
        line.until_turn_of(2);
        if (c.other_has_work) line.further_keys[fourth].push_key(kFirstKeyCoil);
        const std::size_t from = line.addresses.size();
        line.run(40);
        // Device 2's turns never follow each other, and every device keeps its turns.
        std::map<std::uint8_t, int> turns;
        for (std::size_t i = from; i < line.addresses.size(); ++i) {
            if (line.kinds[i] != "display") continue;
            ++turns[line.addresses[i]];
            if (i > from && line.addresses[i] == 2) {
                EXPECT_NE(line.addresses[i - 1], 2) << c.what << ": device 2 took the next turn at " << i;
            }
        }
        for (std::uint8_t a = 1; a <= 4; ++a)
            EXPECT_GE(turns[a], 4) << c.what << ": device " << int(a) << " passed over";
        if (c.other_has_work) {
            // Device 4's key went out in the turn right after device 2's.
            const auto first_other =
                std::find_if(line.addresses.begin() + static_cast<std::ptrdiff_t>(from), line.addresses.end(),
                             [](std::uint8_t a) { return a != 2; });
            ASSERT_NE(first_other, line.addresses.end()) << c.what;
            EXPECT_EQ(*first_other, 4) << c.what;
        }
    }
}

TEST(PollTurns, EveryDeviceLostIsAskedInTurnWithoutWaiting) {
    Line line;
    line.identify(1);
    line.add(2, 1);
    line.run(6);
    line.silent = {1, 2};
    line.run(40);
    EXPECT_TRUE(line.cycle.all_lost());
    EXPECT_EQ(line.recent(4), (std::vector<std::uint8_t>{1, 2, 1, 2}));
}

TEST(PollTurns, AForgottenDeviceFinishesItsRequestAndIsNotAskedAgain) {
    Line line;
    line.identify(1);
    const DeviceId second = line.add(2, 1);
    line.run(5);
    line.until_turn_of(2);
    const std::size_t sent = line.sent_count();
    line.cycle.remove_device(second);
    line.further_keys.erase(second);    // the panel and its queue are gone
    EXPECT_EQ(line.sent_count(), sent); // nothing new on the wire while its request is in flight
    EXPECT_EQ(line.cycle.device_state(second), nullptr);
    line.run(8);
    for (std::uint8_t dev : line.recent(7))
        EXPECT_EQ(dev, 1);
    EXPECT_EQ(line.cycle.device_count(), 1u);
}

TEST(PollTurns, NewSettingsAreTakenInTheMainDevicesTurn) {
    Line line;
    line.identify(1);
    const DeviceId second = line.add(2, 1);
    line.run(5);
    line.until_turn_of(2);
    line.cycle.Settings(); // handed back while device 2's request is in flight
    line.run(1);
    EXPECT_EQ(std::count(line.hooks.log.begin(), line.hooks.log.end(), "apply"), 1);
    EXPECT_EQ(line.port.written.back()[0], 1);
    EXPECT_TRUE(line.cycle.device_state(second)->need_ident);
}

} // namespace
} // namespace zenir::test

// Several devices on one line: the turns the poll cycle gives them, driven by a scripted line that answers
// for every device (or stays silent for some) and a clock of the test's own.
#include "rig.h"

#include <algorithm>
#include <map>
#include <set>

namespace zenir::test {
namespace {

struct Line : Rig {
    std::map<std::uint8_t, std::uint8_t> models{{1, 1}}; // address -> model answering there
    std::set<std::uint8_t> silent;
    std::map<DeviceId, KeyQueue> further_keys;
    std::int64_t now = 100000;
    std::vector<std::uint8_t> addresses; // the address of every request sent, in order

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
            now += 20;
            if (silent.count(dev) || !models.count(dev)) {
                now += 100;
                timeout();
                continue;
            }
            const std::string kind = request_kind(f);
            if (kind == "ident")
                reply(ident_reply(dev, 0, models[dev]));
            else if (kind == "display")
                reply(display_reply(dev, controller_model(models[dev])->reply_bytes));
            else if (kind == "key")
                reply(ack_reply(dev, 0x0F, f[3], f[5]));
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
    EXPECT_EQ(line.port.written.back()[0], 1); // the turns go on in order: after device 3 comes device 1
}

TEST(PollTurns, ALostDeviceIsAskedOnceASecond) {
    Line line;
    line.identify(1);
    const DeviceId quiet = line.add(2, 1);
    line.run(10);
    line.silent.insert(2);
    line.run(40); // its misses until it is judged lost, then the others' cycles
    EXPECT_TRUE(line.cycle.device_state(quiet)->need_ident);
    // From now on, over 5 s of the line: device 2 is asked only for its identification, at most once a
    // second, one request a turn; device 1 goes on polling in between.
    const std::size_t from = line.addresses.size();
    const std::int64_t start = line.now;
    std::vector<std::int64_t> asked;
    while (line.now - start < 5000) {
        if (line.port.written.back()[0] == 2) {
            asked.push_back(line.now);
            EXPECT_EQ(line.last(), "ident");
        }
        line.run(1);
    }
    ASSERT_GE(asked.size(), 4u);
    EXPECT_LE(asked.size(), 6u);
    for (std::size_t i = 1; i < asked.size(); ++i)
        EXPECT_GE(asked[i] - asked[i - 1], kLostDeviceRetryMs);
    EXPECT_GT(line.addresses.size() - from, 5 * asked.size()); // device 1 kept the line busy
    // It answers again: it is back at its next turn and served every round.
    line.silent.clear();
    line.now += kLostDeviceRetryMs;
    line.run(10);
    const LinkState* st = line.cycle.device_state(quiet);
    ASSERT_NE(st, nullptr);
    EXPECT_FALSE(st->need_ident);
    EXPECT_EQ(line.recent(4), (std::vector<std::uint8_t>{1, 2, 1, 2}));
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

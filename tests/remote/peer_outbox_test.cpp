// What one browser is sent of the live state: the newest message of each slot and never a queue, however
// slowly it reads, and within its budget of bytes a second however fast the state changes.
#include "peer_outbox.h"

#include <gtest/gtest.h>
#include <map>

using namespace zenir;

TEST(PeerOutbox, AReaderThatFallsBehindGetsOnlyTheNewestOfEachSlot) {
    PeerOutbox box(100, 0);
    box.put(2, "a-1");
    box.put(-1, "list-1");
    EXPECT_EQ(box.take(0), (std::vector<QByteArray>{"list-1", "a-1"})) << "in slot order";
    box.put(1, QByteArray(100, 'x'));
    EXPECT_EQ(box.take(0).size(), 1u);
    // The socket holds 109 bytes unwritten: nothing more is handed over, and each slot keeps its newest.
    for (int i = 0; i < 1000; ++i) {
        box.put(1, "b-" + QByteArray::number(i));
        box.put(2, "a-" + QByteArray::number(i));
        EXPECT_TRUE(box.take(0).empty());
    }
    box.written(5);
    EXPECT_TRUE(box.take(0).empty()) << "still 4 bytes over";
    box.written(1000);
    EXPECT_EQ(box.take(0), (std::vector<QByteArray>{"b-999", "a-999"}));
    EXPECT_FALSE(box.holding());
}

TEST(PeerOutbox, TheBudgetBoundsTheBytesASecondAndLargeMessagesStillGo) {
    struct Case {
        const char* what;
        qint64 rate;
        int message_bytes;
        int every_ms;
    };
    const Case cases[] = {
        {"small, changing fast", 1000, 300, 10},
        {"larger than a second's budget", 1000, 2500, 100},
        {"within the budget", 5000, 200, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PeerOutbox box(1 << 30, c.rate);
        qint64 bytes = 0;
        QByteArray last;
        const int seconds = 20;
        for (qint64 now = 0; now <= seconds * 1000; now += 10) {
            if (now % c.every_ms == 0)
                box.put(1, QByteArray::number(now).leftJustified(c.message_bytes, '.'));
            for (const QByteArray& m : box.take(now)) {
                bytes += m.size();
                last = m;
            }
            box.written(1 << 20);
        }
        const qint64 offered = qint64(c.message_bytes) * (seconds * 1000 / c.every_ms + 1);
        // At most a second's budget and one message beyond the rate, over the whole time.
        EXPECT_LE(bytes, c.rate * seconds + c.rate + c.message_bytes);
        EXPECT_GE(bytes, std::min<qint64>(offered, c.rate * seconds - c.message_bytes))
            << "the budget is used";
        // What is held back is the newest: the last one that left is at most a budget's wait old.
        EXPECT_GE(last.left(last.indexOf('.')).toLongLong(),
                  seconds * 1000 - 1000 * c.message_bytes / c.rate - c.every_ms);
    }
}

// A budget too small for every panel's changes: each panel still gets its newest state through in turn,
// not only the first ones.
TEST(PeerOutbox, EverySlotGetsItsTurnWhenTheBudgetCannotTakeThemAll) {
    PeerOutbox box(1 << 30, 1000);
    std::map<int, int> sent;
    for (qint64 now = 0; now <= 20000; now += 10) {
        for (int slot : {-1, 0, 1, 2})
            if (slot >= 0 || now == 0) box.put(slot, QByteArray(slot < 0 ? 20 : 800, char('a' + slot + 1)));
        for (const QByteArray& m : box.take(now))
            ++sent[m.front() - 'a' - 1];
        box.written(1 << 20);
    }
    EXPECT_EQ(sent[-1], 1);
    for (int slot : {0, 1, 2})
        EXPECT_GE(sent[slot], 6) << "slot " << slot;
}

#pragma once
// What one browser is sent of the live state: the latest message of each slot (the panels' list and each
// panel), and never a queue. A peer whose socket still holds a lot unwritten, or that has had its share of
// bytes for now, is sent nothing more meanwhile: each slot keeps only its newest message until the peer may
// take it, so a slow or stuck reader costs one message per slot, and a fast-changing display costs the peer
// at most its budget of bytes a second.

#include <QByteArray>
#include <QtGlobal>
#include <algorithm>
#include <limits>
#include <map>
#include <vector>

namespace zenir {

class PeerOutbox {
public:
    // `max_unsent`: bytes handed to the socket and not written yet beyond which nothing more is handed over;
    // `bytes_per_second`: the budget (0: none). A message larger than the budget still goes, and the peer
    // then waits until the budget has made up for it.
    explicit PeerOutbox(qint64 max_unsent = 256 * 1024, qint64 bytes_per_second = 0);

    // A new budget from now on (0: none).
    void set_rate(qint64 bytes_per_second) {
        rate_ = bytes_per_second;
        allowance_ = std::min(allowance_, static_cast<double>(rate_));
    }

    // The newest message of `slot`, replacing one of that slot not sent yet.
    void put(int slot, const QByteArray& message);
    // The messages that may leave at `now_ms`, in the order of their slots; each is counted as handed over.
    std::vector<QByteArray> take(qint64 now_ms);
    // Bytes handed to the socket outside the slots (answers), and bytes the socket has written.
    void sent(qint64 bytes) { unsent_ += bytes; }
    void written(qint64 bytes) { unsent_ = std::max<qint64>(0, unsent_ - bytes); }

    qint64 unsent() const { return unsent_; }
    // Messages wait for the socket or the budget.
    bool holding() const { return !waiting_.empty(); }
    // How long from `now_ms` until the budget lets the next message go (0: now).
    qint64 budget_wait_ms(qint64 now_ms);

private:
    void refill(qint64 now_ms);

    qint64 max_unsent_;
    qint64 rate_;
    double allowance_; // bytes that may still go now; below 0 while a large message is made up for
    qint64 refilled_ms_ = -1;
    qint64 unsent_ = 0;
    std::map<int, QByteArray> waiting_;
    int last_slot_ = std::numeric_limits<int>::min(); // the slot sent last while others waited
};

} // namespace zenir

#pragma once
// Slows down guessing of tokens: after five failed logins from one client address, that address may try
// again only once a second. A good login clears its count. The table keeps a bounded number of addresses,
// forgetting the one heard from longest ago, so a flood of addresses cannot grow it.

#include <QHash>
#include <QString>

namespace zenir {

class LoginThrottle {
public:
    static constexpr int kFreeAttempts = 5;
    static constexpr qint64 kWaitMs = 1000;
    static constexpr int kMaxAddresses = 4096;

    // Whether a login from `address` may be tried at `now_ms` (a monotonic clock); when not, `wait_ms` says
    // how long is left.
    bool may_try(const QString& address, qint64 now_ms, qint64* wait_ms = nullptr) const;
    // The result of a login that was tried.
    void failed(const QString& address, qint64 now_ms);
    void succeeded(const QString& address);

private:
    struct Record {
        int failures = 0;
        qint64 last_ms = 0;
    };
    QHash<QString, Record> records_;
};

} // namespace zenir

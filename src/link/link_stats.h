#pragma once
// Statistics of the link for the link monitor: counters of requests and of replies by verdict since the link
// was (re)started, reply times over the last minute, the health of the last five minutes one point a second,
// and the cycle and display refresh rates. Counters, reply times and rates are kept for the whole line and
// for each device address on it (a request's address is its first byte; a reply, a lost link, a cycle's
// end and a display refresh belong to the device of the last request). Pure: every call is given the time,
// in microseconds of a monotonic clock.

#include "frames.h"

#include <array>
#include <cstdint>
#include <vector>

namespace zenir {

struct LinkCounters {
    long requests = 0;
    long good = 0;
    long timeouts = 0;           // nothing or too little came back
    long crc = 0;                // bad CRC
    long address = 0;            // another device answered
    long function_or_length = 0; // wrong function code, length, byte count or echo
    long exceptions = 0;         // exception replies, all codes
    std::array<long, 256> exception_codes{};
    long lost_events = 0; // the link went from live (or not yet lost) to lost

    long replies() const { return good + timeouts + crc + address + function_or_length + exceptions; }
};

// Reply times of good replies, in milliseconds; all 0 when there was none.
struct ReplyTimeSummary {
    long count = 0;
    double last_ms = 0, min_ms = 0, median_ms = 0, p95_ms = 0, max_ms = 0;
};

// One second of the health plot; a value is negative when that second had nothing to show.
struct HealthPoint {
    double reply_ms = -1;   // mean reply time of the second's good replies
    double good_share = -1; // good replies / replies judged in that second, 0..1
};

class LinkStats {
public:
    using Micros = std::int64_t;
    static constexpr int kPlotSeconds = 300;
    static constexpr Micros kReplyWindow = 60'000'000;
    static constexpr int kRateSeconds = 5;
    static constexpr std::size_t kReplyTimeCapacity = 1u << 16;
    // Addresses kept apart; the requests of further addresses are counted together as "other". An address
    // that has had no request for kReplyWindow gives its place to a new one.
    static constexpr std::size_t kAddressSlots = 16;
    static constexpr int kNoAddress = -1;

    explicit LinkStats(Micros now = 0);

    // Everything back to zero; the plot starts again at `now`.
    void reset(Micros now);

    // A request to `address` (0..255; kNoAddress: counted for the line and as "other").
    void request(Micros now, int address = kNoAddress);
    // The check of the reply to the last request; the reply time runs from that request.
    void reply(Micros now, ReplyVerdict verdict);
    // The link of the device of the last request (or of `address`) is declared lost. A loss is counted once
    // per link that was up: not again while it stays lost, and not for a device that has not answered since
    // the reset or since its last loss.
    void link_lost();
    void link_lost(std::uint8_t address);
    void cycle_ended(Micros now);
    void display_refreshed(Micros now);

    const LinkCounters& counters() const { return counters_; }
    // Good replies / replies judged, 0..1; 0 before the first reply.
    double good_share() const;
    // Over the replies of the last minute (at most the last kReplyTimeCapacity); quantiles by nearest rank.
    ReplyTimeSummary reply_times(Micros now) const;
    // Per second over the last complete seconds (up to kRateSeconds since the reset).
    double cycle_rate(Micros now) const;
    double refresh_rate(Micros now) const;
    // kPlotSeconds points, oldest first, the last one being the last complete second.
    std::vector<HealthPoint> plot(Micros now) const;

    // The addresses kept apart since the reset, ascending.
    std::vector<std::uint8_t> addresses() const;
    // The same figures for one address (all zero for an address not kept apart).
    const LinkCounters& counters(std::uint8_t address) const;
    double good_share(std::uint8_t address) const;
    ReplyTimeSummary reply_times(Micros now, std::uint8_t address) const;
    double cycle_rate(Micros now, std::uint8_t address) const;
    double refresh_rate(Micros now, std::uint8_t address) const;
    // The requests to addresses beyond the table and those without an address.
    const LinkCounters& other_counters() const { return slots_[kOther].counters; }

private:
    // A device's own figures: counters, and cycles and refreshes of the last kRateSeconds complete seconds.
    struct RateSecond {
        std::int64_t index = -1;
        int cycles = 0, refreshes = 0;
    };
    struct Slot {
        int address = kNoAddress; // kNoAddress: free
        Micros last_request = 0;
        bool lost = false;
        bool up = false; // a good reply since the reset or the last loss
        LinkCounters counters;
        std::array<RateSecond, kRateSeconds + 1> rates{};
    };
    static constexpr std::size_t kOther = kAddressSlots;
    static constexpr std::uint8_t kNoSlot = 0xFF;
    struct Second {
        std::int64_t index = -1; // seconds since the reset
        int replies = 0, good = 0, timed = 0, cycles = 0, refreshes = 0;
        double reply_ms_sum = 0;
    };
    struct Sample {
        Micros at;
        double ms;
        std::uint8_t slot;
    };

    std::int64_t second_of(Micros now) const { return now < start_ ? 0 : (now - start_) / 1'000'000; }
    Second& bucket(Micros now);
    const Second* find(std::int64_t index) const;
    template <class F> double rate(Micros now, F count) const;
    std::size_t slot_for(int address, Micros now);
    const Slot* slot_of(std::uint8_t address) const;
    RateSecond& rate_bucket(Micros now);
    template <class F> double slot_rate(Micros now, std::uint8_t address, F count) const;
    ReplyTimeSummary summarize(Micros now, int slot) const;

    Micros start_ = 0;
    Micros request_at_ = -1;
    void lose(Slot& s);
    LinkCounters counters_;
    std::array<Slot, kAddressSlots + 1> slots_{}; // the addresses kept apart, then "other"
    std::array<std::uint8_t, 256> slot_index_{};  // by address: its slot, or kNoSlot
    std::size_t current_ = kOther;                // the slot of the last request
    std::array<Second, kPlotSeconds + 1> seconds_{};
    std::vector<Sample> samples_; // ring of kReplyTimeCapacity, next_ the oldest once full
    std::size_t next_ = 0;
};

} // namespace zenir

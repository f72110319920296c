/*
 * Files the poll cycle's events twice, for the whole line and for the slot of the device last
 * asked, and computes shares, quantiles, rates and plot points from them when a reader wants them.
 * request() comes first: it sets current_ and the start time which reply(), cycle_ended() and the
 * loss without an address then rely on. Entries of the per-second rings carry the number of their
 * second, so an outdated one is recognised by that number and no timer has to clear it. Reply
 * times go into a separate bounded ring shared by all slots.
 */
#include "link_stats.h"

#include <algorithm>
#include <cmath>

namespace zenir {

namespace {

// Lets counters(address) return a reference even for an address that has no slot.
const LinkCounters kNoCounters{};

// The counter a verdict adds to.
void count_verdict(LinkCounters& c, ReplyVerdict verdict) {
    switch (verdict.kind) {
    case Verdict::Ok:
        ++c.good;
        break;
    case Verdict::Timeout:
        ++c.timeouts;
        break;
    case Verdict::Crc:
        ++c.crc;
        break;
    case Verdict::Address:
        ++c.address;
        break;
    case Verdict::Function:
    case Verdict::Length:
        ++c.function_or_length;
        break;
    case Verdict::Exception:
        ++c.exceptions;
        ++c.exception_codes[verdict.exception_code];
        break;
    }
}

} // namespace

LinkStats::LinkStats(Micros now) {
    // Reserved once, so that no reply makes the vector grow during a poll step; clear() in reset()
    // keeps the capacity.
    samples_.reserve(kReplyTimeCapacity);
    reset(now);
}

void LinkStats::reset(Micros now) {
    start_ = now;
    request_at_ = -1;
    counters_ = {};
    slots_.fill({});
    // A zero would mean slot 0, so the table has to be filled before the first lookup.
    slot_index_.fill(kNoSlot);
    current_ = kOther;
    seconds_.fill({});
    samples_.clear();
    next_ = 0;
}

LinkStats::Second& LinkStats::bucket(Micros now) {
    const std::int64_t index = second_of(now);
    // The 301 places hold the second in progress and the 300 complete ones of the plot. Second 301
    // falls on place 0, finds index 0 there and starts the entry afresh.
    Second& b = seconds_[static_cast<std::size_t>(index % seconds_.size())];
    if (b.index != index) b = Second{index};
    return b;
}

const LinkStats::Second* LinkStats::find(std::int64_t index) const {
    // plot() asks for negative seconds during the first five minutes, and -1 could otherwise match
    // an unused entry, whose index is -1 too.
    if (index < 0) return nullptr;
    const Second& b = seconds_[static_cast<std::size_t>(index % seconds_.size())];
    return b.index == index ? &b : nullptr;
}

// The slot of an address: its own, a free one, one whose address has been idle for the reply window (its
// reply times have all left the window), else "other". A scan over the small table only for an address
// not seen before; every other request finds its slot by index.
std::size_t LinkStats::slot_for(int address, Micros now) {
    if (address < 0 || address > 255) return kOther;
    const auto a = static_cast<std::size_t>(address);
    // An address that returns after a long silence still has its slot and counters if no other
    // address has taken them.
    if (slot_index_[a] != kNoSlot) return slot_index_[a];
    for (std::size_t i = 0; i < kAddressSlots; ++i) {
        Slot& s = slots_[i];
        const bool idle = s.address != kNoAddress && now - s.last_request > kReplyWindow;
        if (s.address != kNoAddress && !idle) continue;
        // The former owner's entry goes first, or its lookups would show the new device's figures.
        if (idle) slot_index_[static_cast<std::size_t>(s.address)] = kNoSlot;
        s = Slot{};
        s.address = address;
        slot_index_[a] = static_cast<std::uint8_t>(i);
        return i;
    }
    return kOther;
}

const LinkStats::Slot* LinkStats::slot_of(std::uint8_t address) const {
    const std::uint8_t i = slot_index_[address];
    return i == kNoSlot ? nullptr : &slots_[i];
}

LinkStats::RateSecond& LinkStats::rate_bucket(Micros now) {
    const std::int64_t index = second_of(now);
    // Six places: the five complete seconds that are averaged and the one in progress.
    RateSecond& b = slots_[current_].rates[static_cast<std::size_t>(index) % (kRateSeconds + 1)];
    if (b.index != index) b = RateSecond{index};
    return b;
}

void LinkStats::request(Micros now, int address) {
    ++counters_.requests;
    request_at_ = now;
    // Comes before the counters are touched, because taking over a slot wipes it.
    current_ = slot_for(address, now);
    Slot& s = slots_[current_];
    ++s.counters.requests;
    s.last_request = now;
}

void LinkStats::reply(Micros now, ReplyVerdict verdict) {
    Second& b = bucket(now);
    Slot& s = slots_[current_];
    ++b.replies;
    count_verdict(counters_, verdict);
    count_verdict(s.counters, verdict);
    if (verdict.kind == Verdict::Ok) {
        ++b.good;
        s.lost = false;
        s.up = true;
        // A reply with no open request is still counted above, only not timed. With a request at
        // 1,237,500 and the reply at 1,250,000 the time is 12.5 ms.
        if (request_at_ >= 0) {
            const double ms = static_cast<double>(now - request_at_) / 1000.0;
            b.reply_ms_sum += ms;
            ++b.timed;
            const Sample sample{now, ms, static_cast<std::uint8_t>(current_)};
            if (samples_.size() < kReplyTimeCapacity) {
                samples_.push_back(sample);
            } else {
                // next_ stays 0 until the ring is full, which is where the oldest sample lies;
                // from then on it moves along with the oldest.
                samples_[next_] = sample;
                next_ = (next_ + 1) % kReplyTimeCapacity;
            }
        }
    }
    request_at_ = -1;
}

void LinkStats::link_lost() {
    lose(slots_[current_]);
}

void LinkStats::link_lost(std::uint8_t address) {
    const std::uint8_t slot = slot_index_[address];
    lose(slots_[slot == kNoSlot ? kOther : slot]);
}

// The line's count is the sum of its devices' losses.
void LinkStats::lose(Slot& s) {
    // Clearing `up` below is what stops a second count; the next good reply sets it again in
    // reply().
    if (s.up && !s.lost) {
        ++s.counters.lost_events;
        ++counters_.lost_events;
    }
    s.lost = true;
    s.up = false;
}

void LinkStats::cycle_ended(Micros now) {
    ++bucket(now).cycles;
    ++rate_bucket(now).cycles;
}

void LinkStats::display_refreshed(Micros now) {
    ++bucket(now).refreshes;
    ++rate_bucket(now).refreshes;
}

double LinkStats::good_share() const {
    const long n = counters_.replies();
    return n > 0 ? static_cast<double>(counters_.good) / static_cast<double>(n) : 0.0;
}

ReplyTimeSummary LinkStats::reply_times(Micros now) const {
    return summarize(now, -1);
}

ReplyTimeSummary LinkStats::reply_times(Micros now, std::uint8_t address) const {
    const std::uint8_t slot = slot_index_[address];
    return slot == kNoSlot ? ReplyTimeSummary{} : summarize(now, slot);
}

// Over the samples of one slot, or of all (slot -1).
ReplyTimeSummary LinkStats::summarize(Micros now, int slot) const {
    std::vector<double> ms;
    ms.reserve(samples_.size());
    ReplyTimeSummary r;
    Micros last_at = -1;
    for (const Sample& s : samples_) {
        // The window excludes its start and includes `now`: at 100 s it takes samples later than
        // 40 s.
        if (s.at <= now - kReplyWindow || s.at > now || (slot >= 0 && s.slot != slot)) continue;
        ms.push_back(s.ms);
        // Once the ring has wrapped, its order is no longer that of time, so the latest sample is
        // found by its time stamp.
        if (s.at >= last_at) {
            last_at = s.at;
            r.last_ms = s.ms;
        }
    }
    if (ms.empty()) return {};
    // Quantiles by nearest rank, each found by partial ordering: the window asks a few times a second for up
    // to kReplyTimeCapacity samples, and a full sort of them would cost the poll cycle measurably.
    const auto rank = [&](double p) {
        // For ten samples, 0.95 gives ceil(9.5) = 10, the value at offset 9, and 0.5 gives 5, the
        // value at offset 4.
        const auto k = static_cast<std::size_t>(std::ceil(p * static_cast<double>(ms.size())));
        const auto at = ms.begin() + static_cast<std::ptrdiff_t>(std::max<std::size_t>(k, 1) - 1);
        std::nth_element(ms.begin(), at, ms.end());
        return *at;
    };
    r.count = static_cast<long>(ms.size());
    // lo and hi are iterators into ms, so they are read before rank() reorders it.
    const auto [lo, hi] = std::minmax_element(ms.begin(), ms.end());
    r.min_ms = *lo;
    r.max_ms = *hi;
    r.p95_ms = rank(0.95);
    r.median_ms = rank(0.5);
    return r;
}

template <class F> double LinkStats::rate(Micros now, F count) const {
    const std::int64_t current = second_of(now);
    // The second in progress is left out, as it would pull the rate down. At 7.4 s the seconds 2
    // to 6 are summed and divided by 5; at 3.2 s the seconds 0 to 2 are divided by 3.
    const std::int64_t first = std::max<std::int64_t>(0, current - kRateSeconds);
    if (current <= first) return 0.0;
    long total = 0;
    for (std::int64_t i = first; i < current; ++i)
        if (const Second* b = find(i)) total += count(*b);
    return static_cast<double>(total) / static_cast<double>(current - first);
}

double LinkStats::cycle_rate(Micros now) const {
    return rate(now, [](const Second& b) { return b.cycles; });
}

double LinkStats::refresh_rate(Micros now) const {
    return rate(now, [](const Second& b) { return b.refreshes; });
}

template <class F> double LinkStats::slot_rate(Micros now, std::uint8_t address, F count) const {
    const Slot* s = slot_of(address);
    const std::int64_t current = second_of(now);
    const std::int64_t first = std::max<std::int64_t>(0, current - kRateSeconds);
    if (s == nullptr || current <= first) return 0.0;
    long total = 0;
    // The places are taken in any order, since the index alone decides; unused ones have -1 and
    // fail the test against first.
    for (const RateSecond& b : s->rates)
        if (b.index >= first && b.index < current) total += count(b);
    return static_cast<double>(total) / static_cast<double>(current - first);
}

double LinkStats::cycle_rate(Micros now, std::uint8_t address) const {
    return slot_rate(now, address, [](const RateSecond& b) { return b.cycles; });
}

double LinkStats::refresh_rate(Micros now, std::uint8_t address) const {
    return slot_rate(now, address, [](const RateSecond& b) { return b.refreshes; });
}

std::vector<std::uint8_t> LinkStats::addresses() const {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < kAddressSlots; ++i)
        if (slots_[i].address != kNoAddress) out.push_back(static_cast<std::uint8_t>(slots_[i].address));
    // Slots are handed out as addresses turn up, not by their value.
    std::sort(out.begin(), out.end());
    return out;
}

const LinkCounters& LinkStats::counters(std::uint8_t address) const {
    const Slot* s = slot_of(address);
    return s ? s->counters : kNoCounters;
}

double LinkStats::good_share(std::uint8_t address) const {
    const LinkCounters& c = counters(address);
    const long n = c.replies();
    return n > 0 ? static_cast<double>(c.good) / static_cast<double>(n) : 0.0;
}

std::vector<HealthPoint> LinkStats::plot(Micros now) const {
    std::vector<HealthPoint> points(kPlotSeconds);
    const std::int64_t current = second_of(now);
    for (int i = 0; i < kPlotSeconds; ++i) {
        // Point 299 is the second before the current one. In second 10, points 0 to 289 ask for
        // negative seconds and keep their -1, and point 290 shows second 0.
        const Second* b = find(current - kPlotSeconds + i);
        if (b == nullptr || b->replies == 0) continue;
        points[static_cast<std::size_t>(i)].good_share = static_cast<double>(b->good) / b->replies;
        // A second with bad replies only gets a good_share of 0 while reply_ms stays -1, so the
        // two can differ in whether they have a value.
        if (b->timed > 0) points[static_cast<std::size_t>(i)].reply_ms = b->reply_ms_sum / b->timed;
    }
    return points;
}

} // namespace zenir

#include "link_stats.h"

#include <algorithm>
#include <cmath>

namespace zenir {

LinkStats::LinkStats(Micros now) {
    samples_.reserve(kReplyTimeCapacity);
    reset(now);
}

void LinkStats::reset(Micros now) {
    start_ = now;
    request_at_ = -1;
    lost_ = false;
    counters_ = {};
    seconds_.fill({});
    samples_.clear();
    next_ = 0;
}

LinkStats::Second& LinkStats::bucket(Micros now) {
    const std::int64_t index = second_of(now);
    Second& b = seconds_[static_cast<std::size_t>(index % seconds_.size())];
    if (b.index != index) b = Second{index};
    return b;
}

const LinkStats::Second* LinkStats::find(std::int64_t index) const {
    if (index < 0) return nullptr;
    const Second& b = seconds_[static_cast<std::size_t>(index % seconds_.size())];
    return b.index == index ? &b : nullptr;
}

void LinkStats::request(Micros now) {
    ++counters_.requests;
    request_at_ = now;
}

void LinkStats::reply(Micros now, ReplyVerdict verdict) {
    Second& b = bucket(now);
    ++b.replies;
    switch (verdict.kind) {
    case Verdict::Ok: {
        ++counters_.good;
        ++b.good;
        lost_ = false;
        if (request_at_ < 0) break;
        const double ms = static_cast<double>(now - request_at_) / 1000.0;
        b.reply_ms_sum += ms;
        ++b.timed;
        if (samples_.size() < kReplyTimeCapacity) {
            samples_.push_back({now, ms});
        } else {
            samples_[next_] = {now, ms};
            next_ = (next_ + 1) % kReplyTimeCapacity;
        }
        break;
    }
    case Verdict::Timeout:
        ++counters_.timeouts;
        break;
    case Verdict::Crc:
        ++counters_.crc;
        break;
    case Verdict::Address:
        ++counters_.address;
        break;
    case Verdict::Function:
    case Verdict::Length:
        ++counters_.function_or_length;
        break;
    case Verdict::Exception:
        ++counters_.exceptions;
        ++counters_.exception_codes[verdict.exception_code];
        break;
    }
    request_at_ = -1;
}

void LinkStats::link_lost() {
    if (!lost_) ++counters_.lost_events;
    lost_ = true;
}

void LinkStats::cycle_ended(Micros now) {
    ++bucket(now).cycles;
}

void LinkStats::display_refreshed(Micros now) {
    ++bucket(now).refreshes;
}

double LinkStats::good_share() const {
    const long n = counters_.replies();
    return n > 0 ? static_cast<double>(counters_.good) / static_cast<double>(n) : 0.0;
}

ReplyTimeSummary LinkStats::reply_times(Micros now) const {
    std::vector<double> ms;
    ms.reserve(samples_.size());
    ReplyTimeSummary r;
    Micros last_at = -1;
    for (const Sample& s : samples_) {
        if (s.at <= now - kReplyWindow || s.at > now) continue;
        ms.push_back(s.ms);
        if (s.at >= last_at) {
            last_at = s.at;
            r.last_ms = s.ms;
        }
    }
    if (ms.empty()) return {};
    // Quantiles by nearest rank, each found by partial ordering: the window asks a few times a second for up
    // to kReplyTimeCapacity samples, and a full sort of them would cost the poll cycle measurably.
    const auto rank = [&](double p) {
        const auto k = static_cast<std::size_t>(std::ceil(p * static_cast<double>(ms.size())));
        const auto at = ms.begin() + static_cast<std::ptrdiff_t>(std::max<std::size_t>(k, 1) - 1);
        std::nth_element(ms.begin(), at, ms.end());
        return *at;
    };
    r.count = static_cast<long>(ms.size());
    const auto [lo, hi] = std::minmax_element(ms.begin(), ms.end());
    r.min_ms = *lo;
    r.max_ms = *hi;
    r.p95_ms = rank(0.95);
    r.median_ms = rank(0.5);
    return r;
}

template <class F> double LinkStats::rate(Micros now, F count) const {
    const std::int64_t current = second_of(now);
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

std::vector<HealthPoint> LinkStats::plot(Micros now) const {
    std::vector<HealthPoint> points(kPlotSeconds);
    const std::int64_t current = second_of(now);
    for (int i = 0; i < kPlotSeconds; ++i) {
        const Second* b = find(current - kPlotSeconds + i);
        if (b == nullptr || b->replies == 0) continue;
        points[static_cast<std::size_t>(i)].good_share = static_cast<double>(b->good) / b->replies;
        if (b->timed > 0) points[static_cast<std::size_t>(i)].reply_ms = b->reply_ms_sum / b->timed;
    }
    return points;
}

} // namespace zenir

/*
 * Parses silence rules and address lists, and tells whether a device is silent at a given moment.
 * Both parsers build their result aside and hand it over only when the whole text is good, so a
 * failed call leaves the caller's value untouched. The schedule holds no clock: the caller passes
 * the elapsed seconds, and either a rule or the switch is enough to silence an address.
 */
#include "silence.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace zenir::sim {
namespace {

// The range is checked before the cast, which would otherwise wrap 300 to 44. Signs, spaces and
// trailing characters are refused.
bool to_address(const std::string& s, std::uint8_t& out) {
    unsigned long v = 0;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v);
    if (ec != std::errc() || p != end || v < 1 || v > 247) return false;
    out = static_cast<std::uint8_t>(v);
    return true;
}

bool to_seconds(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // NaN fails the comparisons and infinity fails the upper bound.
    return !s.empty() && end == s.c_str() + s.size() && out >= 0.0 && out <= 1e9;
}

// Empty parts are kept, so "1,,2" reaches to_address with an empty text and is refused.
std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const auto at = text.find(sep, from);
        parts.push_back(text.substr(from, at - from));
        if (at == std::string::npos) return parts;
        from = at + 1;
    }
}

} // namespace

bool parse_silence_rule(const std::string& text, SilenceRule& out) {
    const auto parts = split(text, ':');
    if (parts.size() < 2 || parts.size() > 3) return false;
    SilenceRule r;
    if (!to_address(parts[0], r.address) || !to_seconds(parts[1], r.after_s)) return false;
    // An explicit 0 is refused, since silent() reads a zero for_s as "for good".
    if (parts.size() == 3 && (!to_seconds(parts[2], r.for_s) || r.for_s <= 0.0)) return false;
    out = r;
    return true;
}

bool parse_address_list(const std::string& text, std::vector<std::uint8_t>& out) {
    std::vector<std::uint8_t> list;
    for (const auto& part : split(text, ',')) {
        std::uint8_t a = 0;
        if (!to_address(part, a)) return false;
        list.push_back(a);
    }
    out = std::move(list);
    return true;
}

SilenceSchedule::SilenceSchedule(std::vector<SilenceRule> rules, std::vector<std::uint8_t> switched)
    : rules_(std::move(rules)), switched_(std::move(switched)) {}

bool SilenceSchedule::silent(std::uint8_t address, double elapsed_s) const {
    if (switched_on_ && std::find(switched_.begin(), switched_.end(), address) != switched_.end())
        return true;
    return std::any_of(rules_.begin(), rules_.end(), [&](const SilenceRule& r) {
        // The end is exclusive: "5:10:20" silences address 5 from 10 s up to, but not at, 30 s.
        return r.address == address && elapsed_s >= r.after_s &&
               (r.for_s <= 0.0 || elapsed_s < r.after_s + r.for_s);
    });
}

} // namespace zenir::sim

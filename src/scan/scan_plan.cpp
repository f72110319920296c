/*
 * Builds the list of line settings a bus scan tries, works out the wait for each address, and
 * turns settings and found devices into text and typed lists into values. Speeds come from the
 * speed table and parities from one fixed array, so the combinations, the word "all" and the
 * parsers share the same values and order. A parser takes its text whole or not at all: one bad
 * item gives nullopt.
 */
#include "scan_plan.h"

#include "network_entry.h"

#include <QStringList>
#include <algorithm>

namespace zenir {
namespace {

// Every speed of the speed table, slowest first.
std::vector<BaudRate> all_speeds() {
    // Takes the enumerators to run from 0 to kBaudRateCount - 1 without gaps; the order of the
    // result is the order of their numbers.
    std::vector<BaudRate> speeds;
    for (int i = 0; i < kBaudRateCount; ++i)
        speeds.push_back(static_cast<BaudRate>(i));
    return speeds;
}

// The order here is the order tried at each speed, even first. parse_parity_list() searches the
// same array, so a parity missing here could not be typed either.
constexpr Parity kParities[] = {Parity::paEven, Parity::paNone, Parity::paOdd};

QChar parity_letter(Parity p) {
    switch (p) {
    case Parity::paNone:
        return QLatin1Char('N');
    case Parity::paOdd:
        return QLatin1Char('O');
    case Parity::paEven:
        break;
    }
    return QLatin1Char('E');
}

} // namespace

int scan_wait_ms(BaudRate baud, int margin_ms) {
    constexpr long long kBits = (8 + 7) * 11;
    const long long rate = baud_value(baud);
    // Adding rate - 1 before the division rounds up: at 19200 baud the 165 bits take 8.6 ms,
    // (165000 + 19199) / 19200 gives 9, and a margin of 20 makes it 29 ms.
    return static_cast<int>((kBits * 1000 + rate - 1) / rate) + margin_ms;
}

bool line_settings_apply_to(const QString& port) {
    return has_line_settings(port);
}

// Over a network link `line` is not looked at: with the default margin each address gets 100 + 20
// = 120 ms. The longer wait for the connection itself (kConnectionWaitMs) is not part of this.
int scan_wait_ms(const ScanPlan& plan, const LineSetting& line) {
    return plan.line_settings_apply ? scan_wait_ms(line.baud, plan.margin_ms)
                                    : kUnpacedReplyMs + plan.margin_ms;
}

// Speed is the outer loop, so the parities of one speed stand together: two speeds and three
// parities give six settings. An empty list on either side gives none.
std::vector<LineSetting> combine(const std::vector<BaudRate>& speeds, const std::vector<Parity>& parities) {
    std::vector<LineSetting> lines;
    for (const BaudRate b : speeds)
        for (const Parity p : parities)
            lines.push_back({b, p});
    return lines;
}

std::vector<LineSetting> all_line_settings() {
    return combine(all_speeds(), {std::begin(kParities), std::end(kParities)});
}

QString framing_text(Parity parity, StopBits stop_bits) {
    return QStringLiteral("8") + parity_letter(parity) + (stop_bits == StopBits::sb2 ? '2' : '1');
}

QString found_device_text(const FoundDevice& d, const QString& model_name) {
    // Over a network link the line's speed and framing are the gateway's own: the entry stands instead.
    const QString line = d.network_entry.isEmpty() ? QStringLiteral("%1 %2")
                                                         .arg(baud_value(d.line.baud))
                                                         .arg(framing_text(d.line.parity, d.stop_bits))
                                                   : d.network_entry;
    return QStringLiteral("address %1: model %2 (%3), %4, slaves %5, %6 ms")
        .arg(d.address)
        .arg(d.model)
        .arg(model_name)
        .arg(line)
        .arg(d.slaves)
        .arg(d.reply_ms);
}

// The speeds keep the order typed, and a repeated one counts once: "19200, 19200" gives a single
// entry. Empty text splits into one empty item, which is no number, so it gives nullopt and not an
// empty list; a trailing comma fails in the same way.
std::optional<std::vector<BaudRate>> parse_speed_list(const QString& text) {
    const std::vector<BaudRate> all = all_speeds();
    if (text.trimmed().compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) return all;
    std::vector<BaudRate> speeds;
    for (const QString& item : text.split(QLatin1Char(','))) {
        bool ok = false;
        const int value = item.trimmed().toInt(&ok);
        const auto match =
            std::find_if(all.begin(), all.end(), [value](BaudRate b) { return baud_value(b) == value; });
        if (!ok || match == all.end()) return std::nullopt;
        if (std::find(speeds.begin(), speeds.end(), *match) == speeds.end()) speeds.push_back(*match);
    }
    return speeds;
}

std::optional<std::vector<Parity>> parse_parity_list(const QString& text) {
    if (text.trimmed().compare(QLatin1String("all"), Qt::CaseInsensitive) == 0)
        return std::vector<Parity>(std::begin(kParities), std::end(kParities));
    std::vector<Parity> parities;
    for (const QString& item : text.split(QLatin1Char(','))) {
        // Case does not matter: "e, n" gives even, then none, in the order typed. The item must be
        // exactly one letter, so "EN" without a comma fails the whole list.
        const QString letter = item.trimmed().toUpper();
        const auto* match = std::find_if(std::begin(kParities), std::end(kParities),
                                         [&letter](Parity p) { return letter == parity_letter(p); });
        if (match == std::end(kParities)) return std::nullopt;
        if (std::find(parities.begin(), parities.end(), *match) == parities.end()) parities.push_back(*match);
    }
    return parities;
}

// A minus sign is always a separator: "-5" has an empty first part and "1-2-3" has three parts, so
// both are refused.
std::optional<std::pair<int, int>> parse_address_range(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() > 2) return std::nullopt;
    bool ok_first = false, ok_last = false;
    const int first = parts.front().trimmed().toInt(&ok_first);
    const int last = parts.size() == 2 ? parts.back().trimmed().toInt(&ok_last) : first;
    // A single address is both ends of the range, and no second number was parsed to set ok_last;
    // without this line "17" would be refused.
    if (parts.size() == 1) ok_last = ok_first;
    if (!ok_first || !ok_last || first < 1 || last > 247 || first > last) return std::nullopt;
    return std::pair{first, last};
}

} // namespace zenir

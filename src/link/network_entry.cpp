/*
 * Reads the text form of a network link, made of a prefix that selects the kind, a host and a
 * port, and writes it back in one upper-case form. parse_network_entry() does the checking and
 * gives nothing for a text that breaks a rule. The functions after it build on that result, so
 * they agree on what counts as a network entry. The prefixes come from the table behind
 * link_kinds().
 */
#include "network_entry.h"

#include "link_kinds.h"

#include <cctype>
#include <iterator>

namespace zenir {
namespace {

// Cuts spaces and control characters (codes up to 32) from both ends; a text of nothing else comes
// back empty.
QString trimmed_controls(const QString& text) {
    int from = 0, to = static_cast<int>(text.size());
    while (from < to && text[from].unicode() <= 32)
        ++from;
    while (to > from && text[to - 1].unicode() <= 32)
        --to;
    return text.mid(from, to - from);
}

bool is_ascii_alnum(QChar c) {
    const auto u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

// Dotted quad only: the short forms (1.2.3, 127.1) read too easily as typing errors.
bool valid_ipv4(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4) return false;
    for (const QString& p : parts) {
        bool ok = false;
        const int v = p.toInt(&ok, 10);
        // toInt() accepts a sign, so the test of the first character is what turns away "+5" and
        // "-1".
        if (p.isEmpty() || p.size() > 3 || !ok || v > 255 || !p.front().isDigit()) return false;
    }
    return true;
}

bool hex_group(const QString& g) {
    if (g.isEmpty() || g.size() > 4) return false;
    for (QChar c : g)
        if (!std::isxdigit(static_cast<unsigned char>(c.toLatin1())) || c.unicode() > 127) return false;
    return true;
}

// Eight groups of 1 to 4 hex digits, a single "::" standing for one or more zero groups, and optionally an
// IPv4 address in place of the last two groups.
bool valid_ipv6(const QString& text) {
    const int gap = static_cast<int>(text.indexOf(QLatin1String("::")));
    // Searching from gap + 1 also finds an overlapping pair, so ":::" is refused.
    if (gap >= 0 && text.indexOf(QLatin1String("::"), gap + 1) >= 0) return false;
    int groups = 0;
    // Adds the groups of one side to the shared total. Only the side that ends the address may
    // close with an IPv4 part, which fills two groups.
    auto count = [&](const QString& side, bool may_end_in_ipv4) {
        // An empty side is right next to "::"; an empty text without a gap still fails, with 0
        // groups instead of 8.
        if (side.isEmpty()) return true;
        const QStringList parts = side.split(QLatin1Char(':'));
        for (int i = 0; i < parts.size(); ++i) {
            if (may_end_in_ipv4 && i == parts.size() - 1 && parts[i].contains(QLatin1Char('.'))) {
                if (!valid_ipv4(parts[i])) return false;
                groups += 2;
            } else if (hex_group(parts[i])) {
                ++groups;
            } else {
                return false;
            }
        }
        return true;
    };
    if (gap < 0) return count(text, true) && groups == 8;
    // At most 7 written groups leave at least one for the gap: "fe80::1" has 2, so the gap stands
    // for 6.
    return count(text.left(gap), false) && count(text.mid(gap + 2), true) && groups <= 7;
}

// A host name of letters, digits and hyphens in dot-separated labels of 1 to 63 characters, no label
// beginning or ending with a hyphen, 253 characters at most. A name made of digits and dots only must be a
// valid IPv4 address in dotted-quad form.
bool valid_host(const QString& host) {
    if (host.isEmpty() || host.size() > 253) return false;
    bool all_numeric = true;
    for (const QString& label : host.split(QLatin1Char('.'))) {
        // An empty label comes from a doubled, leading or trailing dot, so "plc." is refused.
        if (label.isEmpty() || label.size() > 63) return false;
        if (label.front() == QLatin1Char('-') || label.back() == QLatin1Char('-')) return false;
        for (QChar c : label) {
            if (!is_ascii_alnum(c) && c != QLatin1Char('-')) return false;
            if (!c.isDigit()) all_numeric = false;
        }
    }
    return !all_numeric || valid_ipv4(host);
}

std::optional<std::uint16_t> parse_port(const QString& text) {
    // Five digits at most keep the sum below 100000, so it cannot overflow. Leading zeros are
    // accepted: "00502" gives 502.
    if (text.isEmpty() || text.size() > 5) return std::nullopt;
    int value = 0;
    for (QChar c : text) {
        if (c.unicode() < '0' || c.unicode() > '9') return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    if (value < 1 || value > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

bool is_ipv6(const QString& host) {
    return host.contains(QLatin1Char(':'));
}

} // namespace

// Upper-casing gives entries that differ only in letter case the same text, which
// parse_network_entry() reads back because it ignores the case of the prefix.
QString NetworkEntry::entry() const {
    return QLatin1String(link_kind_row(kind).prefix) + endpoint().toUpper();
}

QString NetworkEntry::protocol() const {
    return QLatin1String(link_kind_row(kind).protocol);
}

// The brackets keep the colons of an IPv6 address apart from the one before the port.
QString NetworkEntry::endpoint() const {
    const QString shown = is_ipv6(host) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return shown + QLatin1Char(':') + QString::number(port);
}

// Looks at the prefix alone, so it also says yes to an entry whose host or port is wrong.
bool looks_like_network_entry(const QString& text) {
    const QString t = trimmed_controls(text);
    for (const LinkKindRow& row : link_kinds())
        if (row.prefix && t.startsWith(QLatin1String(row.prefix), Qt::CaseInsensitive)) return true;
    return false;
}

std::optional<NetworkEntry> parse_network_entry(const QString& text) {
    const QString t = trimmed_controls(text);
    NetworkEntry e;
    QString rest;
    for (const LinkKindRow& row : link_kinds()) {
        // A row may have no prefix; the null test must come first, since the length taken below
        // needs a real string.
        if (row.prefix && t.startsWith(QLatin1String(row.prefix), Qt::CaseInsensitive)) {
            e.kind = row.kind;
            rest = t.mid(static_cast<int>(std::char_traits<char>::length(row.prefix)));
            break;
        }
    }
    // Empty both when no prefix matched and when nothing follows the prefix.
    if (rest.isEmpty()) return std::nullopt;

    QString host, port;
    if (rest.startsWith(QLatin1Char('['))) {
        // [IPv6]:PORT; a zone index (%eth0) is not taken, because upper-casing would change it.
        const int close = static_cast<int>(rest.indexOf(QLatin1Char(']')));
        // For "[::1]:502" close is 4, the host is the 3 characters from 1 and the port starts at
        // 6. Without a port mid() gives an empty text and the entry is refused.
        if (close < 0 || rest.mid(close + 1, 1) != QLatin1String(":")) return std::nullopt;
        host = rest.mid(1, close - 1);
        port = rest.mid(close + 2);
        if (!valid_ipv6(host)) return std::nullopt;
    } else {
        const int colon = static_cast<int>(rest.indexOf(QLatin1Char(':')));
        // A second colon means an IPv6 address without brackets, where the start of the port would
        // be unclear.
        if (colon < 0 || rest.indexOf(QLatin1Char(':'), colon + 1) >= 0) return std::nullopt;
        host = rest.left(colon);
        port = rest.mid(colon + 1);
        if (!valid_host(host)) return std::nullopt;
    }
    const auto number = parse_port(port);
    if (!number) return std::nullopt;
    e.host = host;
    e.port = *number;
    return e;
}

// A text that does not parse comes back untouched, not even trimmed.
QString normalized_port_entry(const QString& text) {
    const auto e = parse_network_entry(text);
    return e ? e->entry() : text;
}

// Whatever does not parse counts as serial, a mistyped network entry included.
LinkKind link_kind(const QString& entry) {
    const auto e = parse_network_entry(entry);
    return e ? e->kind : LinkKind::Serial;
}

bool has_line_settings(const QString& entry) {
    return !parse_network_entry(entry).has_value();
}

// Puts the entry just used first and the older ones after it in their order. If it is no network
// entry, the list is only tidied.
QStringList remember_network_entry(const QStringList& recent, const QString& entry, int limit) {
    QStringList out;
    const auto used = parse_network_entry(entry);
    if (used) out << used->entry();
    for (const QString& r : recent) {
        const auto e = parse_network_entry(r);
        // The limit is tested for older entries only, so the one just used is kept even with a
        // limit of 0.
        if (!e || out.size() >= limit) continue;
        // Comparing the normalized form drops the older copy of an entry already listed, so using
        // it again moves it to the front.
        if (!out.contains(e->entry(), Qt::CaseInsensitive)) out << e->entry();
    }
    return out;
}

} // namespace zenir

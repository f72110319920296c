/*
 * Translates speed, parity and stop bits between enumeration values, file tokens, list entries and
 * status texts. Parity and stop bits come from tables whose row number is the enumeration value;
 * speeds have no table, and their texts are built from baud_value(). An unknown token or an index
 * out of range gives an empty optional.
 */
#include "line_tokens.h"

#include <array>

namespace zenir {

namespace {

// One value in its three spellings; the token is compared as Latin-1, the other two are decoded as
// UTF-8.
struct Row {
    const char* token;
    const char* entry;
    const char* status;
};

// Rows must stay in the order of Parity: the index is cast to the enumeration and back, so swapped
// rows would change the meaning of saved files.
constexpr std::array<Row, 3> kParities{{
    {"paNone", "Нет", "Нет"},
    {"paEven", "Четный", "Четный"},
    {"paOdd", "Нечетный", "Не четный"},
}};

constexpr std::array<Row, 2> kStopBits{{
    {"sb1", "1", "1"},
    {"sb2", "2", "2"},
}};

template <std::size_t N> int find_token(const std::array<Row, N>& rows, const QString& token) {
    for (std::size_t i = 0; i < N; ++i)
        if (token == QLatin1String(rows[i].token)) return static_cast<int>(i);
    return -1;
}

template <std::size_t N> QStringList entries(const std::array<Row, N>& rows) {
    QStringList out;
    for (const Row& r : rows)
        out << QString::fromUtf8(r.entry);
    return out;
}

// The range is checked before the cast: of three parities index 2 gives a value, while 3 and -1
// give none.
template <class E> std::optional<E> at(int count, int index) {
    if (index < 0 || index >= count) return std::nullopt;
    return static_cast<E>(index);
}

// paOdd is found in row 2 and becomes the parity of value 2; the -1 of an unknown token fails the
// range check in at().
template <class E, std::size_t N>
std::optional<E> from_token(const std::array<Row, N>& rows, const QString& t) {
    return at<E>(static_cast<int>(N), find_token(rows, t));
}

} // namespace

// Compares with the token speed_token() builds for each rate, so reading and writing cannot drift
// apart. The enumeration must run from 0 without gaps.
std::optional<BaudRate> speed_from_token(const QString& token) {
    for (int i = 0; i < kBaudRateCount; ++i)
        if (token == speed_token(static_cast<BaudRate>(i))) return static_cast<BaudRate>(i);
    return std::nullopt;
}
std::optional<Parity> parity_from_token(const QString& token) {
    return from_token<Parity>(kParities, token);
}
std::optional<StopBits> stop_bits_from_token(const QString& token) {
    return from_token<StopBits>(kStopBits, token);
}

QString speed_token(BaudRate rate) {
    return QStringLiteral("br") + speed_text(rate);
}
QString parity_token(Parity parity) {
    // at() throws for a value outside the table instead of reading past it.
    return QLatin1String(kParities.at(static_cast<std::size_t>(parity)).token);
}
QString stop_bits_token(StopBits bits) {
    return QLatin1String(kStopBits.at(static_cast<std::size_t>(bits)).token);
}

QString speed_text(BaudRate rate) {
    return QString::number(baud_value(rate));
}
QString parity_text(Parity parity) {
    return QString::fromUtf8(kParities.at(static_cast<std::size_t>(parity)).status);
}
QString stop_bits_text(StopBits bits) {
    return QString::fromUtf8(kStopBits.at(static_cast<std::size_t>(bits)).status);
}

QStringList speed_entries() {
    QStringList out;
    for (int i = 0; i < kBaudRateCount; ++i)
        out << speed_text(static_cast<BaudRate>(i));
    return out;
}
QStringList parity_entries() {
    return entries(kParities);
}
QStringList stop_bits_entries() {
    return entries(kStopBits);
}

std::optional<BaudRate> speed_at(int index) {
    return at<BaudRate>(kBaudRateCount, index);
}
std::optional<Parity> parity_at(int index) {
    return at<Parity>(static_cast<int>(kParities.size()), index);
}
std::optional<StopBits> stop_bits_at(int index) {
    return at<StopBits>(static_cast<int>(kStopBits.size()), index);
}

} // namespace zenir

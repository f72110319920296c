#include "line_tokens.h"

#include <array>

namespace zenir {

namespace {

struct Row {
    const char* token;
    const char* entry;
    const char* status;
};

constexpr std::array<Row, 11> kSpeeds{{
    {"br1200", "1200", "1200"},
    {"br2400", "2400", "2400"},
    {"br4800", "4800", "4800"},
    {"br9600", "9600", "9600"},
    {"br14400", "14400", "14400"},
    {"br19200", "19200", "19200"},
    {"br38400", "38400", "38400"},
    {"br57600", "57600", "57600"},
    {"br115200", "115200", "115200"},
    {"br128000", "128000", "128000"},
    {"br256000", "256000", "256000"},
}};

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

template <class E, std::size_t N> std::optional<E> at(const std::array<Row, N>& rows, int index) {
    if (index < 0 || index >= static_cast<int>(rows.size())) return std::nullopt;
    return static_cast<E>(index);
}

template <class E, std::size_t N>
std::optional<E> from_token(const std::array<Row, N>& rows, const QString& t) {
    return at<E>(rows, find_token(rows, t));
}

} // namespace

std::optional<BaudRate> speed_from_token(const QString& token) {
    return from_token<BaudRate>(kSpeeds, token);
}
std::optional<Parity> parity_from_token(const QString& token) {
    return from_token<Parity>(kParities, token);
}
std::optional<StopBits> stop_bits_from_token(const QString& token) {
    return from_token<StopBits>(kStopBits, token);
}

QString speed_token(BaudRate rate) {
    return QLatin1String(kSpeeds.at(static_cast<std::size_t>(rate)).token);
}
QString parity_token(Parity parity) {
    return QLatin1String(kParities.at(static_cast<std::size_t>(parity)).token);
}
QString stop_bits_token(StopBits bits) {
    return QLatin1String(kStopBits.at(static_cast<std::size_t>(bits)).token);
}

QString speed_text(BaudRate rate) {
    return QString::fromUtf8(kSpeeds.at(static_cast<std::size_t>(rate)).status);
}
QString parity_text(Parity parity) {
    return QString::fromUtf8(kParities.at(static_cast<std::size_t>(parity)).status);
}
QString stop_bits_text(StopBits bits) {
    return QString::fromUtf8(kStopBits.at(static_cast<std::size_t>(bits)).status);
}

QStringList speed_entries() {
    return entries(kSpeeds);
}
QStringList parity_entries() {
    return entries(kParities);
}
QStringList stop_bits_entries() {
    return entries(kStopBits);
}

std::optional<BaudRate> speed_at(int index) {
    return at<BaudRate>(kSpeeds, index);
}
std::optional<Parity> parity_at(int index) {
    return at<Parity>(kParities, index);
}
std::optional<StopBits> stop_bits_at(int index) {
    return at<StopBits>(kStopBits, index);
}

} // namespace zenir

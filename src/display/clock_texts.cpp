/*
 * Formats PC time and a controller's clock reply as date and time texts through one shared
 * function.
 */
#include "clock_texts.h"

#include "decimal_text.h"

#include <QStringBuilder>

namespace zenir {

QString two_digit(unsigned v) {
    return DecimalText(v, 2).text();
}

ClockTime clock_time(const QDateTime& now) {
    // An invalid now gives 0 for each date part; its time parts, -1, become 65535.
    const QDate d = now.date();
    const QTime t = now.time();
    return {static_cast<std::uint16_t>(d.year()),   static_cast<std::uint16_t>(d.month()),
            static_cast<std::uint16_t>(d.day()),    static_cast<std::uint16_t>(t.hour()),
            static_cast<std::uint16_t>(t.minute()), static_cast<std::uint16_t>(t.second())};
}

namespace {

// "2024.03.07" and "09:05:03", each text put together in one piece.
ClockTexts clock_texts(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned min,
                       unsigned sec) {
    const auto two = [](unsigned v) { return DecimalText(v, 2); };
    // The % operands may be temporaries that die with this statement, so the joined text must
    // become a QString here.
    return {DecimalText(year).text() % QLatin1Char('.') % two(month).text() % QLatin1Char('.') %
                two(day).text(),
            two(hour).text() % QLatin1Char(':') % two(min).text() % QLatin1Char(':') % two(sec).text()};
}

} // namespace

ClockTexts Draw_date_time(const ClockTime& pc) {
    return clock_texts(pc.year, pc.month, pc.day, pc.hour, pc.min, pc.sec);
}

ClockTexts draw_RTC(ReplyView r) {
    // Byte 24 gives 2024 and byte 255 gives 2255.
    return clock_texts(r[3] + 2000u, r[4], r[5], r[6], r[7], r[8]);
}

} // namespace zenir

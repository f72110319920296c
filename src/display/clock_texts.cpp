#include "clock_texts.h"

namespace zenir {

QString two_digit(unsigned v) {
    return v < 10 ? QStringLiteral("0") + QString::number(v) : QString::number(v);
}

ClockTime clock_time(const QDateTime& now) {
    const QDate d = now.date();
    const QTime t = now.time();
    return {static_cast<std::uint16_t>(d.year()),   static_cast<std::uint16_t>(d.month()),
            static_cast<std::uint16_t>(d.day()),    static_cast<std::uint16_t>(t.hour()),
            static_cast<std::uint16_t>(t.minute()), static_cast<std::uint16_t>(t.second())};
}

ClockTexts Draw_date_time(const ClockTime& pc) {
    return {QString::number(pc.year) + '.' + two_digit(pc.month) + '.' + two_digit(pc.day),
            two_digit(pc.hour) + ':' + two_digit(pc.min) + ':' + two_digit(pc.sec)};
}

ClockTexts draw_RTC(const Frame& reply) {
    const auto& r = reply;
    return {QString::number(r[3] + 2000) + '.' + two_digit(r[4]) + '.' + two_digit(r[5]),
            two_digit(r[6]) + ':' + two_digit(r[7]) + ':' + two_digit(r[8])};
}

} // namespace zenir

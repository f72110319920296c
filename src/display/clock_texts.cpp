#include "clock_texts.h"

namespace zenir {

QString two_digit(unsigned v) {
    return v < 10 ? QStringLiteral("0") + QString::number(v) : QString::number(v);
}

ClockTexts Draw_date_time(PollState& s, const QDateTime& now) {
    const QDate d = now.date();
    const QTime t = now.time();
    s.pc_year = static_cast<std::uint16_t>(d.year());
    s.pc_month = static_cast<std::uint16_t>(d.month());
    s.pc_day = static_cast<std::uint16_t>(d.day());
    s.pc_hour = static_cast<std::uint16_t>(t.hour());
    s.pc_min = static_cast<std::uint16_t>(t.minute());
    s.pc_sec = static_cast<std::uint16_t>(t.second());
    return {QString::number(s.pc_year) + '.' + two_digit(s.pc_month) + '.' + two_digit(s.pc_day),
            two_digit(s.pc_hour) + ':' + two_digit(s.pc_min) + ':' + two_digit(s.pc_sec)};
}

ClockTexts draw_RTC(const PollState& s) {
    const auto& r = s.rx_frame;
    return {QString::number(r[3] + 2000) + '.' + two_digit(r[4]) + '.' + two_digit(r[5]),
            two_digit(r[6]) + ':' + two_digit(r[7]) + ':' + two_digit(r[8])};
}

} // namespace zenir

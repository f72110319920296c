#pragma once
// Texts of the clock panel (model 10): the PC clock, sampled every 500 ms, and the controller's clock from a
// clock-read reply.

#include "clock_time.h"
#include "reply_view.h"

#include <QDateTime>
#include <QString>

namespace zenir {

// Decimal with a leading "0" below 10: "07", "23"; a byte of 100 or more keeps its three digits: "123".
QString two_digit(unsigned v);

struct ClockTexts {
    QString date; // "2024.03.07"
    QString time; // "09:05:03"
};

// The PC's date and time, milliseconds dropped.
ClockTime clock_time(const QDateTime& now);

// Texts of lblDate and lblTime.
ClockTexts Draw_date_time(const ClockTime& pc);

// Texts of lblZEV_Date and lblZEV_Time from bytes 3 to 8 of a clock-read reply: year - 2000, month, day,
// hour, minute, second. No value is range-checked.
ClockTexts draw_RTC(ReplyView reply);

} // namespace zenir

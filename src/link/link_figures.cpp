/*
 * Collects link statistics into a LinkFigures value and defines how each figure is shown. The rows
 * of kFigures pair a short name and a label with the function that makes the text from such a
 * value. The line, a single device and the other counters all fill the same structure, so one
 * table serves all three.
 */
#include "link_figures.h"

#include <QStringList>
#include <array>

namespace zenir {

namespace {

QString ms_text(double ms) {
    // 4.256 gives 4.26 and 12.34 gives 12.3. The unrounded value decides, so 9.999 appears as
    // 10.00.
    return QString::number(ms, 'f', ms < 10 ? 2 : 1);
}

// The counter is a template argument, which makes each instantiation a plain function whose
// address fits into a table row.
template <long LinkCounters::*Count> QString count_text(const LinkFigures& f) {
    return QString::number(f.counters.*Count);
}

template <double LinkFigures::*Rate> QString rate_text(const LinkFigures& f) {
    return QString::number(f.*Rate, 'f', 1);
}

QString good_share_text(const LinkFigures& f) {
    // The share is a fraction, so 0.985 reads 98.5 %. Without replies a dash keeps an idle line
    // from looking like one with no good reply.
    return f.counters.replies() ? QStringLiteral("%1 %").arg(100.0 * f.good_share, 0, 'f', 1)
                                : QStringLiteral("—");
}

QString exceptions_text(const LinkFigures& f) {
    const LinkCounters& c = f.counters;
    QString text = QString::number(c.exceptions);
    QStringList codes;
    // The index is the exception code, and codes that did not occur are left out: two of code 2
    // and one of code 4 add "код 2: 2, код 4: 1" in brackets.
    for (std::size_t code = 0; code < c.exception_codes.size(); ++code)
        if (c.exception_codes[code])
            codes << QStringLiteral("код %1: %2").arg(code).arg(c.exception_codes[code]);
    if (!codes.isEmpty()) text += QStringLiteral(" (") + codes.join(QStringLiteral(", ")) + QLatin1Char(')');
    return text;
}

QString reply_times_text(const LinkFigures& f) {
    const ReplyTimeSummary& r = f.reply_times;
    // The order of the five times must match the label of the reply_times row in kFigures.
    return r.count ? QStringList{ms_text(r.last_ms), ms_text(r.min_ms), ms_text(r.median_ms),
                                 ms_text(r.p95_ms), ms_text(r.max_ms)}
                         .join(QStringLiteral(" / "))
                   : QStringLiteral("—");
}

constexpr std::array kFigures = {
    LinkFigure{"requests", "Запросы", &count_text<&LinkCounters::requests>},
    LinkFigure{"good", "Хорошие ответы", &count_text<&LinkCounters::good>},
    LinkFigure{"good_share", "Доля хороших ответов", &good_share_text},
    LinkFigure{"timeouts", "Нет ответа или неполный ответ", &count_text<&LinkCounters::timeouts>},
    LinkFigure{"crc", "Ошибка CRC", &count_text<&LinkCounters::crc>},
    LinkFigure{"address", "Ответ с чужого адреса", &count_text<&LinkCounters::address>},
    LinkFigure{"function_or_length", "Неверная функция или длина",
               &count_text<&LinkCounters::function_or_length>},
    LinkFigure{"exceptions", "Ответы-исключения (по кодам)", &exceptions_text},
    LinkFigure{"lost", "Потери связи", &count_text<&LinkCounters::lost_events>},
    LinkFigure{"cycle_rate", "Циклов опроса в секунду", &rate_text<&LinkFigures::cycle_rate>},
    LinkFigure{"refresh_rate", "Обновлений экрана в секунду", &rate_text<&LinkFigures::refresh_rate>},
    LinkFigure{"reply_times", "Время ответа за минуту, мс\n(последнее / мин. / медиана / 95 % / макс.)",
               &reply_times_text},
};

} // namespace

std::span<const LinkFigure> link_figures() {
    return kFigures;
}

LinkFigures line_figures(const LinkStats& stats, LinkStats::Micros now) {
    return {stats.counters(), stats.good_share(), stats.reply_times(now), stats.cycle_rate(now),
            stats.refresh_rate(now)};
}

LinkFigures device_figures(const LinkStats& stats, LinkStats::Micros now, std::uint8_t address) {
    return {stats.counters(address), stats.good_share(address), stats.reply_times(now, address),
            stats.cycle_rate(now, address), stats.refresh_rate(now, address)};
}

LinkFigures other_figures(const LinkStats& stats) {
    const LinkCounters& other = stats.other_counters();
    const long replies = other.replies();
    // The zero test avoids a division by zero. Reply times stay empty and both rates 0 here, so
    // the reply times show as a dash if their default count is 0.
    return {
        other, replies ? static_cast<double>(other.good) / static_cast<double>(replies) : 0.0, {}, 0.0, 0.0};
}

} // namespace zenir

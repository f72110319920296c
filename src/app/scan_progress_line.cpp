/*
 * Formats a scan's state as text and keeps one console line up to date with it, remembering the
 * width of the last text so that the next show or clear can blank out what is left of it.
 */
#include "scan_progress_line.h"

#include <algorithm>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace zenir {

QString scan_progress_text(const ScanProgress& p, const ScanPlan& plan) {
    // Rounded up, so that 1 ms still shows as 0:01; 245000 ms gives 245 s, shown as 4:05.
    const int seconds = (p.ms_left + 999) / 1000;
    QString text = QStringLiteral("address %1, %2 of %3 asked, %4 found, at most %5:%6 left")
                       .arg(p.address)
                       .arg(p.asked)
                       .arg(p.total)
                       .arg(p.found)
                       .arg(seconds / 60)
                       .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (!plan.line_settings_apply) return text;
    return QString::number(baud_value(p.line.baud)) + QLatin1Char(' ') +
           framing_text(p.line.parity, plan.stop_bits) + QStringLiteral(": ") + text;
}

bool is_terminal(std::FILE* stream) {
#include <algorithm>

#ifdef _WIN32
    return _isatty(_fileno(stream)) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}

// Carriage return and blanks over the old line: a console without escape sequences shows it too.
void ScanProgressLine::show(const QString& text) {
    if (!shown_) return;
    const int width = static_cast<int>(text.size());
    // A 52-character text after a 60-character one gets 8 blanks; a longer one gets none.
    const QString padded = QLatin1Char('\r') + text + QString(std::max(0, width_ - width), QLatin1Char(' '));
    std::fputs(padded.toLocal8Bit().constData(), err_);
    std::fflush(err_);
    width_ = width;
}

void ScanProgressLine::clear() {
    // Width 0 means that nothing is on screen, so a repeated clear writes nothing.
    if (!shown_ || width_ == 0) return;
    std::fputs((QLatin1Char('\r') + QString(width_, QLatin1Char(' ')) + QLatin1Char('\r')).toLocal8Bit(),
               err_);
    std::fflush(err_);
    width_ = 0;
}

} // namespace zenir

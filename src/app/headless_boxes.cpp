/*
 * Prints each message after the program's name, then passes its text to a listener.
 */
#include "headless_boxes.h"

#include "command_line.h"

namespace zenir {

void HeadlessBoxes::notice(const QString& text, const QString& caption) {
    // The caption goes into the printed line only; on_told gets the bare text.
    tell(caption + QStringLiteral(": ") + text, text);
}

void HeadlessBoxes::error(const QString& text) {
    tell(error_box_text(text), error_box_text(text));
}

void HeadlessBoxes::tell(const QString& line, const QString& text) {
    std::fputs((kProgramName + QStringLiteral(": ") + line + QLatin1Char('\n')).toLocal8Bit().constData(),
               err_);
    std::fflush(err_);
    if (on_told) on_told(text);
}

} // namespace zenir

/*
 * Shows one red label in which a timed text takes precedence over a standing one. When the two
 * seconds are over, the standing text returns or the label is hidden. With neither in force, the
 * pointer's position shows or hides the label.
 */
#include "status_line.h"

#include "panel_layout.h"
#include "panel_scaler.h"

#include <QLabel>

namespace zenir {

StatusLine::StatusLine(QWidget& window, PanelScaler& scaler) : QObject(&window) {
    Timer4.setObjectName(QStringLiteral("Timer4"));
    Timer4.setInterval(2000);
    Timer4.setSingleShot(true);
    connect(&Timer4, &QTimer::timeout, this, &StatusLine::Timer4Timer);
    lblInfo = scaler.add_label(QStringLiteral("lblInfo"), 13, QColor(255, 0, 0), true);
    scaler.place_at(lblInfo, {13, 1});
}

void StatusLine::show_text(const QString& text) {
    // Starting a running timer begins its interval again, so a newer text gets its full two
    // seconds.
    Timer4.start();
    show_label(text);
}

void StatusLine::show_label(const QString& text) {
    lblInfo->setText(text);
    lblInfo->adjustSize();
    lblInfo->show();
}

void StatusLine::set_standing(const QString& text) {
    if (text == standing_) return;
    standing_ = text;
    // The new standing text is only stored for now; `Timer4Timer` shows it when the timed text
    // ends.
    if (Timer4.isActive()) return;
    if (standing_.isEmpty())
        lblInfo->hide();
    else
        show_label(standing_);
}

void StatusLine::Timer4Timer() {
    Timer4.stop();
    if (standing_.isEmpty())
        lblInfo->hide();
    else
        show_label(standing_);
}

void StatusLine::follow_pointer(QPoint p) {
    if (Timer4.isActive() || !standing_.isEmpty()) return;
    // A hidden label keeps its geometry and last text, so the pointer can bring that text back.
    const bool inside = strictly_inside(lblInfo->geometry(), p);
    if (lblInfo->isHidden() == inside) lblInfo->setVisible(inside);
}

} // namespace zenir

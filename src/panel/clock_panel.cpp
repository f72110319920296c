/*
 * Builds one widget for each row of clock_controls(): a ShapeRect where the row has no text, a
 * label where it has. All of them go into one list and start hidden, and set_visible switches them
 * together. The two clock setters only replace label texts, so they work while the panel is hidden
 * too.
 */
#include "clock_panel.h"

#include "panel_layout.h"
#include "panel_scaler.h"
#include "panel_widgets.h"

#include <QLabel>
#include <algorithm>

namespace zenir {

namespace {

QColor clock_colour(ClockColour c) {
    switch (c) {
    case ClockColour::Navy:
        return QColor(0, 0, 128);
    case ClockColour::Blue:
        return QColor(0, 0, 255);
    default:
        return {};
    }
}

} // namespace

ClockPanel::ClockPanel(QWidget& window, PanelScaler& scaler) {
    for (const ClockControl& c : clock_controls()) {
        QWidget* w = nullptr;
        if (c.text == nullptr) {
            w = new ShapeRect(QLatin1String(c.name), &window);
            w->setAttribute(Qt::WA_NoMousePropagation);
            scaler.place(w, c.box);
        } else {
            QLabel* label = scaler.add_label(QLatin1String(c.name), 11, clock_colour(c.colour), false);
            label->setText(QString::fromUtf8(c.text));
            // The label keeps its left edge and widens if the font needs more room: a box of 100
            // with a text of 120 becomes 120.
            const int width = std::max(c.box.width(), label->sizeHint().width());
            scaler.place(label, QRect(c.box.left(), c.box.top(), width, c.box.height()));
            w = label;
        }
        w->hide();
        controls_.push_back(w);
    }
    // These lookups need the loop to have run, and the names must match the table's, because the
    // setters use the pointers unchecked.
    lblDate = window.findChild<QLabel*>(QStringLiteral("lblDate"));
    lblTime = window.findChild<QLabel*>(QStringLiteral("lblTime"));
    lblZEV_Date = window.findChild<QLabel*>(QStringLiteral("lblZEV_Date"));
    lblZEV_Time = window.findChild<QLabel*>(QStringLiteral("lblZEV_Time"));
}

void ClockPanel::set_visible(bool visible) {
    for (QWidget* w : controls_)
        w->setVisible(visible);
}

void ClockPanel::set_pc_clock(const QString& date, const QString& time) {
    lblDate->setText(date);
    lblTime->setText(time);
}

void ClockPanel::set_device_clock(const QString& date, const QString& time) {
    lblZEV_Date->setText(date);
    lblZEV_Time->setText(time);
}

} // namespace zenir

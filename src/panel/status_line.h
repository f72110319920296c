#pragma once
// The status line lblInfo in the panel's top-left corner: shown for 2 seconds (Timer4) when the connection's
// summary changes, and afterwards only while the pointer is strictly inside its box.

#include <QObject>
#include <QPoint>
#include <QTimer>

class QLabel;
class QWidget;

namespace zenir {

class PanelScaler;

class StatusLine : public QObject {
    Q_OBJECT
public:
    StatusLine(QWidget& window, PanelScaler& scaler);

    // Restarts Timer4 and shows the text.
    void show_text(const QString& text);
    // A text that stands on the line while it is set (empty: none): shown whenever no other text has its 2
    // seconds, whatever the pointer does.
    void set_standing(const QString& text);
    const QString& standing() const { return standing_; }
    // Timer4 has run out: the line is hidden.
    void Timer4Timer();
    // The pointer rule at a client point reported by the panel; nothing changes while Timer4 runs.
    void follow_pointer(QPoint p);

    QTimer Timer4;

private:
    void show_label(const QString& text);

    QLabel* lblInfo = nullptr;
    QString standing_;
};

} // namespace zenir

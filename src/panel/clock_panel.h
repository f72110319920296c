#pragma once
// The clock panel of model 10: two silver shapes and seven labels below the display, the PC's date and time
// on the left, the controller's on the right, and the hint for F9 between them. Shown for model 10 only.

#include <QString>
#include <vector>

class QLabel;
class QWidget;

namespace zenir {

class PanelScaler;

class ClockPanel {
public:
    ClockPanel(QWidget& window, PanelScaler& scaler);

    void set_visible(bool visible);
    void set_pc_clock(const QString& date, const QString& time);
    void set_device_clock(const QString& date, const QString& time);

private:
    std::vector<QWidget*> controls_; // sized from the clock panel's table
    QLabel* lblDate = nullptr;
    QLabel* lblTime = nullptr;
    QLabel* lblZEV_Date = nullptr;
    QLabel* lblZEV_Time = nullptr;
};

} // namespace zenir

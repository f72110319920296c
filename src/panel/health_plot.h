#pragma once
// The health of the link over the last five minutes, one point a second: the mean reply time (left axis,
// milliseconds) and the share of good replies (right axis, per cent), drawn with QPainter.

#include "link_stats.h"

#include <QWidget>
#include <vector>

namespace zenir {

class HealthPlot : public QWidget {
    Q_OBJECT
public:
    static inline const QColor kReplyColour{0, 90, 200};
    static inline const QColor kShareColour{0, 150, 60};

    explicit HealthPlot(QWidget* parent = nullptr);

    void set_points(std::vector<HealthPoint> points);
    const std::vector<HealthPoint>& points() const { return points_; }

    // Top of the reply-time axis: 1, 2 or 5 times a power of ten, at least the largest reply time shown.
    double reply_axis_ms() const { return reply_axis_ms_; }
    // Where point `index` of a series lies in the widget.
    QPointF reply_at(int index, double ms) const;
    QPointF share_at(int index, double share) const;
    QRect plot_area() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double x_at(int index) const;

    std::vector<HealthPoint> points_;
    double reply_axis_ms_ = 10;
};

// 1, 2 or 5 times a power of ten, the smallest not below `value` (at least 1).
double nice_axis_top(double value);

} // namespace zenir

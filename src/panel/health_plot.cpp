/*
 * Draws two series over one time axis, each with its own value axis. set_points replaces the data,
 * refits the reply axis and asks for a repaint; paintEvent then draws grid, labels and curves.
 * Everything is placed through plot_area and x_at, so ticks and curves stay aligned when the
 * widget is resized.
 */
#include "health_plot.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace zenir {

namespace {
constexpr int kLeft = 56, kRight = 56, kTop = 24, kBottom = 30;
constexpr int kTicks = 5;
} // namespace

// For 37 the power is 10, and the steps 10, 20 and 50 are tried until 50 fits. The negated test
// also sends NaN to 1, away from the logarithm.
double nice_axis_top(double value) {
    if (!(value > 1)) return 1;
    const double power = std::pow(10.0, std::floor(std::log10(value)));
    for (double step : {1.0, 2.0, 5.0, 10.0})
        if (step * power >= value) return step * power;
    return 10 * power;
}

HealthPlot::HealthPlot(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("health_plot"));
    setMinimumSize(520, 200);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    points_.assign(LinkStats::kPlotSeconds, HealthPoint{});
}

// Seconds without a reply carry a negative time and cannot raise the maximum, which starts at 0;
// with no replies at all the axis ends at 1.
void HealthPlot::set_points(std::vector<HealthPoint> points) {
    points_ = std::move(points);
    double top = 0;
    for (const auto& p : points_)
        top = std::max(top, p.reply_ms);
    reply_axis_ms_ = nice_axis_top(top);
    update();
}

QRect HealthPlot::plot_area() const {
    return QRect(kLeft, kTop, std::max(1, width() - kLeft - kRight), std::max(1, height() - kTop - kBottom));
}

// The first point lies on the left edge and the last a full width further. Counting at least two
// points keeps the divisor above zero.
double HealthPlot::x_at(int index) const {
    const QRect a = plot_area();
    const int n = std::max<int>(2, static_cast<int>(points_.size()));
    return a.left() + a.width() * static_cast<double>(index) / (n - 1);
}

QPointF HealthPlot::reply_at(int index, double ms) const {
    const QRect a = plot_area();
    // Widget y grows downwards, hence the subtraction. On an axis up to 50, 25 ms lies at half
    // height, and a longer time is held at the top.
    return {x_at(index), a.bottom() - a.height() * std::min(ms, reply_axis_ms_) / reply_axis_ms_};
}

// The share is a fraction, 0.5 being half height, while the axis labels show it as per cent.
QPointF HealthPlot::share_at(int index, double share) const {
    const QRect a = plot_area();
    return {x_at(index), a.bottom() - a.height() * share};
}

void HealthPlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect a = plot_area();
    const QFontMetrics fm(font());

    // Grid and axes: five steps on both value axes, one tick a minute on the time axis.
    p.setPen(QColor(225, 225, 225));
    // Steps 0 and 5 are left out because the frame drawn below covers them.
    for (int i = 1; i < kTicks; ++i) {
        const int y = a.bottom() - a.height() * i / kTicks;
        p.drawLine(a.left(), y, a.right(), y);
    }
    const int minutes = static_cast<int>(points_.size()) / 60;
    for (int m = 1; m < minutes; ++m) {
        const int x = qRound(x_at(m * 60));
        p.drawLine(x, a.top(), x, a.bottom());
    }
    p.setPen(Qt::black);
    p.drawRect(a);
    for (int m = 0; m <= minutes; ++m) {
        // With 300 points the last tick would ask for point 300, so it is held at 299, the newest
        // second.
        const int x = qRound(x_at(std::min<int>(m * 60, static_cast<int>(points_.size()) - 1)));
        p.drawLine(x, a.bottom(), x, a.bottom() + 4);
        // Time runs towards the present: of five minutes the left tick reads −5 and the right one
        // 0.
        const QString label = m == minutes ? QStringLiteral("0") : QStringLiteral("−%1").arg(minutes - m);
        p.drawText(QRect(x - 30, a.bottom() + 5, 60, fm.height()), Qt::AlignHCenter, label);
    }
    p.drawText(QRect(a.right() + 14, a.bottom() + 5, kRight - 14, fm.height()), Qt::AlignLeft,
               QStringLiteral("мин"));
    for (int i = 0; i <= kTicks; ++i) {
        const int y = a.bottom() - a.height() * i / kTicks;
        p.setPen(kReplyColour);
        p.drawLine(a.left() - 4, y, a.left(), y);
        p.drawText(QRect(0, y - fm.height() / 2, a.left() - 6, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, QString::number(reply_axis_ms_ * i / kTicks, 'g', 3));
        p.setPen(kShareColour);
        p.drawLine(a.right(), y, a.right() + 4, y);
        p.drawText(QRect(a.right() + 6, y - fm.height() / 2, kRight - 6, fm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, QString::number(100 * i / kTicks));
    }
    p.setPen(kReplyColour);
    p.drawText(QRect(0, 2, width() / 2, fm.height()), Qt::AlignLeft, QStringLiteral("время ответа, мс"));
    p.setPen(kShareColour);
    p.drawText(QRect(width() / 2, 2, width() / 2, fm.height()), Qt::AlignRight,
               QStringLiteral("хорошие ответы, %"));

    // The two series; a second without a value breaks the line, a lone value is a dot.
    p.setRenderHint(QPainter::Antialiasing);
    // A full share lies one pixel above the area's top row, and the last point one pixel right of
    // its last column, since QRect's edges are inclusive; the wider clip keeps both visible.
    p.setClipRect(a.adjusted(0, -1, 1, 1));
    auto draw_series = [&](const QColor& colour, auto value, auto at) {
        QPainterPath path;
        bool open = false;
        for (int i = 0; i < static_cast<int>(points_.size()); ++i) {
            const double v = value(points_[static_cast<std::size_t>(i)]);
            if (v < 0) {
                open = false;
                continue;
            }
            const QPointF pt = at(i, v);
            if (open)
                path.lineTo(pt);
            else
                path.moveTo(pt);
            // The small circle makes a value with no neighbours visible. It is a subpath of its
            // own, so the pen has to return to the point before the next line starts.
            path.addEllipse(pt, 0.75, 0.75);
            path.moveTo(pt);
            open = true;
        }
        p.setPen(QPen(colour, 1.5));
        p.drawPath(path);
    };
    // Drawn first, so the reply curve lies on top where the two cross.
    draw_series(
        kShareColour, [](const HealthPoint& h) { return h.good_share; },
        [this](int i, double v) { return share_at(i, v); });
    draw_series(
        kReplyColour, [](const HealthPoint& h) { return h.reply_ms; },
        [this](int i, double v) { return reply_at(i, v); });
}

} // namespace zenir

#include "window_placement.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace zenir {

namespace {

// Start of a span of `length` that begins at `start`, shifted the least into [low, high).
int into_span(int start, int length, int low, int high) {
    return std::max(low, std::min(start, high - length));
}

bool covers_any(const QRect& place, const std::vector<QRect>& frames) {
    return std::any_of(frames.begin(), frames.end(), [&](const QRect& f) { return f.intersects(place); });
}

bool free_place(const QRect& place, const std::vector<QRect>& taken, const QRect& area) {
    return area.contains(place) && !covers_any(place, taken);
}

// The places that can be free for a panel of `size`: corners against the area's edges and the frames' edges.
std::vector<QPoint> candidate_places(QSize size, const std::vector<QRect>& taken, const QRect& area) {
    std::vector<int> xs{area.left(), area.left() + area.width() - size.width()};
    std::vector<int> ys{area.top(), area.top() + area.height() - size.height()};
    for (const QRect& r : taken) {
        xs.insert(xs.end(), {r.left() + r.width(), r.left() - size.width(), r.left()});
        ys.insert(ys.end(), {r.top(), r.top() + r.height(), r.top() - size.height()});
    }
    std::vector<QPoint> places;
    for (int y : ys)
        for (int x : xs)
            places.emplace_back(x, y);
    return places;
}

// Order of free places around the main panel `main`: its own row first, then the rows nearest to it; within
// a row the nearest to it, right before left, below before above.
auto row_order(const QRect& main, QSize size) {
    return [main, size](const QPoint& a, const QPoint& b) {
        const auto key = [&](const QPoint& p) {
            const int gap = p.x() >= main.left() ? std::max(0, p.x() - (main.left() + main.width()))
                                                 : std::max(0, main.left() - (p.x() + size.width()));
            return std::make_tuple(std::abs(p.y() - main.top()), gap, p.x() < main.left(), p.y() < main.top(),
                                   p.x());
        };
        return key(a) < key(b);
    };
}

// The top bands of the frames, which a cascaded panel leaves uncovered.
std::vector<QRect> caption_bands(const std::vector<QRect>& frames) {
    std::vector<QRect> bands;
    for (const QRect& f : frames)
        bands.emplace_back(f.left(), f.top(), f.width(), std::min(kCaptionBand, f.height()));
    return bands;
}

QPoint cascade_position(QSize size, const std::vector<QRect>& taken, const QRect& area,
                        const std::vector<QRect>& kept_clear) {
    std::vector<QRect> bands = caption_bands(taken);
    bands.insert(bands.end(), kept_clear.begin(), kept_clear.end());
    // Cascades side by side: each starts a step further right on the area's top edge and goes down and right.
    const int steps_down = (area.height() - size.height()) / kCascadeStep.y() + 1;
    const int lanes = (area.width() - size.width()) / kCascadeStep.x() + 1;
    for (int lane = 0; lane < lanes; ++lane) {
        for (int step = 0; step < steps_down && lane + step < lanes; ++step) {
            const QPoint at = area.topLeft() + QPoint(kCascadeStep.x() * lane, 0) + kCascadeStep * step;
            if (!covers_any(QRect(at, size), bands)) return at;
        }
    }
    // No place leaves every caption in sight: a step down and right of the last panel, on the area.
    const QRect& last = taken.empty() ? kept_clear.back() : taken.back();
    return on_screen_position(QRect(last.topLeft() + kCascadeStep, size), area);
}

// Panels of `sizes` in lines: along `along` (rows: x), a new line once `room` is used; nullopt when the lines
// run past `depth_room`. Positions relative to (0, 0); `extent` gets the block's size.
std::optional<std::vector<QPoint>> lines_of(const std::vector<QSize>& sizes, bool rows, QSize room,
                                            QSize& extent) {
    const auto along = [rows](QSize s) { return rows ? s.width() : s.height(); };
    const auto across = [rows](QSize s) { return rows ? s.height() : s.width(); };
    const auto point = [rows](int a, int c) { return rows ? QPoint(a, c) : QPoint(c, a); };
    std::vector<QPoint> at;
    int a = 0, c = 0, line_depth = 0, widest = 0;
    for (const QSize& s : sizes) {
        if (a > 0 && a + along(s) > along(room)) {
            c += line_depth;
            a = 0;
            line_depth = 0;
        }
        if (a + along(s) > along(room) || c + across(s) > across(room)) return std::nullopt;
        at.push_back(point(a, c));
        a += along(s);
        widest = std::max(widest, a);
        line_depth = std::max(line_depth, across(s));
    }
    extent = rows ? QSize(widest, c + line_depth) : QSize(c + line_depth, widest);
    return at;
}

} // namespace

QPoint on_screen_position(const QRect& frame, const QRect& area) {
    return {into_span(frame.left(), frame.width(), area.left(), area.left() + area.width()),
            into_span(frame.top(), frame.height(), area.top(), area.top() + area.height())};
}

QPoint beside_position(QSize size, const std::vector<QRect>& taken, const QRect& area,
                       const std::vector<QRect>& kept_clear) {
    if (taken.empty() && kept_clear.empty())
        return on_screen_position(QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size),
                                  area);
    std::vector<QRect> all = taken;
    all.insert(all.end(), kept_clear.begin(), kept_clear.end());
    std::vector<QPoint> places = candidate_places(size, all, area);
    std::sort(places.begin(), places.end(), row_order(all.front(), size));
    for (const QPoint& at : places)
        if (free_place(QRect(at, size), all, area)) return at;
    return cascade_position(size, taken, area, kept_clear);
}

std::optional<QPoint> apart_position(const QRect& frame, const std::vector<QRect>& others, const QRect& area,
                                     const std::vector<QRect>& kept_clear) {
    if (!covers_any(frame, others) && !covers_any(frame, kept_clear)) return std::nullopt;
    return beside_position(frame.size(), others, area, kept_clear);
}

std::optional<std::vector<QPoint>> tiled_positions(const std::vector<QSize>& sizes, const QRect& area) {
    for (const bool rows : {true, false}) {
        QSize extent;
        auto at = lines_of(sizes, rows, area.size(), extent);
        if (!at) continue;
        const QPoint corner = area.topLeft() + QPoint((area.width() - extent.width()) / 2,
                                                      (area.height() - extent.height()) / 2);
        for (QPoint& p : *at)
            p += corner;
        return at;
    }
    return std::nullopt;
}

PanelAndBar bar_below(const QRect& panel, QSize bar, const QRect& area) {
    const QRect both(panel.topLeft(),
                     QSize(std::max(panel.width(), bar.width()), panel.height() + bar.height()));
    const QPoint at = on_screen_position(both, area);
    const QPoint bar_at = on_screen_position(QRect(at + QPoint(0, panel.height()), bar), area);
    return {on_screen_position(QRect(at, panel.size()), area), bar_at};
}

QPoint restored_position(const QRect& remembered, const std::vector<QRect>& areas, const QRect& fallback) {
    const QRect* best = nullptr;
    long best_overlap = 0;
    for (const QRect& a : areas) {
        if (a.contains(remembered.center())) return on_screen_position(remembered, a);
        const QRect common = a.intersected(remembered);
        const long overlap = static_cast<long>(common.width()) * common.height();
        if (overlap > best_overlap) {
            best_overlap = overlap;
            best = &a;
        }
    }
    return on_screen_position(remembered, best != nullptr ? *best : fallback);
}

} // namespace zenir

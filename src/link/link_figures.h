#pragma once
// The link monitor's figures, one row each: the name of its value cells, its caption and how its text is
// made from one column's figures (the whole line's, one device's or the other addresses'). The monitor's
// window shows the rows in this order.
//
// Adding a figure: a row in link_figures.cpp (and the number it needs in LinkStats).

#include "link_stats.h"

#include <QString>
#include <span>

namespace zenir {

// What one column shows: the line's figures or one device's.
struct LinkFigures {
    const LinkCounters& counters;
    double good_share;
    ReplyTimeSummary reply_times;
    double cycle_rate;
    double refresh_rate;
};

struct LinkFigure {
    const char* name;    // the value cells' object names start with it
    const char* caption; // the row's caption (UTF-8)
    QString (*text)(const LinkFigures& figures);
};

// Every figure, in the order of the rows.
std::span<const LinkFigure> link_figures();

// The figures of the whole line, of one address kept apart, and of the other addresses (which have neither
// reply times nor rates of their own).
LinkFigures line_figures(const LinkStats& stats, LinkStats::Micros now);
LinkFigures device_figures(const LinkStats& stats, LinkStats::Micros now, std::uint8_t address);
LinkFigures other_figures(const LinkStats& stats);

} // namespace zenir

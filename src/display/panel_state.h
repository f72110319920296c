#pragma once
// Everything one panel shows, as a plain value: the model (and with it the layout and keypad), the display's
// picture, the clocks, the caption, the status line, the lost-link frame and the slave line. A live device
// and a replayed session make it alike; a window, an export or a browser page each only show it. Copies are
// cheap (the picture and the texts share their data) and so is a comparison (the picture compares by the
// cache key Qt gives each distinct image).

#include <QImage>
#include <QString>
#include <cstdint>

namespace zenir {

struct PanelState {
    std::uint8_t address = 0; // the controller's address on the line (ID=N)
    bool identified = false;  // a device of a served model has been identified
    std::uint8_t model = 0;   // its model, 0 before the identification
    // A count that grows with each identification of a served model: the layout is put up afresh and the
    // display starts afresh each time, also for the model shown already.
    std::uint32_t identifications = 0;
    QImage display;          // the display's picture as drawn last (null before the first drawing)
    bool lost_frame = false; // the lost-link frame over the display
    QString caption;         // the window's caption
    QString slave_line;      // lblSlaveInfo
    bool slave_line_visible = false;
    QString device_date, device_time; // the controller's clock (model 10), as drawn last
    QString pc_date, pc_time;         // the PC clock beside it
    // The status line: the text told last and a count that grows each time a text is told (a view shows it
    // afresh for its time), and a text that stands there while it is set ("Нет ответа от ID=N").
    QString status_text;
    std::uint32_t status_told = 0;
    QString standing_status;
    std::int64_t wall_ms = 0; // replay: the log's time of the record applied last

    friend bool operator==(const PanelState& a, const PanelState& b) {
        return a.address == b.address && a.identified == b.identified && a.model == b.model &&
               a.identifications == b.identifications && a.display.cacheKey() == b.display.cacheKey() &&
               a.lost_frame == b.lost_frame && a.caption == b.caption && a.slave_line == b.slave_line &&
               a.slave_line_visible == b.slave_line_visible && a.device_date == b.device_date &&
               a.device_time == b.device_time && a.pc_date == b.pc_date && a.pc_time == b.pc_time &&
               a.status_text == b.status_text && a.status_told == b.status_told &&
               a.standing_status == b.standing_status && a.wall_ms == b.wall_ms;
    }
};

} // namespace zenir

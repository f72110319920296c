/*
 * Compares each incoming panel state with the one stored from the previous call and passes the
 * differences to the window. The constructor reads the window's own clock texts, so they can be
 * put back when a state carries no device date. Within one call the layout goes first, because an
 * empty display is sized from the layout just chosen.
 */
#include "panel_binder.h"

#include "display_geometry.h"
#include "main_window.h"

#include <QLabel>

namespace zenir {

namespace {

// A label that is not found gives an empty text.
QString label_text(const TForm1& form, const char* name) {
    const auto* label = form.findChild<QLabel*>(QLatin1String(name));
    return label != nullptr ? label->text() : QString();
}

} // namespace

PanelBinder::PanelBinder(TForm1& form)
    : form_(form), no_date_(label_text(form, "lblZEV_Date")), no_time_(label_text(form, "lblZEV_Time")) {}

void PanelBinder::show(const PanelState& state) {
    const PanelState& was = shown_;
    const bool first = std::exchange(first_, false);
    // A higher identification count applies the layout again even for the same model: 3 to 4 does,
    // while stepping back from 3 to 2 with the model unchanged does not.
    if (state.identified &&
        (state.model != layout_ || state.identifications > was.identifications || first)) {
        layout_ = state.model;
        form_.apply_layout(layout_);
    }
    if (state.display.cacheKey() != was.display.cacheKey()) {
        if (!state.display.isNull()) {
            form_.set_display_picture(state.display);
        } else if (layout_ != 0) {
            // Before the device's identification (a replay stepped back to its start): the layout stays and
            // the display is empty, as right after an identification.
            QImage blank(canvas_size(layout_), QImage::Format_RGB32);
            blank.fill(display_rgb(kBackgroundColor));
            form_.set_display_picture(blank);
        }
    }
    if (first || state.lost_frame != was.lost_frame) form_.set_lost_frame_visible(state.lost_frame);
    // Exactly the caption: tools find the window by it.
    if (state.caption != was.caption && !(first && state.caption.isEmpty()))
        form_.setWindowTitle(state.caption);
    if (state.slave_line != was.slave_line || state.slave_line_visible != was.slave_line_visible)
        form_.set_slave_line(state.slave_line, state.slave_line_visible);
    if (state.pc_date != was.pc_date || state.pc_time != was.pc_time)
        form_.set_pc_clock(state.pc_date, state.pc_time);
    if (state.device_date != was.device_date || state.device_time != was.device_time) {
        if (state.device_date.isEmpty())
            form_.set_device_clock(no_date_, no_time_);
        else
            form_.set_device_clock(state.device_date, state.device_time);
    }
    if (state.status_told != was.status_told) form_.show_status_line(state.status_text);
    if (state.standing_status != was.standing_status) form_.set_standing_status(state.standing_status);
    // This has to come last: was refers to shown_ itself, so an earlier assignment would make
    // every later comparison find no difference.
    shown_ = state;
}

} // namespace zenir

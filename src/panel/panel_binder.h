#pragma once
// Puts a PanelState on a panel window: the layout switches when the model changes or a device is identified
// afresh, the display's picture, the lost-link frame, the caption, the slave line, both clocks, a status text
// shown afresh each time one is told, and the text that stands on the status line. Only what differs from
// the state shown before is put on the window, so that a state may be shown after every change.

#include "panel_state.h"

#include <QString>
#include <cstdint>

namespace zenir {

class TForm1;

class PanelBinder {
public:
    // The panel's clock texts as the window starts with them are what the device clock shows before any
    // clock reply.
    explicit PanelBinder(TForm1& form);

    void show(const PanelState& state);
    // The state shown last.
    const PanelState& shown() const { return shown_; }

private:
    TForm1& form_;
    PanelState shown_;
    bool first_ = true;         // nothing shown yet: the window shows what it was made with
    std::uint8_t layout_ = 0;   // the model whose layout is shown
    QString no_date_, no_time_; // the device clock's texts before any clock read
};

} // namespace zenir

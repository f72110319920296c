/*
 * Ties one form to one device: the constructor shows the device's current state, follows its
 * change signal, and gives the form callbacks that act on the device or ask the line.
 */
#include "panel_controller.h"

#include "line_session.h"
#include "main_window.h"

namespace zenir {

PanelController::PanelController(TForm1& form, DeviceSession& device, LineSession& line)
    : QObject(&form), form_(form), device_(device), binder_(form) {
    DeviceSession* d = &device;
    // Shown once here because the signal brings only later changes.
    binder_.show(device.panel_state());
    connect(d, &DeviceSession::panel_state_changed, this, [this](const PanelState& s) { binder_.show(s); });

    form.keys().follow(device.state());
    form.on_toggle_view = [d] { d->renderer().toggle_view(); };
    form.on_unit_selected = [d](const QString& text) {
        d->tell_slave_line(text, d->panel_state().slave_line_visible);
    };
    form.on_address_taken = [&line, d](std::uint8_t address) { return line.address_in_use(address, d); };
}

} // namespace zenir

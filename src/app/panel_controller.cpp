#include "panel_controller.h"

#include "line_session.h"
#include "main_window.h"

namespace zenir {

PanelController::PanelController(TForm1& form, DeviceSession& device, LineSession& line)
    : QObject(&form), form_(form), device_(device) {
    DeviceSession* d = &device;
    connect(d, &DeviceSession::identified, &form, &TForm1::apply_layout);
    connect(d, &DeviceSession::display_changed, &form, &TForm1::set_display_picture);
    connect(d, &DeviceSession::link_back, &form, [&form] { form.set_lost_frame_visible(false); });
    connect(d, &DeviceSession::link_lost, &form, [&form] { form.set_lost_frame_visible(true); });
    // Exactly the caption: tools find the window by it. Panels and instances are told apart by the address
    // in it and in the status line.
    connect(d, &DeviceSession::caption_changed, &form, &QWidget::setWindowTitle);
    connect(d, &DeviceSession::slave_line_changed, &form, &TForm1::set_slave_line);
    connect(d, &DeviceSession::status_text, &form, &TForm1::show_status_line);
    connect(d, &DeviceSession::no_answer, &form, &TForm1::set_standing_status);
    connect(d, &DeviceSession::device_clock, &form, &TForm1::set_device_clock);
    connect(&line, &LineSession::status_text, &form, &TForm1::show_status_line);
    connect(&line, &LineSession::pc_clock, &form, &TForm1::set_pc_clock);

    form.keys().follow(device.state());
    form.on_load_symbols = [d] { d->renderer().load_symbols(); };
    form.on_toggle_view = [d] { d->renderer().toggle_view(); };
    form.on_address_taken = [&line, d](std::uint8_t address) { return line.address_in_use(address, d); };
}

} // namespace zenir

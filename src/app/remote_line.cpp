/*
 * Feeds panel states to RemotePanels and gives it the panel list, either from the live line's
 * devices or from replay players. For the live line, RemoteLine follows each device's change
 * signal, rebuilds the whole list when a further panel opens or closes, and routes a key message
 * back to the form it names.
 */
#include "remote_line.h"

#include "main_controller.h"
#include "main_window.h"
#include "remote_keys.h"
#include "remote_panels.h"
#include "replay_player.h"

#include <QDateTime>

namespace zenir {

namespace {

// The number the page names a panel by: its device's, for as long as the panel is open.
int panel_number(const DeviceSession& device) {
    return static_cast<int>(device.id());
}

RemotePanels::Panel served(TForm1& form, DeviceSession& device) {
    // The device's model and address are read at each press, not when the list is made, so an
    // identification that comes later changes the keypad used.
    return {panel_number(device), device.is_main(),
            [form = &form, device = &device](const QJsonObject& message) {
                RemoteKeyVerdict verdict = press_remote_key(message, form->keys(), device->state().model);
                verdict.device = QStringLiteral("ID=%1").arg(device->address());
                return verdict;
            }};
}

} // namespace

// byte_size adds its enumerator value to five data bits. With value 3, no parity and one stop bit
// a byte takes 1 + 8 + 0 + 1 = 10 bits, so 9600 baud gives 960 bytes a second. Any stop setting
// but sb2 counts as one bit.
qint64 line_bytes_per_second(const LineSettings& line) {
    const int bits = 1 + 5 + static_cast<int>(line.byte_size) + (line.parity != Parity::paNone ? 1 : 0) +
                     (line.stop_bits == StopBits::sb2 ? 2 : 1);
    return baud_value(line.baud) / bits;
}

// Numbers are the indexes in `players`, and the unset press function makes RemotePanels::key
// refuse keys.
void serve_replay(RemotePanels& remote, const std::vector<ReplayPlayer*>& players) {
    std::vector<RemotePanels::Panel> panels;
    for (std::size_t i = 0; i < players.size(); ++i) {
        const int n = static_cast<int>(i);
        panels.push_back({n, i == 0, {}});
        QObject::connect(players[i], &ReplayPlayer::panel_state_changed, &remote,
                         [&remote, n](const PanelState& state) { remote.update(n, state); });
    }
    remote.set_panels(std::move(panels));
    for (std::size_t i = 0; i < players.size(); ++i)
        remote.update(static_cast<int>(i), players[i]->panel_state());
}

RemoteLine::RemoteLine(RemotePanels& remote, MainController& controller, TForm1& main_form)
    : QObject(&controller), remote_(remote), controller_(controller), main_form_(main_form) {
    remote_.on_audit_note = [this](const QString& line) {
        TrafficLog& log = controller_.link_monitor().log();
        log.event(QDateTime::currentMSecsSinceEpoch(), line);
        log.flush();
    };
    remote_.server().set_bytes_per_second(line_bytes_per_second(controller_.session().line_in_use()));
    DeviceSession& main = controller_.session().main_device();
    connect(&main, &DeviceSession::panel_state_changed, this,
            [this, n = panel_number(main)](const PanelState& state) { remote_.update(n, state); });
    remote_.update(panel_number(main), main.panel_state());
    for (PanelController* panel : controller_.further_panels().panels())
        follow(*panel);
    // The panels the operator opens later are served as they open.
    FurtherPanels& further = controller_.further_panels();
    // Wraps the handler set earlier and calls it first, so that it is not lost.
    further.on_opened = [this, opened = further.on_opened](PanelController& panel) {
        if (opened) opened(panel);
        follow(panel);
        list_panels();
    };
    list_panels();
}

void RemoteLine::follow(PanelController& panel) {
    DeviceSession& device = panel.device();
    const int n = panel_number(device);
    // The panel is the connection's context, so the updates stop when it is destroyed.
    connect(&device, &DeviceSession::panel_state_changed, &panel,
            [this, n](const PanelState& state) { remote_.update(n, state); });
    remote_.update(n, device.panel_state());
    // A closed panel goes with its window; the list is told once it has gone.
    connect(
        &panel, &QObject::destroyed, this, [this] { list_panels(); }, Qt::QueuedConnection);
}

void RemoteLine::list_panels() {
    std::vector<RemotePanels::Panel> panels{served(main_form_, controller_.session().main_device())};
    for (PanelController* panel : controller_.further_panels().panels())
        panels.push_back(served(panel->form(), panel->device()));
    remote_.set_panels(std::move(panels));
}

} // namespace zenir

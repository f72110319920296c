#include "settings_apply.h"

#include "config_file.h"
#include "line_tokens.h"
#include "network_ports.h"
#include "runtime_text.h"
#include "settings_dialog.h"
#include "status_text.h"

#include <QComboBox>
#include <QFileInfo>

namespace zenir {

namespace {

// The port and line settings in use: what a list without a selected entry keeps.
ConfigValues line_settings_in_use(const ComPort& port) {
    return config_values_of(port.line());
}

void load_defaults(SettingsTargets& t, const QString& path) {
    TForm4& d = t.dialog;
    const QStringList ports = d.port_entries();
    // The start values, with the splash time and the address the window shows and the first port.
    const ConfigValues shown = d.values(line_settings_in_use(t.port));
    ConfigValues values;
    values.splash = shown.splash;
    values.address = shown.address;
    values.port = ports.isEmpty() ? t.port.line().port : port_name_of(ports.first());
    write_config_file(path, values);
    d.show_values(values);

    t.state.dev_id = static_cast<std::uint8_t>(values.address);
    t.keys.next_dev_id = t.state.dev_id;
    LineSettings line = t.port.line();
    line.port = values.port;
    t.port.set_line(line);
    t.set_poll_interval(values.timeout);
    t.state.status_text = QStringLiteral("ID=") + QString::number(values.address) + QStringLiteral(", ") +
                          values.port + QStringLiteral(", BR=19200, PA=Четный, SB=1");
    t.boxes.notice(kNoConfigText, kNoConfigCaption);
    t.show_status_line();
}

void show_readable(SettingsTargets& t, const ConfigLines& lines) {
    const ReadSettings read =
        settings_from_lines(lines, t.dialog.port_entries(), line_settings_in_use(t.port));
    ConfigValues shown = read.values;
    if (!read.port_listed) shown.port.clear();
    t.dialog.show_values(shown);
}

} // namespace

QString config_path(const LinkState& state) {
    return state.exe_dir + kConfigFileName;
}

QString config_path(const SettingsTargets& t) {
    return t.config_file.isEmpty() ? config_path(t.state) : t.config_file;
}

void Load_settings(SettingsTargets& t) {
    const QString path = config_path(t);
    if (!QFileInfo::exists(path)) {
        load_defaults(t, path);
        return;
    }
    QString unread;
    const ConfigLines lines = read_config_file(path, &unread);
    // A network entry that the port list does not hold yet joins it.
    add_network_entry(t.dialog.port_list, lines.port);
    if (!unread.isEmpty()) {
        // Nothing is put into use; the window shows what could be read.
        show_readable(t, lines);
        throw EInOutError(unread);
    }
    const ReadSettings read =
        settings_from_lines(lines, t.dialog.port_entries(), line_settings_in_use(t.port));
    const ConfigValues& values = read.values;

    t.state.dev_id = read.address_byte;
    t.keys.next_dev_id = t.state.dev_id;
    t.dialog.show_values(values);
    t.port.set_line(line_settings_of(values));
    t.set_poll_interval(read.timeout_ms);

    // A USB adapter's port that is not plugged in stays named, unselected in the list, and is waited for.
    if (read.port_awaited) t.dialog.port_list->setEditText(values.port);
    t.state.status_text =
        compose_status_text(t.state.dev_id, values.port, read.speed, read.parity, read.stop_bits);
    if (!read.port_listed)
        t.boxes.notice(read.port_awaited ? kAwaitedPortText.arg(values.port) : kUnknownPortText,
                       kUnknownPortCaption);
    t.show_status_line();
}

void settings_apply_step(SettingsTargets& t) {
    t.timer1_stop();
    // A list without a selected entry keeps the setting in use, so the file always gets all seven lines.
    ConfigValues values = t.dialog.values(line_settings_in_use(t.port));
    // Only a port of the list is ever put into use or written.
    values.port = port_to_apply(t.dialog, t.port);
    if (values.port.isEmpty()) throw EInOutError(kNoPortText);
    t.set_poll_interval(kPollTimeoutMs.limited(values.timeout));
    t.port.close();
    try {
        write_config_file(config_path(t), values);
    } catch (const EInOutError& e) {
        // Reported, and the new settings take effect all the same: a failed save must not leave the port
        // closed under a display that looks alive.
        t.boxes.error(e.text());
    }

    t.state.dev_id = static_cast<std::uint8_t>(kDeviceAddress.limited(values.address));
    t.keys.next_dev_id = t.state.dev_id;
    t.state.status_text =
        compose_status_text(t.state.dev_id, values.port, values.speed, values.parity, values.stop_bits);

    t.port.open_with(line_settings_of(values));

    t.state.apply_settings = 0;
    t.keys.id_change = 0;
    t.state.need_ident = 1;
    t.state.filter_on = t.dialog.filter() ? 1 : 0;
    t.keys.drop_key();
    t.set_caption(window_caption(t.state));
}

} // namespace zenir

namespace zenir {

QString port_to_apply(const TForm4& dialog, const ComPort& port) {
    const QString name = dialog.port_list->currentIndex() >= 0 ? dialog.selected_port() : port.line().port;
    for (const QString& entry : dialog.port_entries())
        if (port_name_of(entry) == name) return name;
    return {};
}

void show_file_settings(SettingsTargets& t) {
    try {
        QString unread;
        show_readable(t, read_config_file(config_path(t), &unread));
    } catch (const EInOutError&) {
    }
}

} // namespace zenir

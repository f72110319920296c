#include "settings_apply.h"

#include "line_settings.h"
#include "line_tokens.h"
#include "runtime_text.h"
#include "status_text.h"

namespace zenir {

namespace {

// Puts the line settings of `values` into use: the port holds them and opens with them from now on.
void use_line(SettingsTargets& t, const ConfigValues& values) {
    t.in_use.config.line = values.line;
    t.port.set_line(values.line);
}

void load_defaults(SettingsTargets& t) {
    const QStringList ports = t.port_entries();
    // The start values, with the splash time and the address the window shows and the first port.
    ConfigValues values;
    values.splash = t.in_use.config.splash;
    values.address = t.in_use.config.address;
    values.line.port = ports.isEmpty() ? t.in_use.config.line.port : port_name_of(ports.first());
    t.store.write_config(values);
    t.in_use.config.splash = values.splash;
    t.in_use.config.address = values.address;
    t.in_use.config.timeout = values.timeout;
    use_line(t, values);
    t.edit(t.in_use);

    t.state.dev_id = static_cast<std::uint8_t>(values.address);
    t.keys.settle_address(t.state.dev_id);
    t.set_poll_interval(values.timeout);
    t.state.status_text = QStringLiteral("ID=") + QString::number(values.address) + QStringLiteral(", ") +
                          values.line.port + QStringLiteral(", BR=19200, PA=Четный, SB=1");
    t.boxes.notice(kNoConfigText, kNoConfigCaption);
    t.show_status_line();
}

void show_readable(SettingsTargets& t, const ConfigLines& lines) {
    const ReadSettings read = settings_from_lines(lines, t.port_entries(), t.in_use.config);
    Settings shown = t.in_use;
    shown.config = read.values;
    if (!read.port_listed) shown.config.line.port.clear();
    t.edit(shown);
}

} // namespace

void Load_settings(SettingsTargets& t) {
    t.in_use.recent_links = t.store.recent_links();
    if (!t.store.config_exists()) {
        load_defaults(t);
        return;
    }
    QString unread;
    const ConfigLines lines = t.store.read_lines(&unread);
    // A network entry that the port list does not hold yet joins it.
    t.add_port_entry(lines.port);
    if (!unread.isEmpty()) {
        // Nothing is put into use; the window shows what could be read.
        show_readable(t, lines);
        throw EInOutError(unread);
    }
    const ReadSettings read = settings_from_lines(lines, t.port_entries(), t.in_use.config);
    const ConfigValues& values = read.values;

    t.state.dev_id = read.address_byte;
    t.keys.settle_address(t.state.dev_id);
    t.in_use.config = values;
    use_line(t, values);
    // A USB adapter's port that is not plugged in stays named, unselected in the list, and is waited for.
    t.edit(t.in_use);
    t.set_poll_interval(read.timeout_ms);

    t.state.status_text =
        compose_status_text(t.state.dev_id, values.line.port, read.speed, read.parity, read.stop_bits);
    if (!read.port_listed)
        t.boxes.notice(read.port_awaited ? kAwaitedPortText.arg(values.line.port) : kUnknownPortText,
                       kUnknownPortCaption);
    t.show_status_line();
}

void settings_apply_step(SettingsTargets& t) {
    t.timer1_stop();
    ConfigValues values = t.wanted.config;
    // Only a port of the list is ever put into use or written.
    values.line.port = port_to_apply(values.line.port, t.port_entries());
    if (values.line.port.isEmpty()) throw EInOutError(kNoPortText);
    t.set_poll_interval(kPollTimeoutMs.limited(values.timeout));
    t.port.close();
    try {
        t.store.write_config(values);
    } catch (const EInOutError& e) {
        // Reported, and the new settings take effect all the same: a failed save must not leave the port
        // closed under a display that looks alive.
        t.boxes.error(e.text());
    }

    t.state.dev_id = static_cast<std::uint8_t>(kDeviceAddress.limited(values.address));
    t.in_use.config = values;
    use_line(t, values);
    const LineSettings& line = values.line;
    t.state.status_text =
        compose_status_text(t.state.dev_id, line.port, line.baud, line.parity, line.stop_bits);

    t.port.open_with(line);

    t.state.apply_settings = false;
    // The address applied replaces one chosen with PageUp or PageDown and not yet taken over.
    t.keys.settle_address(t.state.dev_id);
    t.state.need_ident = true;
    t.state.filter_on = t.wanted.filter;
    t.in_use.filter = t.wanted.filter;
    t.keys.drop_key();
    t.set_caption(window_caption(t.state));
}

QString port_to_apply(const QString& port, const QStringList& entries) {
    for (const QString& entry : entries)
        if (port_name_of(entry) == port) return port;
    return {};
}

void show_file_settings(SettingsTargets& t) {
    try {
        QString unread;
        show_readable(t, t.store.read_lines(&unread));
    } catch (const EInOutError&) {
    }
}

} // namespace zenir

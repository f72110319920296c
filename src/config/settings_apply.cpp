#include "settings_apply.h"

#include "config_file.h"
#include "line_tokens.h"
#include "runtime_text.h"
#include "settings_dialog.h"
#include "status_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <algorithm>
#include <optional>

namespace zenir {

namespace {

// Port entry as the serial component takes it: upper case, codes 0 to 32 removed at both ends.
QString port_name_of(const QString& entry) {
    return trim_controls(entry.toUpper());
}

int find_port(const QComboBox* ports, const QString& name) {
    for (int i = 0; i < ports->count(); ++i)
        if (ports->itemText(i).compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void load_defaults(SettingsTargets& t, const QString& path) {
    TForm4& d = t.dialog;
    d.ComboBox1->setCurrentIndex(d.ComboBox1->count() > 0 ? 0 : -1);
    const QString port = d.ComboBox1->count() > 0 ? port_name_of(d.ComboBox1->itemText(0)) : t.port.Port;

    ConfigValues values;
    values.splash = d.SpinEdit2->value();
    values.address = d.SpinEdit3->value();
    values.port = port;
    write_config_file(path, values);

    t.state.dev_id = static_cast<std::uint8_t>(values.address);
    t.state.next_dev_id = t.state.dev_id;
    t.port.Port = port;
    t.set_poll_interval(values.timeout);
    t.state.status_text = QStringLiteral("ID=") + QString::number(values.address) + QStringLiteral(", ") +
                          port + QStringLiteral(", BR=19200, PA=Четный, SB=1");
    t.boxes.notice(kNoConfigText, kNoConfigCaption);
    t.show_status_line();
}

template <class E> void select(QComboBox* box, E value) {
    box->setCurrentIndex(static_cast<int>(value));
}

} // namespace

QString config_path(const PollState& state) {
    return state.exe_dir + kConfigFileName;
}

void Load_settings(SettingsTargets& t) {
    const QString path = config_path(t.state);
    if (!QFileInfo::exists(path)) {
        load_defaults(t, path);
        return;
    }
    const ConfigLines lines = read_config_file(path);
    TForm4& d = t.dialog;

    // Address: one byte in the Poll state; the field limits the number as read.
    t.state.dev_id = static_cast<std::uint8_t>(lines.address);
    t.state.next_dev_id = t.state.dev_id;
    d.SpinEdit3->setValue(lines.address);

    // Port: a whole entry of the list, letter case ignored; otherwise the first entry.
    const int found = find_port(d.ComboBox1, upper_ascii(lines.port));
    d.ComboBox1->setCurrentIndex(found >= 0 ? found : (d.ComboBox1->count() > 0 ? 0 : -1));
    if (d.ComboBox1->currentIndex() >= 0) t.port.Port = d.selected_port();

    // Line settings: a token that matches nothing leaves the setting and its list as they are.
    const auto speed = speed_from_token(trim_controls(lines.speed));
    if (speed) {
        t.port.baud = *speed;
        select(d.ComboBox2, *speed);
    }
    const auto parity = parity_from_token(trim_controls(lines.parity));
    if (parity) {
        t.port.parity = *parity;
        select(d.ComboBox3, *parity);
    }
    const auto stop = stop_bits_from_token(trim_controls(lines.stop_bits));
    if (stop) {
        t.port.stop_bits = *stop;
        select(d.ComboBox4, *stop);
    }

    // Time-out: the field shows the value limited to its range, and the poll timer gets the same limited
    // value, so that 0 (a missing line) or an outlandish value cannot stop the cycle.
    d.SpinEdit1->setValue(static_cast<std::uint16_t>(lines.timeout));
    t.set_poll_interval(d.SpinEdit1->value());

    d.SpinEdit2->setValue(static_cast<std::uint8_t>(lines.splash));

    t.state.status_text = compose_status_text(t.state.dev_id, t.port.Port, speed, parity, stop);
    if (found < 0) t.boxes.notice(kUnknownPortText, kUnknownPortCaption);
    t.show_status_line();
}

void settings_apply_step(SettingsTargets& t) {
    TForm4& d = t.dialog;
    t.timer1_stop();
    t.set_poll_interval(std::clamp(d.SpinEdit1->value(), kMinPollTimeout, kMaxPollTimeout));
    t.port.close();

    // A list without a selected entry keeps the setting in use, so the file always gets all seven lines.
    ConfigValues values;
    values.splash = d.SpinEdit2->value();
    values.address = d.SpinEdit3->value();
    values.timeout = d.SpinEdit1->value();
    values.port = d.ComboBox1->currentIndex() >= 0 ? d.selected_port() : t.port.Port;
    values.speed = speed_at(d.ComboBox2->currentIndex()).value_or(t.port.baud);
    values.parity = parity_at(d.ComboBox3->currentIndex()).value_or(t.port.parity);
    values.stop_bits = stop_bits_at(d.ComboBox4->currentIndex()).value_or(t.port.stop_bits);
    write_config_file(config_path(t.state), values);

    t.state.dev_id = static_cast<std::uint8_t>(values.address);
    t.state.next_dev_id = t.state.dev_id;
    t.port.Port = values.port;
    t.port.baud = values.speed;
    t.port.parity = values.parity;
    t.port.stop_bits = values.stop_bits;
    t.state.status_text =
        compose_status_text(t.state.dev_id, values.port, values.speed, values.parity, values.stop_bits);

    t.port.open();

    t.state.apply_settings = 0;
    t.state.id_change = 0;
    t.state.need_ident = 1;
    t.state.filter_on = d.CheckBox1->isChecked() ? 1 : 0;
    t.state.key_pending = 0;
    t.state.key_sent = 0;
    t.set_caption(window_caption(t.state));
}

} // namespace zenir

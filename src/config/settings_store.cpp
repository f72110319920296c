#include "settings_store.h"

#include "network_ports.h"

#include <QFileInfo>
#include <QSettings>

namespace zenir {

namespace {

const QString kScaleKey = QStringLiteral("panel/scale");

QSettings user_file() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("zenir-screen"),
                     QStringLiteral("zenir-screen"));
}

// The group of a panel's place: one for each device address.
QString panel_group(std::uint8_t address) {
    return QStringLiteral("panel-%1").arg(address);
}

} // namespace

QString SettingsStore::dir() const {
    return QFileInfo(config_file_).absolutePath() + QLatin1Char('/');
}

bool SettingsStore::config_exists() const {
    return QFileInfo::exists(config_file_);
}

ConfigLines SettingsStore::read_lines(QString* unread) const {
    ConfigLines lines = read_config_file(config_file_, unread);
    if (stand_in_address_) lines.address = *stand_in_address_;
    return lines;
}

Settings SettingsStore::read(const QStringList& ports, const Settings& in_use) const {
    Settings s = in_use;
    s.config = settings_from_lines(read_lines(), ports, in_use.config).values;
    s.recent_links = recent_links();
    s.scale = scale();
    return s;
}

void SettingsStore::write_config(const ConfigValues& values) {
    stand_in_address_.reset();
    write_config_file(config_file_, values);
}

QStringList SettingsStore::network_entry_of_config() const {
    return zenir::network_entry_of_config(config_file_);
}

QStringList SettingsStore::recent_links() const {
    return read_recent_network_entries(dir());
}

QString SettingsStore::remember_link(const QString& entry) const {
    return remember_network_port(dir(), entry);
}

int SettingsStore::scale() const {
    return user_file().value(kScaleKey, 0).toInt();
}

void SettingsStore::remember_scale(int percent) const {
    QSettings file = user_file();
    file.setValue(kScaleKey, percent);
}

std::optional<SettingsStore::PanelPlace> SettingsStore::panel_place(std::uint8_t address) const {
    QSettings file = user_file();
    file.beginGroup(panel_group(address));
    bool x_ok = false, y_ok = false;
    const int x = file.value(QStringLiteral("x")).toInt(&x_ok);
    const int y = file.value(QStringLiteral("y")).toInt(&y_ok);
    if (!x_ok || !y_ok) return std::nullopt;
    return PanelPlace{{x, y}, file.value(QStringLiteral("scale"), 0).toInt()};
}

void SettingsStore::remember_panel_place(std::uint8_t address, const PanelPlace& place) const {
    QSettings file = user_file();
    file.beginGroup(panel_group(address));
    file.setValue(QStringLiteral("x"), place.at.x());
    file.setValue(QStringLiteral("y"), place.at.y());
    file.setValue(QStringLiteral("scale"), place.scale);
}

} // namespace zenir

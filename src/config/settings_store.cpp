#include "settings_store.h"

#include "network_ports.h"
#include "user_options.h"

#include <QFileInfo>

namespace zenir {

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
    // The qualifier is needed: the bare name would find this member, which takes no argument.
    return zenir::network_entry_of_config(config_file_);
}

QStringList SettingsStore::recent_links() const {
    return read_recent_network_entries(dir());
}

QString SettingsStore::remember_link(const QString& entry) const {
    return remember_network_port(dir(), entry);
}

int SettingsStore::scale() const {
    return UserFile().value(user_option::kScale).toInt();
}

void SettingsStore::remember_scale(int percent) const {
    UserFile().set(user_option::kScale, percent);
}

std::optional<SettingsStore::PanelPlace> SettingsStore::panel_place(std::uint8_t address) const {
    const UserFile file;
    bool x_ok = false, y_ok = false;
    const int x = file.value(user_option::kPanelX.at(address)).toInt(&x_ok);
    const int y = file.value(user_option::kPanelY.at(address)).toInt(&y_ok);
    // The flags tell a stored 0, a valid coordinate, from a value that is no number.
    if (!x_ok || !y_ok) return std::nullopt;
    return PanelPlace{{x, y}, file.value(user_option::kPanelScale.at(address)).toInt()};
}

void SettingsStore::remember_panel_place(std::uint8_t address, const PanelPlace& place) const {
    UserFile file;
    file.set(user_option::kPanelX.at(address), place.at.x());
    file.set(user_option::kPanelY.at(address), place.at.y());
    file.set(user_option::kPanelScale.at(address), place.scale);
}

} // namespace zenir

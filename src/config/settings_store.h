#pragma once
// The files that hold the settings: "config" (the seven lines, rewritten whole), "links" beside it (the
// recent network entries), "devices" beside it (the further panels' addresses) and, through the user's own
// file (user_options.h), the panel's scale and the places and scales the operator gave the panels of each
// address. One store serves the program; where "config" lives is chosen at start (see config_location.h).

#include "config_file.h"
#include "devices_file.h"
#include "settings.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace zenir {

class SettingsStore {
public:
    explicit SettingsStore(QString config_file = {}) : config_file_(std::move(config_file)) {}

    const QString& config_file() const { return config_file_; }
    void set_config_file(const QString& path) { config_file_ = path; }
    // The folder of "config", ending with a separator: "links" lives there.
    QString dir() const;

    // --- "config"
    bool config_exists() const;
    // The seven lines as read (see read_config_file), line 2 replaced by the stand-in address when one is
    // set. Throws EInOutError.
    ConfigLines read_lines(QString* unread = nullptr) const;
    // A main panel's address for this run (--devices) that stands in for line 2 until settings are written.
    void stand_in_address(std::uint8_t address) { stand_in_address_ = address; }
    // The settings the files hold, read against the port list as the settings window lists it: "config"
    // (a line that matches nothing keeps the setting of `in_use`), the recent links and the scale; "Фильтр"
    // as in `in_use`. Throws EInOutError when "config" cannot be read.
    Settings read(const QStringList& ports, const Settings& in_use = {}) const;
    // Rewrites "config" whole with its seven lines; a stand-in address is given up. Throws EInOutError.
    void write_config(const ConfigValues& values);
    // The network entry that "config" names, as a list of one; none when it names none or cannot be read.
    QStringList network_entry_of_config() const;

    // --- "links"
    QStringList recent_links() const;
    // Adds a network entry to the recent ones (other entries are not kept); returns the message to show when
    // the file may not be written through, otherwise empty.
    QString remember_link(const QString& entry) const;

    // --- "devices"
    DevicesFile devices_file() const { return DevicesFile(dir() + kDevicesFileName); }

    // --- the user's own file
    int scale() const; // 0: none chosen yet
    void remember_scale(int percent) const;
    // Where the operator put the panel of a device address and its scale, for the next start.
    struct PanelPlace {
        QPoint at;
        int scale = 0; // 0: none chosen
    };
    std::optional<PanelPlace> panel_place(std::uint8_t address) const;
    void remember_panel_place(std::uint8_t address, const PanelPlace& place) const;

private:
    QString config_file_;
    std::optional<std::uint8_t> stand_in_address_;
};

} // namespace zenir

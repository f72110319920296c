#pragma once
// Everything the program keeps as settings, as one value: the seven lines of "config", the "Фильтр" option
// (kept for the session only: on at every start), the panel's scale (per user) and the recent network
// entries (the file "links" beside "config"). Windows edit copies of it and hand values back; the
// settings store reads and writes its files.
//
// A new setting is a field here (or in ConfigValues when it belongs in "config", whose seven lines stay as
// they are), read and written in SettingsStore, shown and taken back in TForm4::edit and TForm4::shown.

#include "settings_values.h"

#include <QStringList>

namespace zenir {

struct Settings {
    ConfigValues config;      // the seven lines of "config"
    bool filter = true;       // "Фильтр": the supervision tolerates a few bad replies; never stored
    int scale = 0;            // the panel's scale in percent as the user chose it; 0: none chosen yet
    QStringList recent_links; // the network entries used last, newest first
};

} // namespace zenir

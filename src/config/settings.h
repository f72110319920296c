#pragma once
// Everything the program keeps as settings, as one value: the seven lines of "config", the "Фильтр" option
// (kept for the session only: on at every start), the panel's scale (per user) and the recent network
// entries (the file "links" beside "config"). Windows edit copies of it and hand values back; the
// settings store reads and writes its files.
//
// "config" keeps its seven lines as they are: a new setting of the settings window is a field here, read and
// written in SettingsStore, and shown and taken back in TForm4::edit and TForm4::shown. An option the program
// only remembers for the user (a window's place, a scale) is one declaration in user_options.h instead.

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

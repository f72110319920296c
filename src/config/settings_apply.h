#pragma once
// The main window's configuration methods: Load_settings at start-up and the settings-apply step of the poll
// cycle's start. Both work on the targets below, so they run with or without the real window.

#include "com_port.h"
#include "key_queue.h"
#include "link_state.h"
#include "message_box.h"
#include "settings_store.h"

#include <QString>
#include <functional>

namespace zenir {

inline const QString kNoConfigText =
    QStringLiteral("Не найден файл конфигурации! Установлены настройки по умолчанию.");
inline const QString kNoConfigCaption = QStringLiteral("Внимание!");
inline const QString kUnknownPortText =
    QStringLiteral("В файле настроек указан не существующий COM-порт. Выбран первый в списке COM-порт");
inline const QString kUnknownPortCaption = QStringLiteral("Внимание");
// Instead of kUnknownPortText when the missing port is a USB adapter's, which is waited for.
inline const QString kAwaitedPortText = QStringLiteral(
    "В файле настроек указан COM-порт %1, которого сейчас нет. Программа ждёт его подключения");

// What the configuration methods read and set.
struct SettingsTargets {
    LinkState& state; // dev_id, status_text, flags, caption_base
    KeyQueue& keys;   // the address to poll next, the queued key
    ComPort& port;    // BComPort1: its line settings; open and close
    MessageBoxes& boxes;
    SettingsStore& store;
    std::function<void(int)> set_poll_interval; // Timer1's interval in ms
    std::function<void()> timer1_stop;
    std::function<void()> show_status_line; // restart Timer4, put status_text into lblInfo, show it
    std::function<void(const QString&)> set_caption;
    // The settings window: the entries of its port list, a network entry that joins it, and the copy it
    // edits.
    std::function<QStringList()> port_entries;
    std::function<void(const QString&)> add_port_entry;
    std::function<void(const Settings&)> edit;
    Settings in_use = {}; // the settings in use
    Settings wanted = {}; // handed back by the settings window; the next settings-apply step takes them
};

inline const QString kNoPortText = QStringLiteral("Не выбран COM-порт. Выберите порт в списке.");
inline const QString kNoPortCaption = QStringLiteral("Внимание");

// Reads "config" (or writes the defaults when it is missing) and puts it into use: dev_id and next_dev_id,
// the line settings in use, Timer1's interval, the settings window's copy, status_text; shows the port or
// missing-file notice and the status line. The window's port list must be filled before. Throws
// EInOutError; nothing read is applied then.
void Load_settings(SettingsTargets& t);

// Steps 1 to 7 of the settings-apply step, with the settings `wanted`: stop Timer1 and give it their
// time-out, close the port, rewrite "config", set dev_id, the line settings in use and status_text, open the
// port with them, clear apply_settings and id_change (next_dev_id := dev_id), set need_ident, filter_on from
// "Фильтр", clear key_pending and key_sent, rebuild the caption. Throws EInOutError or EComPort; the steps
// after the failing one do not run and apply_settings stays set. Showing the status line and poll_step := 1
// follow in the poll cycle.
void settings_apply_step(SettingsTargets& t);

// The port an apply puts into use: `port` when the list holds it; empty when it does not, and then nothing
// may be applied.
QString port_to_apply(const QString& port, const QStringList& entries);

// Shows in the settings window what "config" holds as far as it can be read, and changes nothing else, so
// that "Применить" after a start-up that could not use the file keeps the user's settings. A port the list
// does not hold is not selected. A file that cannot be opened leaves the window as it is.
void show_file_settings(SettingsTargets& t);

} // namespace zenir

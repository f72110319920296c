#pragma once
// The main window's configuration methods: Load_settings at start-up and the settings-apply step of the poll
// cycle's start. Both work on the targets below, so they run with or without the real window.

#include "com_port.h"
#include "key_queue.h"
#include "link_state.h"
#include "message_box.h"

#include <QString>
#include <functional>

namespace zenir {

class TForm4;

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
    LinkState& state; // dev_id, exe_dir, status_text, flags, caption_base
    KeyQueue& keys;   // next_dev_id, id_change, the queued key
    ComPort& port;    // BComPort1: its line settings; open and close
    TForm4& dialog;   // the settings dialog's fields
    MessageBoxes& boxes;
    std::function<void(int)> set_poll_interval; // Timer1's interval in ms
    std::function<void()> timer1_stop;
    std::function<void()> show_status_line; // restart Timer4, put status_text into lblInfo, show it
    std::function<void(const QString&)> set_caption;
    QString config_file = {}; // the settings file in use; empty: "config" in exe_dir
};

inline const QString kNoPortText = QStringLiteral("Не выбран COM-порт. Выберите порт в списке.");
inline const QString kNoPortCaption = QStringLiteral("Внимание");

// Path of "config" in the program directory (exe_dir ends with a separator).
QString config_path(const LinkState& state);
// The settings file the targets read and rewrite.
QString config_path(const SettingsTargets& t);

// Reads "config" from exe_dir (or writes the defaults when it is missing) and puts it into use: dev_id and
// next_dev_id, the port name and line settings, Timer1's interval, the dialog's fields, status_text; shows
// the port or missing-file notice and the status line. The dialog's port list must be filled before. Throws
// EInOutError; nothing read is applied then.
void Load_settings(SettingsTargets& t);

// Steps 1 to 7 of the settings-apply step: stop Timer1 and give it the dialog's time-out, close the port,
// rewrite "config" from the dialog, set dev_id/next_dev_id, the port name and line settings and status_text,
// open the port, clear apply_settings and id_change, set need_ident, filter_on from "Фильтр", clear
// key_pending and key_sent, rebuild the caption. Throws EInOutError or EComPort; the steps after the failing
// one do not run and apply_settings stays set. Showing the status line and poll_step := 1 follow in the poll
// cycle.
void settings_apply_step(SettingsTargets& t);

// The port an apply puts into use: the selected entry, or without a selection the port in use when the list
// holds it; empty when there is none, and then nothing may be applied.
QString port_to_apply(const TForm4& dialog, const ComPort& port);

// Shows in the settings window what "config" holds as far as it can be read, and changes nothing else, so
// that "Применить" after a start-up that could not use the file keeps the user's settings. A port the list
// does not hold is not selected. A file that cannot be opened leaves the window as it is.
void show_file_settings(SettingsTargets& t);

} // namespace zenir

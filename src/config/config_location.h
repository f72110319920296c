#pragma once
// Which settings file the program uses. "config" beside the program, as always, while the user may write
// there; an installed program, whose folder is not the user's to write, keeps "config" in the user's
// configuration folder instead, first copied from the one beside the program. A file named on the command
// line (--config FILE) overrides both, so that several instances can each poll their own line or controller.

#include <QString>
#include <functional>

namespace zenir {

inline const QString kConfigPlaceCaption = QStringLiteral("Настройки");
// Said once, when the user's copy is first taken into use; %1 is the file.
inline const QString kConfigPlaceText =
    QStringLiteral("Папка программы закрыта для записи. Настройки хранятся в файле\n%1");

struct ConfigLocation {
    QString file;   // the settings file to read and rewrite
    QString notice; // the text to show once, or empty
};

// Whether the program can write at `path`: a folder that takes a new file, or a file that opens for writing.
bool can_write(const QString& path);

// The user's configuration folder for this program (on Linux ~/.config/zenir-screen, on Windows
// %LOCALAPPDATA%\zenir-screen).
QString user_config_dir();

// Chooses the settings file. `command_line_file` wins when given. Otherwise "config" in `program_dir` when
// that folder, or the file itself, can be written; otherwise "config" in `user_dir`: on its first use the
// folder is made, the program's "config" (if any) copied into it, and the notice set.
ConfigLocation choose_config_location(const QString& program_dir, const QString& user_dir,
                                      const QString& command_line_file,
                                      const std::function<bool(const QString&)>& writable = can_write);

} // namespace zenir

#pragma once
// Checks on a file that the program writes, where the platforms differ: a symbolic link planted in a shared
// folder, and whether an open file is still the one its path names.

#include <QFile>
#include <QString>

namespace zenir {

// Why writing at `path` must not go ahead, or empty when it may. A symbolic link at `path` in a folder that
// other users can write is followed only when it belongs to the user or to the folder's owner: anyone else
// could have pointed it at any file of the user. The reason reads after the name of the file.
QString foreign_link_reason(const QString& path);

// Why `file` could not be opened at `path` for writing or written, in the program's words for the common
// causes (no such folder, no permission, disk full), with the system's own text as a detail in brackets.
QString write_failure(const QFileDevice& file, const QString& path);

// Opens `file` for reading the file at `path`, "-" being the standard input. A named pipe (FIFO) that no
// program opens for writing within `writer_wait_ms` is not opened: opening it would wait for ever. False
// when not opened; `why` then tells why.
bool open_for_reading(QFile& file, const QString& path, int writer_wait_ms, QString& why);

// Whether `file`, which is open, is still the file that `path` names: false once the file was deleted or
// renamed away, or another file took its place at the path.
bool is_same_file(const QFile& file, const QString& path);

} // namespace zenir

#pragma once
// Where the two glyph-sheet files are read from. The working folder comes first, as it always has; a program
// started from elsewhere (a menu entry, another folder) finds them beside the program file, or in the data
// folder of an installed program (<prefix>/share/zenir-screen beside <prefix>/bin).

#include <QString>
#include <QStringList>

namespace zenir {

// The folders looked in, in order: "" (the working folder), the program's folder, the installed data folder.
QStringList glyph_sheet_folders(const QString& program_dir);

// The first of those folders that holds either sheet file; "" (the working folder) when none does, so that
// the missing sheets are reported as before.
QString glyph_sheet_folder(const QString& program_dir);

} // namespace zenir

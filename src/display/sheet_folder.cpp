/*
 * Picks the folder for the glyph sheets by probing an ordered list, where the first hit wins.
 */
#include "sheet_folder.h"

#include <QDir>
#include <QFileInfo>

#ifndef ZENIR_DATA_FROM_BIN
#define ZENIR_DATA_FROM_BIN "../share/zenir-screen"
#endif

namespace zenir {

QStringList glyph_sheet_folders(const QString& program_dir) {
    // With /opt/z/bin as program folder the last entry becomes /opt/z/share/zenir-screen; an
    // absolute ZENIR_DATA_FROM_BIN would be taken unchanged by filePath().
    return {QString(), program_dir,
            QDir::cleanPath(QDir(program_dir).filePath(QStringLiteral(ZENIR_DATA_FROM_BIN)))};
}

QString glyph_sheet_folder(const QString& program_dir) {
    for (const QString& folder : glyph_sheet_folders(program_dir)) {
        const QDir dir(folder.isEmpty() ? QDir::currentPath() : folder);
        for (const char* name : {"symbols.bmp", "Sym_zbx4.bmp"})
            if (QFileInfo(dir.filePath(QLatin1String(name))).isFile()) return folder;
    }
    return {};
}

} // namespace zenir

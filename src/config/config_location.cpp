#include "config_location.h"

#include "config_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace zenir {

bool can_write(const QString& path) {
    const QFileInfo info(path);
    if (info.isDir()) {
        QTemporaryFile probe(QDir(path).filePath(QStringLiteral(".zenir-write-probe-XXXXXX")));
        return probe.open();
    }
    QFile file(path);
    return info.isFile() && file.open(QIODevice::ReadWrite); // ReadWrite neither truncates nor creates
}

QString user_config_dir() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("zenir-screen"));
}

ConfigLocation choose_config_location(const QString& program_dir, const QString& user_dir,
                                      const QString& command_line_file,
                                      const std::function<bool(const QString&)>& writable) {
    if (!command_line_file.isEmpty()) return {command_line_file, {}};
    const QString beside = QDir(program_dir).filePath(kConfigFileName);
    if (writable(program_dir) || (QFileInfo(beside).isFile() && writable(beside))) return {beside, {}};

    const QString own = QDir(user_dir).filePath(kConfigFileName);
    if (QFileInfo::exists(own)) return {own, {}};
    // First use: the settings that came with the program carry over; without them the defaults are written
    // there later, as for a missing file.
    QDir().mkpath(user_dir);
    if (QFileInfo(beside).isFile()) QFile::copy(beside, own);
    return {own, kConfigPlaceText.arg(QDir::toNativeSeparators(own))};
}

} // namespace zenir

#pragma once
// A folder of stable port links of the test's own: the port list looks for by-id links there (instead of
// /dev/serial/by-id) for as long as the object lives.

#include <QFile>
#include <QTemporaryDir>

namespace zenir::test {

struct ByIdDir {
    QTemporaryDir dir;
    ByIdDir() { qputenv("ZENIR_BY_ID_DIR", dir.path().toLocal8Bit()); }
    ~ByIdDir() { qunsetenv("ZENIR_BY_ID_DIR"); }
    ByIdDir(const ByIdDir&) = delete;
    ByIdDir& operator=(const ByIdDir&) = delete;

    QString path(const QString& name) const { return dir.filePath(name); }
    // Makes the link `name` to `target`; its path.
    QString link(const QString& name, const QString& target) const {
        QFile::link(target, path(name));
        return path(name);
    }
};

} // namespace zenir::test

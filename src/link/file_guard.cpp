#include "file_guard.h"

#include <QFileInfo>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zenir {

#ifdef Q_OS_WIN

// Creating a symbolic link takes an administrator's right or developer mode on Windows, and who may write a
// folder is told by its access list rather than by mode bits: links are followed as the system resolves them.
QString foreign_link_reason(const QString&) {
    return {};
}

// A file that the program holds open cannot be deleted or renamed on Windows (it is opened without shared
// delete access); all that can happen is that the path no longer names a file.
bool is_same_file(const QFile&, const QString& path) {
    return QFileInfo(path).isFile();
}

#else

QString foreign_link_reason(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat link {};
    if (::lstat(name.constData(), &link) != 0 || !S_ISLNK(link.st_mode)) return {};
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    struct stat dir {};
    if (::stat(folder.constData(), &dir) != 0) return {};
    const bool shared = (dir.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (!shared || link.st_uid == ::geteuid() || link.st_uid == dir.st_uid) return {};
    return QStringLiteral("это символическая ссылка другого пользователя в папке, куда могут писать другие "
                          "пользователи; запись по ней не выполняется");
}

bool is_same_file(const QFile& file, const QString& path) {
    struct stat held {};
    struct stat named {};
    if (file.handle() < 0 || ::fstat(file.handle(), &held) != 0) return false;
    if (::stat(QFile::encodeName(path).constData(), &named) != 0) return false;
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

#endif

} // namespace zenir

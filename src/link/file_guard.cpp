#include "file_guard.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zenir {

QString write_failure(const QFileDevice& file, const QString& path) {
    const QFileInfo info(path);
    const QFileInfo folder(info.absolutePath());
    QString cause;
    if (file.error() == QFileDevice::ResourceError)
        cause = QStringLiteral("диск заполнен");
    else if (file.error() != QFileDevice::OpenError)
        cause = QStringLiteral("ошибка записи");
    else if (!folder.isDir())
        cause = QStringLiteral("нет папки %1").arg(QDir::toNativeSeparators(folder.filePath()));
    else if (info.isDir())
        cause = QStringLiteral("на этом месте папка");
    else if (!folder.isWritable() || (info.exists() && !info.isWritable()))
        cause = QStringLiteral("нет прав на запись");
    else
        cause = QStringLiteral("файл не открывается");
    const QString detail = file.errorString();
    return detail.isEmpty() ? cause : QStringLiteral("%1 (сообщение системы: %2)").arg(cause, detail);
}

namespace {

bool open_standard_input(QFile& file, QString& why) {
    if (file.open(stdin, QIODevice::ReadOnly)) return true;
    why = file.errorString();
    return false;
}

} // namespace

#ifdef Q_OS_WIN

bool open_for_reading(QFile& file, const QString& path, int, QString& why) {
    if (path == QLatin1String("-")) return open_standard_input(file, why);
    file.setFileName(path);
    if (file.open(QIODevice::ReadOnly)) return true;
    why = file.errorString();
    return false;
}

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

bool open_for_reading(QFile& file, const QString& path, int writer_wait_ms, QString& why) {
    if (path == QLatin1String("-")) return open_standard_input(file, why);
    file.setFileName(path);
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0 || !S_ISFIFO(info.st_mode)) {
        if (file.open(QIODevice::ReadOnly)) return true;
        why = file.errorString();
        return false;
    }
    // Opened without waiting, then its first bytes or its writer's end waited for as long as allowed.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    pollfd wanted{fd, POLLIN, 0};
    if (::poll(&wanted, 1, writer_wait_ms) <= 0) {
        ::close(fd);
        why =
            QStringLiteral("no program wrote into this named pipe within %1 s").arg(writer_wait_ms / 1000.0);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return true;
    why = file.errorString();
    ::close(fd);
    return false;
}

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

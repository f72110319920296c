#include "picture_file.h"

#include "file_guard.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

namespace zenir {

QByteArray picture_format(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix.isEmpty() || suffix == QLatin1String("png")) return "PNG";
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) return "JPEG";
    return {};
}

QString save_picture(const QImage& image, const QString& path) {
    if (const QString refused = foreign_link_reason(path); !refused.isEmpty()) return refused;
    // The picture is encoded first: an encoder does not tell of a write that failed under it.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, picture_format(path));
    if (!writer.write(image)) return writer.errorString();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    // Flushed before the commit, which does not notice a write cut short when its buffer goes out.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit()) return file.errorString();
    return {};
}

} // namespace zenir

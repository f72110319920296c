// JPEG output without chroma subsampling, so the edges of the yellow-green display windows stay
// sharp; falls back to Qt's writer (which subsamples colour) where libjpeg is not available.
#pragma once

#include <QImage>
#include <QString>

namespace zenir::art {

bool write_jpeg(const QImage& image, const QString& path, int quality, QString* error);

} // namespace zenir::art

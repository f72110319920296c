#pragma once
// A picture written to a file the way an export must write it: in the format the file's name asks for, all
// or nothing (through a temporary file that replaces the old one only once every byte is written), and never
// through another user's symbolic link planted in a shared folder.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace zenir {

// The format a file's name asks for: "PNG" for ".png" or no extension, "JPEG" for ".jpg" or ".jpeg"; empty
// for any other.
QByteArray picture_format(const QString& path);

// Writes `image` to `path` in picture_format(path). Empty when written, else why not (the file is then left
// as it was).
QString save_picture(const QImage& image, const QString& path);

} // namespace zenir

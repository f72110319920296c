/*
 * Reads and writes options through one QSettings in INI format, at user scope.
 */
#include "user_options.h"

#include <QSettings>

namespace zenir {

UserFile::UserFile()
    : file_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                        QStringLiteral("zenir-screen"), QStringLiteral("zenir-screen"))) {}

// Defined here because unique_ptr needs the complete QSettings type, which the header only
// forward-declares.
UserFile::~UserFile() = default;

QVariant UserFile::value(const UserOption& option) const {
    return file_->value(option.key, option.fallback);
}

void UserFile::set(const UserOption& option, const QVariant& value) {
    file_->setValue(option.key, value);
}

} // namespace zenir

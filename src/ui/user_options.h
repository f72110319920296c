#pragma once
// The user's own file of the program, zenir-screen.ini in the user's settings folder (apart from "config"):
// what the operator chose about the windows, kept from one start to the next. Every option is declared here
// once, with its key and the value it has while the file holds none, and the file is opened only here.
//
// A new option is one declaration below; its window reads it with UserFile::value and writes it with
// UserFile::set.

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>

class QSettings;

namespace zenir {

// One option of the user's file. A key with %1 in it is kept for each device address (see at()).
struct UserOption {
    QString key;
    QVariant fallback; // while the file holds none; an invalid value: nothing remembered
    // The option of one device address.
    UserOption at(std::uint8_t address) const { return {key.arg(int{address}), fallback}; }
};

namespace user_option {
// The panel's scale in percent as the operator chose it; 0: none chosen yet.
inline const UserOption kScale{QStringLiteral("panel/scale"), 0};
// Where the operator put the panel of a device address, and the scale it had there (0: none chosen).
inline const UserOption kPanelX{QStringLiteral("panel-%1/x"), QVariant()};
inline const UserOption kPanelY{QStringLiteral("panel-%1/y"), QVariant()};
inline const UserOption kPanelScale{QStringLiteral("panel-%1/scale"), 0};
// The link monitor window's place and size, as the window saves them.
inline const UserOption kMonitorGeometry{QStringLiteral("link_monitor/geometry"), QByteArray()};
} // namespace user_option

// The user's file, open while the object lives; what is set is written at the latest when it goes.
class UserFile {
public:
    UserFile();
    ~UserFile();
    UserFile(const UserFile&) = delete;
    UserFile& operator=(const UserFile&) = delete;

    // What the file holds for the option, or its fallback.
    QVariant value(const UserOption& option) const;
    void set(const UserOption& option, const QVariant& value);

private:
    std::unique_ptr<QSettings> file_;
};

} // namespace zenir

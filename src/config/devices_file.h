#pragma once
// The file "devices" beside "config": the addresses of the further panels, one a line, which reopen at the
// next start. "config" keeps its seven lines and the main panel's address.

#include "line_panels.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace zenir {

inline const QString kDevicesFileName = QStringLiteral("devices");

// The addresses a file holds, in its order: a line holding a whole number 1..247 (blanks around it allowed)
// is an address; blank lines, other text, numbers out of range, repeats, the main panel's address
// `main_address` (it has its panel already; it does not count) and the lines after the fifteenth address
// are skipped.
std::vector<std::uint8_t> parse_devices(const QByteArray& bytes, std::uint8_t main_address = 0);
// One address a line, each ending with CR LF.
QByteArray format_devices(const std::vector<std::uint8_t>& addresses);

class DevicesFile {
public:
    explicit DevicesFile(QString path) : path_(std::move(path)) {}
    const QString& path() const { return path_; }

    // The addresses the file holds but `main_address`; none when it is missing or cannot be read.
    std::vector<std::uint8_t> read(std::uint8_t main_address = 0) const;
    // Rewrites the file in one step, as "config" is written: a symbolic link planted in a shared folder is
    // not written through. Throws EInOutError.
    void write(const std::vector<std::uint8_t>& addresses) const;

private:
    QString path_;
};

} // namespace zenir

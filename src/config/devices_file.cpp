#include "devices_file.h"

#include "runtime_text.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace zenir {

namespace {

// More than fifteen addresses with some junk between them fit in far less; a bigger file is read no further.
constexpr qint64 kMostBytesRead = 64 * 1024;

// The address a line holds, or 0 for none.
std::uint8_t address_of_line(const QByteArray& line) {
    const QByteArray text = line.trimmed();
    if (text.isEmpty() || text.size() > 9) return 0; // nine digits fit an int
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return 0;
    const int value = text.toInt();
    return value >= 1 && value <= 247 ? static_cast<std::uint8_t>(value) : 0;
}

} // namespace

std::vector<std::uint8_t> parse_devices(const QByteArray& bytes, std::uint8_t main_address) {
    std::vector<std::uint8_t> addresses;
    // Windows Notepad starts the file with a byte-order mark.
    const QByteArray text = bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes;
    for (const QByteArray& line : text.split('\n')) {
        if (addresses.size() >= static_cast<std::size_t>(kMaxFurtherPanels)) break;
        const std::uint8_t address = address_of_line(line);
        if (address != 0 && address != main_address &&
            std::find(addresses.begin(), addresses.end(), address) == addresses.end())
            addresses.push_back(address);
    }
    return addresses;
}

QByteArray format_devices(const std::vector<std::uint8_t>& addresses) {
    QByteArray bytes;
    for (std::uint8_t address : addresses)
        bytes += QByteArray::number(address) + "\r\n";
    return bytes;
}

std::vector<std::uint8_t> DevicesFile::read(std::uint8_t main_address) const {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes = file.read(kMostBytesRead);
    // A line cut at the limit is not read: its number could be a part of another.
    if (!file.atEnd()) bytes.truncate(bytes.lastIndexOf('\n') + 1);
    return parse_devices(bytes, main_address);
}

void DevicesFile::write(const std::vector<std::uint8_t>& addresses) const {
    try {
        replace_file(path_, format_devices(addresses));
    } catch (const EInOutError& e) {
        // The runtime's English words of "config" name no file: the operator is told which one, and why.
        const QString reason = e.text() == io_msg::kAccessDenied ? QStringLiteral("нет доступа к файлу")
                               : e.text() == io_msg::kDiskFull ? QStringLiteral("диск заполнен")
                                                               : QString();
        if (reason.isEmpty()) throw;
        throw EInOutError(
            QStringLiteral("Файл %1 не записан: %2").arg(QDir::toNativeSeparators(path_), reason));
    }
}

} // namespace zenir

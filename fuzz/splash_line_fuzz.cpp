// Fuzzes the splash window's reading of the first line: the whole line, trimmed, converted by the runtime.
#include "runtime_text.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    zenir::TextReader reader(bytes);
    const QString line = zenir::trim_controls(QString::fromLatin1(reader.read_line()));
    const auto value = zenir::runtime_str_to_int(line);
    (void)value;
    return 0;
}

// Fuzzes the "config" reader: any file content, read with the runtime's rules.
#include "config_file.h"
#include "runtime_text.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const auto lines = zenir::parse_config(bytes);
        (void)lines;
    } catch (const zenir::EInOutError&) {
    }
    return 0;
}

// Fuzzes the "config" reader: any file content, read with the runtime's rules, and the tokens of lines 4 to 6
// looked up as the program does. What the program writes from the values read reads back the same.
#include "config_file.h"
#include "line_tokens.h"
#include "runtime_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    zenir::ConfigLines lines;
    try {
        lines = zenir::parse_config(bytes);
    } catch (const zenir::EInOutError& e) {
        require(e.text() == zenir::io_msg::kInvalidInput, "only a bad number fails");
        return 0;
    }
    const auto speed = zenir::speed_from_token(zenir::trim_controls(lines.speed));
    const auto parity = zenir::parity_from_token(zenir::trim_controls(lines.parity));
    const auto stop_bits = zenir::stop_bits_from_token(zenir::trim_controls(lines.stop_bits));

    // The file the program would write from these values (port names never hold line ends, and never begin
    // with a byte-order mark, which the UTF-8 decoding of a line drops).
    zenir::ConfigValues v;
    v.splash = lines.splash;
    v.address = lines.address;
    v.line.port = zenir::trim_controls(lines.port);
    if (v.line.port.contains(QLatin1Char('\n')) || v.line.port.contains(QChar(0x1A)) ||
        v.line.port.startsWith(QChar(0xFEFF)))
        v.line.port.clear();
    v.line.baud = speed.value_or(zenir::BaudRate::br19200);
    v.line.parity = parity.value_or(zenir::Parity::paEven);
    v.line.stop_bits = stop_bits.value_or(zenir::StopBits::sb1);
    v.timeout = lines.timeout;
    const zenir::ConfigLines back = zenir::parse_config(zenir::format_config(v));
    require(back.splash == v.splash && back.address == v.address && back.timeout == v.timeout, "numbers");
    require(back.port == v.line.port, "port");
    require(zenir::speed_from_token(back.speed) == v.line.baud, "speed");
    require(zenir::parity_from_token(back.parity) == v.line.parity, "parity");
    require(zenir::stop_bits_from_token(back.stop_bits) == v.line.stop_bits, "stop bits");
    return 0;
}

// Fuzzes the splash window's reading of the first line of "config": any file content, through the same
// function the window calls.
#include "splash_window.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const zenir::SplashTime t = zenir::splash_time_from_config(bytes);
    // Whatever the line holds, the splash ends: a time of 1 s to an hour, the default after an error.
    const bool ok = t.ms >= 1000 && t.ms <= zenir::kMaxSplashSeconds * 1000 && t.ms % 1000 == 0 &&
                    (t.error.isEmpty() || t.ms == zenir::kDefaultSplashMs);
    if (!ok) {
        std::fprintf(stderr, "splash time %d ms, error '%s'\n", t.ms, qPrintable(t.error));
        std::abort();
    }
    return 0;
}

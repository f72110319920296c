#pragma once
// The speed and parity that the master set on its side of the line, read from the pseudo-terminal, and
// whether a device listening at its own speed and parity understands what was sent with them.

#include "options.h"

#include <optional>

namespace zenir::sim {

struct TerminalSetting {
    unsigned baud = 0;
    bool odd =
        false; // odd parity; a pseudo-terminal clears the parity-enable flag, so even and none look alike
};

// The settings of the terminal that fd belongs to (on Linux the master side of a pseudo-terminal reads those
// of its terminal side); nullopt where they cannot be read.
std::optional<TerminalSetting> terminal_setting(int fd);

// A frame sent with `seen` reaches a device at `own` intact: the same speed and the same parity as far as the
// terminal tells it.
inline bool understood(const TerminalSetting& seen, const LineSetting& own) {
    return own.baud == 0 || (seen.baud == own.baud && seen.odd == (own.parity == 'O'));
}

} // namespace zenir::sim

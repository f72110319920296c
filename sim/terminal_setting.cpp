#include "terminal_setting.h"

// termios2 carries any speed as a number; it cannot share a translation unit with <termios.h>.
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace zenir::sim {

std::optional<TerminalSetting> terminal_setting(int fd) {
    struct termios2 t {};
    if (ioctl(fd, TCGETS2, &t) != 0) return std::nullopt;
    return TerminalSetting{t.c_ospeed, (t.c_cflag & PARODD) != 0};
}

} // namespace zenir::sim

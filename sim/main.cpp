// zenir-sim: a simulated Zenir controller on a pseudo-terminal.
#include "options.h"
#include "server.h"

#include <cstdio>

int main(int argc, char** argv) {
    const auto parsed = zenir::sim::parse_options(std::vector<std::string>(argv + 1, argv + argc));
    // Options are missing for help as well as for errors: help goes to standard output with status
    // 0, an error to standard error with status 2.
    if (!parsed.options) {
        std::fputs(parsed.message.c_str(), parsed.error ? stderr : stdout);
        if (parsed.error) std::fputc('\n', stderr);
        return parsed.error ? 2 : 0;
    }
    return zenir::sim::run_server(*parsed.options);
}

#pragma once
// The line server of zenir-sim: a pseudo-terminal (or a given tty), the poll loop, pacing and faults.

#include "options.h"

namespace zenir::sim {

// Runs until SIGINT/SIGTERM, until the master closes the line (unless persist), or until close_after.
// Returns the process exit code.
int run_server(const Options& options);

} // namespace zenir::sim

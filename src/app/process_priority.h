#pragma once
// Raises the program's own process priority so that reply time-outs and receive events are served promptly.
// Where the system does not permit it, the program carries on at normal priority.

namespace zenir {
void raise_process_priority();
} // namespace zenir

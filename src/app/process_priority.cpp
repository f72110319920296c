#include "process_priority.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#endif

namespace zenir {

void raise_process_priority() {
#ifdef _WIN32
    SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS);
#else
    // Without the privilege to raise it, the nice value stays as it is.
    (void)setpriority(PRIO_PROCESS, 0, -10);
#endif
}

} // namespace zenir

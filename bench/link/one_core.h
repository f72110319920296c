#pragma once
// Pinning a benchmark and the simulators it starts to one core, shared by the line benchmarks.

#include <sched.h>

namespace zenir {

// Keeps this process and the simulators it starts on one core while it lives. Unpaced, a transaction is two
// hops through the pty and its kernel worker; where those land decides the rate more than the master does,
// and the placement changes from run to run. On one core both masters meet the same hops, so the
// comparison shows what each master itself costs.
class OneCore {
public:
    OneCore() {
        sched_getaffinity(0, sizeof saved_, &saved_);
        int last = -1;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &saved_)) last = cpu;
        cpu_set_t one;
        CPU_ZERO(&one);
        if (last >= 0) CPU_SET(last, &one);
        pinned_ = last >= 0 && sched_setaffinity(0, sizeof one, &one) == 0;
        cpu_ = last;
    }
    ~OneCore() {
        if (pinned_) sched_setaffinity(0, sizeof saved_, &saved_);
    }
    int cpu() const { return pinned_ ? cpu_ : -1; }

private:
    cpu_set_t saved_{};
    bool pinned_ = false;
    int cpu_ = -1;
};

} // namespace zenir

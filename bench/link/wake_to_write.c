// Preloaded into the line benchmark by bench/wake-to-write: stamps, on the monotonic clock, every return
// from a wait for input (poll and ppoll, as Qt's event loop and the serial port's own waits use them; select,
// as libmodbus waits), every entry into the next wait, every read, and every write the size of a request (8
// to 13 bytes), and writes them out when the process ends, one "ns kind flag" line each, to
// $ZENIR_STAMPS.<pid>. Nothing else is done per call, so the figures keep the masters' own speed (the
// kernel's tracer costs every system call a few microseconds, which hides most of a master's own part of the
// turnaround).
// kind: 1 wait returned, 2 request write, 3 read entered, 4 read returned, 5 wait entered.
// flag: for writes 1 when the request lies on the stack (libmodbus builds it there; the cycle does not), for
// reads 1 when bytes came, for waits 1 for select.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/select.h>
#include <time.h>
#include <unistd.h>

enum { kCapacity = 2000000 };
static struct {
    long long ns;
    int kind, flag;
} stamps[kCapacity];
static int count;

static void stamp(int kind, int flag) {
    if (count >= kCapacity) return;
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    stamps[count].ns = ts.tv_sec * 1000000000LL + ts.tv_nsec;
    stamps[count].kind = kind;
    stamps[count].flag = flag;
    ++count;
}

// The C library's own function of that name, looked up once.
#define NEXT(ret, name, args)                                                                                \
    static ret(*next_##name) args;                                                                           \
    if (!next_##name) next_##name = (ret(*) args)dlsym(RTLD_NEXT, #name)

int poll(struct pollfd* fds, nfds_t n, int timeout) {
    NEXT(int, poll, (struct pollfd*, nfds_t, int));
    stamp(5, 0);
    const int rc = next_poll(fds, n, timeout);
    stamp(1, 0);
    return rc;
}

int ppoll(struct pollfd* fds, nfds_t n, const struct timespec* t, const sigset_t* m) {
    NEXT(int, ppoll, (struct pollfd*, nfds_t, const struct timespec*, const sigset_t*));
    stamp(5, 0);
    const int rc = next_ppoll(fds, n, t, m);
    stamp(1, 0);
    return rc;
}

int select(int n, fd_set* r, fd_set* w, fd_set* e, struct timeval* t) {
    NEXT(int, select, (int, fd_set*, fd_set*, fd_set*, struct timeval*));
    stamp(5, 1);
    const int rc = next_select(n, r, w, e, t);
    stamp(1, 1);
    return rc;
}

ssize_t read(int fd, void* buffer, size_t n) {
    NEXT(ssize_t, read, (int, void*, size_t));
    stamp(3, 0);
    const ssize_t got = next_read(fd, buffer, n);
    stamp(4, got > 0);
    return got;
}

ssize_t write(int fd, const void* data, size_t n) {
    NEXT(ssize_t, write, (int, const void*, size_t));
    if (n >= 8 && n <= 13) {
        const uintptr_t here = (uintptr_t)&n, at = (uintptr_t)data;
        const int on_stack = at + (1u << 20) >= here && at <= here + (1u << 20);
        stamp(2, on_stack);
    }
    return next_write(fd, data, n);
}

__attribute__((destructor)) static void dump(void) {
    const char* path = getenv("ZENIR_STAMPS");
    if (!path) return;
    char name[4096];
    snprintf(name, sizeof name, "%s.%d", path, (int)getpid());
    FILE* f = fopen(name, "w");
    if (!f) return;
    for (int i = 0; i < count; ++i)
        fprintf(f, "%lld %d %d\n", stamps[i].ns, stamps[i].kind, stamps[i].flag);
    fclose(f);
}

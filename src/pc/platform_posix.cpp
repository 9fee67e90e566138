// The native side of the platform: a POSIX timer whose signal goes to the
// program's thread, /proc/self/maps for code.
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

#include "platform.h"

namespace pc::platform {
namespace {

// SIGRTMIN is read at run time, since the C library may reserve some real-time signals, so this
// cannot be a constant.
int clock_signal() { return SIGRTMIN + 2; }
void (*on_tick)(void*) = nullptr;
timer_t timer{};

extern "C" void on_clock_signal(int, siginfo_t*, void* uc) { on_tick(uc); }

}  // namespace

long thread_id() { return long(syscall(SYS_gettid)); }

bool executable(const void* p) {
    auto addr = reinterpret_cast<uintptr_t>(p);
    std::FILE* f = std::fopen("/proc/self/maps", "r");
    if (!f) return false;
    char line[512];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f)) {
        unsigned long lo = 0, hi = 0;
        char perms[5] = {};
        // Each range is half-open, and the third permission character is the execute flag: "r-xp"
        // counts as code, "rw-p" does not.
        if (std::sscanf(line, "%lx-%lx %4s", &lo, &hi, perms) == 3 && addr >= lo && addr < hi)
            found = perms[2] == 'x';
    }
    std::fclose(f);
    return found;
}

bool clock_make(long tid, void (*tick)(void*)) {
    // Set before the handler goes in, because the handler calls it without a null check.
    on_tick = tick;
    struct sigaction sa{};
    sa.sa_sigaction = on_clock_signal;
    sa.sa_flags = SA_RESTART | SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    sigaction(clock_signal(), &sa, nullptr);
    sigevent ev{};
    // Directs the signal to the one thread `tid`; plain SIGEV_SIGNAL could land on any thread of
    // the process.
    ev.sigev_notify = SIGEV_THREAD_ID;
    ev.sigev_signo = clock_signal();
    ev._sigev_un._tid = pid_t(tid);
    return timer_create(CLOCK_MONOTONIC, &ev, &timer) == 0;
}

void clock_arm(uint64_t ns) {
    itimerspec its{};
    // 1500000000 ns splits into 1 s and 500000000 ns; a period of 0 disarms the timer.
    its.it_interval = timespec{time_t(ns / 1000000000u), long(ns % 1000000000u)};
    its.it_value = its.it_interval;
    timer_settime(timer, 0, &its, nullptr);
}

void clock_delete() { timer_delete(timer); }

// Sends the timer's own signal, so `on_tick` runs on that thread just as for a tick.
void clock_kick(long tid) { syscall(SYS_tgkill, getpid(), pid_t(tid), clock_signal()); }

}  // namespace pc::platform

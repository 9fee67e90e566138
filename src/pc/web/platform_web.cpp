// The page's side of the platform. No signal reaches a worker thread, so
// the clock is a thread of its own: at each period it marks a service due,
// which the program's next PC call (or the rest it is in) runs.
#include <emscripten.h>
#include <emscripten/threading.h>
#include <pthread.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <csignal>

#include "../platform.h"

namespace pc::platform {
namespace {

std::atomic<uint64_t> period{0};
std::atomic<bool> made{false};
void (*on_tick)(void*) = nullptr;
pthread_t clock_thread;

void* run_clock(void*) {
    while (made.load()) {
        uint64_t ns = period.load();
        if (ns == 0) ns = 10000000;
        timespec t{time_t(ns / 1000000000u), long(ns % 1000000000u)};
        nanosleep(&t, nullptr);
        if (made.load() && period.load() && on_tick) on_tick(nullptr);
    }
    return nullptr;
}

}  // namespace

long thread_id() { return long(pthread_self()); }

// Function pointers are indices into the module's table of functions; data
// lies far above them in linear memory.
bool executable(const void* p) {
    auto i = reinterpret_cast<uintptr_t>(p);
    int n = EM_ASM_INT({ return wasmTable.length; });
    return i > 0 && i < uintptr_t(n);
}

bool clock_make(long, void (*tick)(void*)) {
    on_tick = tick;
    if (made.exchange(true)) return true;
    if (pthread_create(&clock_thread, nullptr, run_clock, nullptr) != 0) {
        made = false;
        return false;
    }
    pthread_detach(clock_thread);
    return true;
}

void clock_arm(uint64_t ns) { period = ns; }

void clock_delete() { period = 0; }

void clock_kick(long) {}   // the caller marked the service due already

}  // namespace pc::platform

// The C library of the web build has no POSIX timers; what asks for one (the
// grace after a signal to end, which no page sends) is told there is none.
extern "C" int timer_create(clockid_t, struct sigevent*, timer_t*) {
    errno = ENOSYS;
    return -1;
}
extern "C" int timer_settime(timer_t, int, const struct itimerspec*, struct itimerspec*) {
    errno = ENOSYS;
    return -1;
}
// The web C library's clock_nanosleep takes every time as a length, so an
// absolute deadline (delay's wake-up, seconds since boot) slept for ever.
extern "C" int clock_nanosleep(clockid_t clk, int flags, const struct timespec* t, struct timespec*) {
    if (!t || t->tv_nsec < 0 || t->tv_nsec > 999999999L || t->tv_sec < 0) return EINVAL;
    double ms = double(t->tv_sec) * 1000.0 + double(t->tv_nsec) / 1e6;
    if (flags & TIMER_ABSTIME) {
        timespec now{};
        if (clock_gettime(clk, &now) != 0) return EINVAL;
        ms -= double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
        if (ms <= 0) return 0;
    }
    emscripten_thread_sleep(ms);
    return 0;
}
// No memory files in a page: the VGA's planes and the extended BIOS's banks
// find none and go without the window aliasing that needs them.
extern "C" int memfd_create(const char*, unsigned) {
    errno = ENOSYS;
    return -1;
}

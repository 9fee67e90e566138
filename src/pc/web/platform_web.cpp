// The page's side of the platform. No signal reaches a worker thread, so
// the clock is a thread of its own: at each period it marks a service due.
// The program's thread runs it, never the clock's: at the end of its next PC
// call (or in the rest it is in), or, when it is running its own code, at
// its next branch. The program's own sources are compiled with a call at
// every edge of their flow (kewo-cc --web: -fsanitize-coverage=trace-pc-guard;
// the call is web/branch.cpp's, a load and a branch once optimised into the
// program's code at the link) that comes here when a service is due; here,
// as where a native signal lands in the program's code, the ticks and keys
// are served and the program's handlers run. So a program spinning on its
// own handler's flag sees it move as natively.
#include <emscripten.h>
#include <emscripten/threading.h>
#include <pthread.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <csignal>

#include "../devices.h"
#include "../platform.h"

// A service waits for the program's next branch in its own code (web/branch.cpp).
extern "C" std::atomic<bool> kewo_web_at_branch{false};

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
        if (made.load() && period.load() && on_tick) {
            on_tick(nullptr);
            kewo_web_at_branch.store(true, std::memory_order_release);
        }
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

// The caller marked the service due; the program's code takes it at its next branch.
void clock_kick(long) { kewo_web_at_branch.store(true, std::memory_order_release); }

}  // namespace pc::platform

// At a branch of the program's own code with a service due: served here when
// this is the program's thread outside the PC (a handler of its own that the
// PC runs counts as outside). Inside, the PC call's end serves it.
extern "C" void kewo_web_serve_at_branch() {
    using namespace pc;
    if (!irq::program_thread() || Call::inside()) return;
    kewo_web_at_branch.store(false, std::memory_order_relaxed);
    if (Call::pending.load(std::memory_order_acquire)) irq::service();
}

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
// main runs on a worker, the constructors on the page's thread: the PC boots
// here, on main's thread, so that thread is the program's (kewo-cc --web
// links with -Wl,--wrap=__call_main).
extern "C" void __real___call_main(int argc, char** argv);
extern "C" void __wrap___call_main(int argc, char** argv) {
    pc::boot();
    __real___call_main(argc, argv);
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

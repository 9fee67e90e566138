// What waits for the program's thread to leave the PC: timer ticks, keys for
// interrupt 09h, standard output for the screen. The clock is a POSIX timer
// whose signal goes to the program's thread; the handler services at once
// when the program is outside the PC, else leaves it to the outermost Call.
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "asm_rt.h"
#include "devices.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace pc {
namespace {

// 1193182 Hz / 65536: the PC's timer rate.
constexpr long tick_ns = 54925494;
constexpr uint64_t max_catch_up = 100;   // ticks run at one service at most

struct Clock {
    pid_t tid = 0;                       // the program's thread
    std::atomic<bool> running{false};
    bool timer_made = false;
    timer_t timer{};
    timespec start{};
    volatile uint64_t ticks_run = 0;     // ticks given to interrupt 08h
    volatile bool in_service = false;
};

Clock& clk() {
    static Clock c;
    return c;
}

// Asked at every PC call: kept per thread rather than a system call each time.
thread_local pid_t known_tid = 0;
pid_t this_tid() {
    if (known_tid == 0) known_tid = pid_t(syscall(SYS_gettid));
    return known_tid;
}

int clock_signal() { return SIGRTMIN + 2; }

// Set once exit has begun: the PC's state is being torn down, and a tick
// that came now would run handlers on freed memory.
volatile sig_atomic_t exiting = 0;

extern "C" void stop_clock_at_exit() {
    exiting = 1;
    dev::clock_reset();
}

extern "C" void on_clock_signal(int) {
    if (exiting) return;
    int saved = errno;
    if (this_tid() == clk().tid) {
        if (Call::depth == 0 && !clk().in_service) irq::service();
        else Call::pending = true;
    }
    errno = saved;
}

// A forked child has no timer and another thread id; it starts afresh.
extern "C" void after_fork_child() {
    Clock& c = clk();
    known_tid = 0;   // the child's one thread has an id of its own
    c.tid = this_tid();
    c.running = false;
    c.timer_made = false;
    c.in_service = false;
}

uint64_t ns_since(const timespec& a) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec - a.tv_sec) * 1000000000ull + uint64_t(now.tv_nsec) -
           uint64_t(a.tv_nsec);
}

}  // namespace

void Call::run_pending() {
    if (!irq::program_thread() || clk().in_service) return;
    irq::service();
}

namespace irq {

bool program_thread() {
    Clock& c = clk();
    if (c.tid == 0) {
        c.tid = this_tid();
        pthread_atfork(nullptr, nullptr, after_fork_child);
    }
    return this_tid() == c.tid;
}

void start_clock() {
    Clock& c = clk();
    if (c.running || !program_thread()) return;
    struct sigaction sa{};
    sa.sa_handler = on_clock_signal;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    sigaction(clock_signal(), &sa, nullptr);
    sigevent ev{};
    ev.sigev_notify = SIGEV_THREAD_ID;
    ev.sigev_signo = clock_signal();
    ev._sigev_un._tid = c.tid;
    if (timer_create(CLOCK_MONOTONIC, &ev, &c.timer) != 0) return;
    c.timer_made = true;
    // Registered after the PC's state was made, so it runs before that is
    // destroyed.
    static bool registered = false;
    if (!registered) registered = std::atexit(stop_clock_at_exit) == 0;
    clock_gettime(CLOCK_MONOTONIC, &c.start);
    c.ticks_run = 0;
    itimerspec its{};
    its.it_interval.tv_nsec = tick_ns;
    its.it_value.tv_nsec = tick_ns;
    timer_settime(c.timer, 0, &its, nullptr);
    c.running = true;
}

bool clock_running() { return clk().running; }

uint64_t ticks_due() {
    Clock& c = clk();
    if (!c.running) return 0;
    return ns_since(c.start) / uint64_t(tick_ns);
}

void kick() {
    Clock& c = clk();
    if (this_tid() == c.tid) {
        Call::pending = true;
        if (Call::depth == 0 && !c.in_service) service();
        return;
    }
    Call::pending = true;
    if (c.running) syscall(SYS_tgkill, getpid(), c.tid, clock_signal());
}

void service() {
    Clock& c = clk();
    if (exiting) return;
    if (c.in_service) {
        Call::pending = true;
        return;
    }
    c.in_service = true;
    do {
        Call::pending = false;
        uint64_t due = ticks_due();
        if (due > c.ticks_run + max_catch_up) c.ticks_run = due - max_catch_up;
        while (c.ticks_run < due) {
            c.ticks_run = c.ticks_run + 1;
            raise(0x08);
        }
        bios::input_keys();
        bios::keyboard_service();
        bios::console_service();
        if (c.running) bios::text_tick();
    } while (Call::pending);
    c.in_service = false;
}

void window() {
    // A wait between the program's cli and sti opens the window too, as the
    // BIOS's own waits enable interrupts.
    if (Call::depth != 1 + cli_depth() || !program_thread() || clk().in_service || !Call::pending) return;
    ProgramCode outside;
    service();
}

void raise(uint8_t n) {
    REGS r{};
    SREGS s{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    int86x(n, &r, &r, &s);
}

}  // namespace irq

namespace dev {
// Back to power-on: no clock until something needs it again.
void clock_reset() {
    Clock& c = clk();
    if (c.timer_made) timer_delete(c.timer);
    c.timer_made = false;
    c.running = false;
    c.ticks_run = 0;
    Call::pending = false;
}
}  // namespace dev

}  // namespace pc

// What waits for the program's thread to leave the PC: timer ticks, keys for
// interrupt 09h, standard output for the screen. The clock is a POSIX timer
// whose signal goes to the program's thread; the handler services at once
// when the program is outside the PC, else leaves it to the outermost Call.
// Ticks and keys go through fixed rings and the vectors, which is safe from
// a signal anywhere outside the PC. Drawing standard output and publishing
// the screen may allocate and lock: from the signal they run only when it
// interrupted the program's own code, never a library function (malloc, a
// lock, stdio) that the same work could enter again; else they wait for the
// next tick or PC call.
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>
#if defined(__EMSCRIPTEN__)
#include <emscripten/threading.h>
#else
#include <link.h>
#include <ucontext.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "../host/script.h"
#include "asm_rt.h"
#include "memory.h"
#include "devices.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "platform.h"

namespace pc {
namespace {

// The timer's input clock: interrupt 08h comes every `divisor` counts of it
// (65536 at power-on, 18.2 times a second).
constexpr uint64_t pit_hz = 1193182;
constexpr uint64_t max_catch_up_ns = 250000000;   // a late service runs this much at most

struct Clock {
    pid_t tid = 0;                       // the program's thread
    std::atomic<bool> running{false};
    bool timer_made = false;
    timespec start{};                    // since when ticks come at `divisor`
    uint64_t ticks_before = 0;           // ticks due at `start`
    uint32_t divisor = 65536;
    volatile uint64_t ticks_run = 0;     // ticks given to interrupt 08h
    volatile bool in_service = false;
};

uint64_t period_ns(uint32_t divisor) { return uint64_t(divisor) * 1000000000ull / pit_hz; }

Clock& clk() {
    static Clock c;
    return c;
}

// Asked at every PC call: kept per thread rather than a system call each time.
thread_local pid_t known_tid = 0;
pid_t this_tid() {
    if (known_tid == 0) known_tid = pid_t(platform::thread_id());
    return known_tid;
}

// Set once exit has begun: the PC's state is being torn down, and a tick
// that came now would run handlers on freed memory.
volatile sig_atomic_t exiting = 0;

extern "C" void stop_clock_at_exit() {
    exiting = 1;
    dev::clock_reset();
}

// The code of the shared objects (the C library, the loader, the C++
// runtime...): a signal that lands there may be inside malloc or a lock.
struct Span {
    uintptr_t lo, hi;
};
constexpr int max_spans = 64;
// Two tables: one being made while the signal reads the other.
struct Libraries {
    Span code[max_spans];
    int spans = 0;
    bool heap_in_program = true;   // until seen otherwise: nothing is safe
};
Libraries tables[2];
std::atomic<int> current_table{0};
uint64_t libraries_seen_ns = 0;
uint64_t last_whole_ns = 0;                     // the last service that did the screen's work too
constexpr uint64_t screen_every_ns = 10000000;  // how often a signal asks for it otherwise

#if !defined(__EMSCRIPTEN__)
int note_library(dl_phdr_info* info, size_t, void* out) {
    auto& t = *static_cast<Libraries*>(out);
    if (!info->dlpi_name || !info->dlpi_name[0]) return 0;   // the program itself
    const char* base = std::strrchr(info->dlpi_name, '/');
    if (std::strncmp(base ? base + 1 : info->dlpi_name, "libc.so", 7) == 0) t.heap_in_program = false;
    for (int i = 0; i < info->dlpi_phnum && t.spans < max_spans; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_X)) continue;
        uintptr_t lo = info->dlpi_addr + ph.p_vaddr;
        t.code[t.spans++] = Span{lo, lo + ph.p_memsz};
    }
    return 0;
}
#endif

bool in_library(const Libraries& t, uintptr_t pc) {
    for (int i = 0; i < t.spans; ++i)
        if (pc >= t.code[i].lo && pc < t.code[i].hi) return true;
    return false;
}

// Program thread, never from the signal: libraries loaded since (a host's
// display libraries) are seen within a second.
void find_libraries() {
    uint64_t now = dev::now_ns();
    if (libraries_seen_ns && now - libraries_seen_ns < 1000000000u) return;
    libraries_seen_ns = now;
    Libraries& t = tables[1 - current_table.load(std::memory_order_relaxed)];
    t.spans = 0;
    t.heap_in_program = true;   // a program with its own C library: malloc is in its code
#if !defined(__EMSCRIPTEN__)
    dl_iterate_phdr(note_library, &t);
#endif
    current_table.store(int(&t - tables), std::memory_order_release);
}

bool safe_at(uintptr_t pc) {
    const Libraries& t = tables[current_table.load(std::memory_order_acquire)];
    return pc != 0 && t.spans > 0 && !t.heap_in_program && !in_library(t, pc);
}

uintptr_t interrupted_at(const void* uc) {
    if (!uc) return 0;   // not from a signal: nothing known of where the program is
#if defined(__EMSCRIPTEN__)
    return 0;
#else
    const auto* u = static_cast<const ucontext_t*>(uc);
#if defined(__x86_64__)
    return uintptr_t(u->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return uintptr_t(u->uc_mcontext.pc);
#else
    (void)u;
    return 0;
#endif
#endif
}

// The signal interrupted code of the program's own, no library function.
bool own_code(const void* uc) { return safe_at(interrupted_at(uc)); }

// Each period of the clock, from its signal (native) or its thread (web).
void on_tick(void* uc) {
    if (exiting) return;
    int saved = errno;
    if (this_tid() == clk().tid) {
        if (!Call::inside() && !clk().in_service) irq::serve(own_code(uc));
        else Call::pending = true;
    } else {
        Call::pending = true;   // the web's clock thread: served at the program's next PC call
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

// The signal at the channel's rate; the first one period from now.
void arm(Clock& c) { platform::clock_arm(period_ns(c.divisor)); }

uint64_t ns_since(const timespec& a) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec - a.tv_sec) * 1000000000ull + uint64_t(now.tv_nsec) -
           uint64_t(a.tv_nsec);
}

}  // namespace

void Call::run_pending() {
    if (!irq::program_thread() || clk().in_service) return;
    if (pending) irq::service();
    if (watched) hosts::script::on_call();
}

namespace irq {

bool program_thread() {
    Clock& c = clk();
    if (c.tid == 0) {
#if defined(__EMSCRIPTEN__)
        // The page's main thread is the host: its calls into the PC (its
        // start-up with a script loaded, a key) must not claim the program's
        // thread, whose keys would then never be serviced.
        if (emscripten_is_main_browser_thread()) return false;
#endif
        c.tid = this_tid();
        pthread_atfork(nullptr, nullptr, after_fork_child);
    }
    return this_tid() == c.tid;
}

void start_clock(bool open_host) {
    Clock& c = clk();
    if (c.running || !program_thread()) return;
    bios::seed_ticks();
    memory::unguard_data_area();
    libraries_seen_ns = 0;
    find_libraries();
    if (!platform::clock_make(c.tid, on_tick)) return;
    c.timer_made = true;
    // Registered after the PC's state was made, so it runs before that is
    // destroyed.
    static bool registered = false;
    if (!registered) registered = std::atexit(stop_clock_at_exit) == 0;
    clock_gettime(CLOCK_MONOTONIC, &c.start);
    c.ticks_run = 0;
    c.ticks_before = 0;
    arm(c);
    c.running = true;
    // The screen is in use: a program that only writes to it, and never
    // polls, has its window now as one that polls does at its first poll.
    if (open_host && !c.in_service && Call::depth <= 1) host();
}

void set_divisor(uint32_t divisor) {
    Clock& c = clk();
    if (divisor == 0 || divisor > 65536) divisor = 65536;
    if (divisor == c.divisor) return;
    if (c.running) {
        c.ticks_before = ticks_due();
        clock_gettime(CLOCK_MONOTONIC, &c.start);
    }
    c.divisor = divisor;
    if (c.running) arm(c);
}

uint32_t divisor() { return clk().divisor; }

bool clock_running() { return clk().running; }

uint64_t ticks_due() {
    Clock& c = clk();
    if (!c.running) return 0;
    using wide = unsigned __int128;
    return c.ticks_before + uint64_t(wide(ns_since(c.start)) * pit_hz / (wide(c.divisor) * 1000000000u));
}

void kick() {
    Clock& c = clk();
    if (this_tid() == c.tid) {
        Call::pending = true;
        if (Call::depth == 0 && !c.in_service) service();
        return;
    }
    Call::pending = true;
    if (c.running) platform::clock_kick(c.tid);
}

void service() {
    Clock& c = clk();
    if (c.running && !c.in_service) {
        c.in_service = true;   // the signal leaves the tables alone meanwhile
        find_libraries();
        c.in_service = false;
    }
    serve(true);
}

bool safe_to_interrupt(uintptr_t pc) { return safe_at(pc); }

void serve(bool whole) {
    Clock& c = clk();
    if (exiting) return;
    if (c.in_service) {
        Call::pending = true;
        return;
    }
    c.in_service = true;
    bool asked = Call::pending;   // by a kick: maybe for what only a whole service does
    do {
        Call::pending = false;
        uint64_t due = ticks_due();
        uint64_t most = std::max<uint64_t>(100, max_catch_up_ns / period_ns(c.divisor));
        if (due > c.ticks_run + most) c.ticks_run = due - most;
        while (c.ticks_run < due) {
            c.ticks_run = c.ticks_run + 1;
            raise(0x08);
        }
        bios::input_keys();
        bios::keyboard_service();
        if (!whole) break;
        bios::console_service();
        if (c.running) bios::text_tick();
    } while (Call::pending);
    c.in_service = false;
    // What was left waits for the next PC call's end or a tick that lands
    // in the program's code; the blink and publishing are asked for again
    // only every few milliseconds, so a fast timer does not wake a waiting
    // program at its rate.
    uint64_t now = dev::now_ns();
    if (whole) last_whole_ns = now;
    else if (asked || Call::pending || now - last_whole_ns >= screen_every_ns) Call::pending = true;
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
    if (c.timer_made) platform::clock_delete();
    c.timer_made = false;
    c.running = false;
    c.ticks_run = 0;
    c.ticks_before = 0;
    c.divisor = 65536;
    Call::pending = false;
}
}  // namespace dev

}  // namespace pc

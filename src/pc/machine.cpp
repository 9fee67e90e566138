// The machine: settings, start-up, the host that carries the PC, and quitting.
#include "pc/machine.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <strings.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "../host/hosts.h"
#include "../host/idle.h"
#include "devices.h"
#include "pc/graphics.h"
#include "video.h"

namespace pc {
namespace {

struct Machine {
    Settings settings;
    bool booted = false;
    std::unique_ptr<Host> host;
};

Machine& machine() {
    static Machine m;
    return m;
}

// Set by a signal handler or the host's thread, read at every poll: 0, or
// the exit status asked for plus one.
std::atomic<int> quit_flag{0};
static_assert(std::atomic<int>::is_always_lock_free, "the quit flag is set in signal handlers");

// A program that makes no poll within this long of the signal is ended
// anyway, as one whose window was closed.
constexpr long signal_grace_s = 2;
int grace_signal() { return SIGRTMIN + 3; }
timer_t grace_timer{};
volatile sig_atomic_t grace_made = 0;

// Ctrl+C, SIGTERM and SIGHUP ask the program to end at its next poll, with
// graphics closed and status 0; a second one of the same ends a program that
// stopped polling the default way.
extern "C" void on_end_signal(int sig) {
    int none = 0;
    quit_flag.compare_exchange_strong(none, 1, std::memory_order_relaxed);
    std::signal(sig, SIG_DFL);
    if (grace_made) {
        itimerspec its{};
        its.it_value.tv_sec = signal_grace_s;
        timer_settime(grace_timer, 0, &its, nullptr);
    }
}

// The grace ran out: only what a signal handler may do.
extern "C" void on_grace_over(int) {
    if (hosts::end_unpolled_by_display()) {
        // The display thread closes the window and ends the process; this
        // is for a display thread that cannot.
        timespec t{1, 500000000};
        while (nanosleep(&t, &t) != 0) {
        }
    }
    static const char msg[] = "the program made no poll within 2 s of the signal to end: ended\n";
    if (hosts::first_to_say_the_end()) {
        ssize_t n = write(STDERR_FILENO, msg, sizeof msg - 1);
        (void)n;
    }
    _exit(0);
}

// A forked child starts without the parent's timers.
extern "C" void make_grace_timer() {
    grace_made = 0;
    struct sigaction sa{};
    sa.sa_handler = on_grace_over;
    sigemptyset(&sa.sa_mask);
    sigaction(grace_signal(), &sa, nullptr);
    sigevent ev{};
    ev.sigev_notify = SIGEV_SIGNAL;
    ev.sigev_signo = grace_signal();
    if (timer_create(CLOCK_MONOTONIC, &ev, &grace_timer) == 0) grace_made = 1;
}

// Words are taken without regard to case: `VGA` is `vga`.
std::string pick(const char* name, const char* value, std::initializer_list<const char*> allowed,
                 std::string& out) {
    for (const char* a : allowed)
        if (strcasecmp(value, a) == 0) {
            out = a;
            return {};
        }
    std::string list;
    for (const char* a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
    return std::string(name) + ": '" + value + "' is not one of " + list;
}

std::string number(const char* name, const char* value, long lo, long hi, long& out) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(value, &end, 10);
    if (*value == '\0' || *end != '\0' || errno != 0 || v < lo || v > hi)
        return std::string(name) + ": '" + value + "' is not a whole number from " +
               std::to_string(lo) + " to " + std::to_string(hi);
    out = v;
    return {};
}

// The recording is written at exit, into a new file beside it: a directory
// that cannot take one is better said now than after the program ran.
std::string audio_path(const char* value) {
    std::string path = value, dir = ".";
    if (auto slash = path.rfind('/'); slash != std::string::npos) dir = slash ? path.substr(0, slash) : "/";
    struct stat st {};
    const char* why = nullptr;
    if (stat(dir.c_str(), &st) != 0) why = std::strerror(errno);
    else if (!S_ISDIR(st.st_mode)) why = "not a directory";
    else if (access(dir.c_str(), W_OK | X_OK) != 0) why = std::strerror(errno);
    else if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return "KEWO_AUDIO: '" + path + "' is a directory";
    if (why) return "KEWO_AUDIO: cannot write '" + path + "' in '" + dir + "': " + why;
    return {};
}

// Anything this early must come from this file: the program has not started.
// A page runs constructors on its own thread and main on a worker, which
// boots just before main instead (web/platform_web.cpp).
#if !defined(__EMSCRIPTEN__)
__attribute__((constructor)) void boot_at_start() { boot(); }
#endif

}  // namespace
}  // namespace pc

// A DOS build links the machine even when the program calls none of it (one
// that only reads the data area or the screen through far pointers): the
// linker is told to want this.
extern "C" const int kewo_dos_machine = 1;

namespace pc {

std::string parse_settings(Settings& s) {
    s = Settings{};
    std::string err, word;
    long n = 0;
    if (const char* v = std::getenv("KEWO_ADAPTER")) {
        if (!(err = pick("KEWO_ADAPTER", v, {"vga", "ega"}, word)).empty()) return err;
        s.adapter = word == "ega" ? Adapter::ega : Adapter::vga;
    }
    if (const char* v = std::getenv("KEWO_MOUSE")) {
        if (!(err = pick("KEWO_MOUSE", v, {"on", "none"}, word)).empty()) return err;
        s.mouse = word == "on";
    }
    if (const char* v = std::getenv("KEWO_EMS_PAGES")) {
        // The manager reports counts in 16-bit registers read as signed ints.
        if (!(err = number("KEWO_EMS_PAGES", v, 0, 32767, n)).empty()) return err;
        s.ems_pages = static_cast<uint32_t>(n);
    }
    if (const char* v = std::getenv("KEWO_VIDEO")) {
        if (*v && !(err = pick("KEWO_VIDEO", v, {"sdl", "headless"}, s.video)).empty()) return err;
    }
    if (const char* v = std::getenv("KEWO_SCALE")) {
        if (!(err = number("KEWO_SCALE", v, 1, 8, n)).empty()) return err;
        s.scale = static_cast<int>(n);
    }
    if (const char* v = std::getenv("KEWO_SCRIPT")) s.script = v;
    if (const char* v = std::getenv("KEWO_AUDIO"); v && *v) {
        if (!(err = audio_path(v)).empty()) return err;
    }
    return {};
}

void boot() {
    Machine& m = machine();
    if (m.booted) return;
    m.booted = true;
    std::string err = parse_settings(m.settings);
    if (err.empty()) err = prepare_hosts(m.settings);
    if (!err.empty()) {
        std::fprintf(stderr, "%s\n", err.c_str());
        std::exit(exit_bad_setting);
    }
    make_grace_timer();
    pthread_atfork(nullptr, nullptr, make_grace_timer);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) std::signal(sig, on_end_signal);
    reset();
}

const Settings& settings() {
    boot();
    return machine().settings;
}

void reset() {
    boot();
    const Settings& s = machine().settings;
    dev::dos_reset();
    video::reset();
    bios::sync_mode();   // the data area's view of the screen
    dev::graphics_reset();
    dev::keyboard_reset();
    dev::input_reset();
    dev::mouse_reset(s.mouse);
    dev::ems_reset(s.ems_pages);
    quit_flag.store(0);
}

Host& host() {
    Machine& m = machine();
    boot();
    if (!m.host) m.host = make_host(m.settings);
    return *m.host;
}

void set_host(std::unique_ptr<Host> h) { machine().host = std::move(h); }

// Any thread: the host's thread asks when the window is closed.
void request_quit() { request_end(0); }
// The first request's status stands, except that a lost display's 1 wins
// over a close or a signal that came before it.
void request_end(int status) {
    int now = quit_flag.load();
    while ((now == 0 || status + 1 > now) && !quit_flag.compare_exchange_weak(now, status + 1)) {
    }
    input::wake();
}
bool quit_requested() { return quit_flag.load(std::memory_order_relaxed) != 0; }

void poll(Poll kind) {
    hosts::poll_entered = std::chrono::steady_clock::now();
    input::deliver();
    video::publish();
    if (!quit_requested()) host().poll(kind);
    if (int q = quit_flag.load(); q != 0) {
        // Ending now: the signal's grace must not cut the exit short.
        if (grace_made) {
            itimerspec off{};
            timer_settime(grace_timer, 0, &off, nullptr);
        }
        closegraph();
        std::exit(q - 1);
    }
}

}  // namespace pc

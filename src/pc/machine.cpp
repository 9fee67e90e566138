// The machine: settings, start-up, the host that carries the PC, and quitting.
#include "pc/machine.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

volatile std::sig_atomic_t quit_flag = 0;

extern "C" void on_sigint(int) {
    quit_flag = 1;
    // A second Ctrl+C ends a program that stopped polling.
    std::signal(SIGINT, SIG_DFL);
}

std::string pick(const char* name, const char* value, std::initializer_list<const char*> allowed,
                 std::string& out) {
    for (const char* a : allowed)
        if (std::strcmp(value, a) == 0) {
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

// Anything this early must come from this file: the program has not started.
__attribute__((constructor)) void boot_at_start() { boot(); }

}  // namespace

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
    std::signal(SIGINT, on_sigint);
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
    dev::graphics_reset();
    dev::keyboard_reset();
    dev::input_reset();
    dev::mouse_reset(s.mouse);
    dev::ems_reset(s.ems_pages);
    quit_flag = 0;
}

Host& host() {
    Machine& m = machine();
    boot();
    if (!m.host) m.host = make_host(m.settings);
    return *m.host;
}

void set_host(std::unique_ptr<Host> h) { machine().host = std::move(h); }

void request_quit() { quit_flag = 1; }
bool quit_requested() { return quit_flag != 0; }

void poll(Poll kind) {
    input::deliver();
    video::publish();
    if (!quit_flag) host().poll(kind);
    if (quit_flag) {
        closegraph();
        std::exit(0);
    }
}

}  // namespace pc

// What the window tests share: an X server of their own (Xvfb, on a display
// number it picks itself), a program run in a window and ended by a key or
// killed, and the window's pixels read back.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "child.h"

// Last: Xlib defines macros (None, Bool, ...) that other headers use as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kewotest {

inline std::string sh(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        std::size_t n = 0;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

inline bool installed(const char* tool) {
    return sh(std::string("command -v ") + tool + " 2>/dev/null").size() > 0;
}

// An X server with one screen of `size` ("WxH"); DISPLAY names it while it runs.
class Xserver {
public:
    explicit Xserver(const std::string& size) {
        if (!installed("Xvfb")) return;
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            std::string fd = std::to_string(fds[1]);
            std::string screen = size + "x24";
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (::poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return;
        setenv("DISPLAY", (":" + number).c_str(), 1);
        x_ = XOpenDisplay(nullptr);
    }
    ~Xserver() {
        if (x_) XCloseDisplay(x_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        unsetenv("DISPLAY");
    }
    Xserver(const Xserver&) = delete;
    Xserver& operator=(const Xserver&) = delete;
    Display* x() const { return x_; }
    // Ends the server at once, as a crash would. The test's own connection
    // is closed first: closing it after would end the test in Xlib's handler.
    void kill_now() {
        if (pid_ <= 0) return;
        if (x_) XCloseDisplay(x_);
        x_ = nullptr;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    Display* x_ = nullptr;
};

// A test suite sharing one X server for all its tests; a suite calls
// start_server with its screen size from its SetUpTestSuite.
class XSuite : public ::testing::Test {
protected:
    static inline Xserver* server = nullptr;
    static inline Display* x = nullptr;
    static void start_server(const std::string& size) {
        if (!installed("Xvfb") || !installed("xdotool")) return;
        server = new Xserver(size);
        x = server->x();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
        x = nullptr;
    }
    void SetUp() override {
        if (!installed("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
        if (!installed("xdotool")) GTEST_SKIP() << "xdotool is not installed";
        ASSERT_NE(x, nullptr) << "Xvfb did not start";
    }
    // What the window manager's close button sends.
    void close_window(unsigned long win) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = win;
        e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(x, win, False, NoEventMask, &e);
        XFlush(x);
    }
};

// SDL's video leaves blocks of the system's D-Bus libraries behind at exit,
// which the leak checker of a sanitized build would report; our own code is
// leak-checked in the headless runs.
inline const std::string no_leak_check = "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1";

// A program in a window; the destructor kills the window if the test bailed out.
class Session {
public:
    // Entries of `extra` come last, so they win over these defaults.
    Session(const std::string& program, const std::string& title, const std::vector<std::string>& extra) {
        std::vector<std::string> env = {"KEWO_VIDEO=sdl", "KEWO_SCRIPT=", no_leak_check};
        env.insert(env.end(), extra.begin(), extra.end());
        thread_ = std::thread([this, env, program] { result_ = run_program(program, env, 120); });
        std::string id = sh("timeout 60 xdotool search --sync --onlyvisible --name '^" + title +
                            "$' 2>/dev/null");
        win_ = std::strtoul(id.c_str(), nullptr, 10);
        if (win_) sh("xdotool windowfocus --sync " + std::to_string(win_) + " 2>/dev/null");
    }
    ~Session() {
        if (thread_.joinable()) {
            if (win_) sh("xdotool windowkill " + std::to_string(win_) + " 2>/dev/null");
            thread_.join();
        }
    }
    unsigned long window() const { return win_; }
    long pid() const { return std::atol(sh("xdotool getwindowpid " + std::to_string(win_) + " 2>/dev/null").c_str()); }
    void xdotool(const std::string& args) { sh("xdotool " + args); }
    const ChildResult& finish() {
        xdotool("key q");
        return wait();
    }
    const ChildResult& wait() {
        thread_.join();
        return result_;
    }

private:
    std::thread thread_;
    ChildResult result_;
    unsigned long win_ = 0;
};

struct Grab {
    int w = 0, h = 0;
    std::vector<uint32_t> rgb;
    uint32_t at(int px, int py) const { return rgb[std::size_t(py) * w + px]; }
};

// Xlib's own handler ends the process on any error; a window that is gone,
// or resized past the screen's edge while it is read, is a failed read.
inline int x_error_seen = 0;
inline int note_x_error(Display*, XErrorEvent* e) {
    x_error_seen = e->error_code;
    return 0;
}

// The window's pixels; empty when they cannot be read (a window must lie
// wholly on the screen for that).
inline Grab grab(Display* x, unsigned long win) {
    Grab g;
    XSync(x, False);
    x_error_seen = 0;
    auto previous = XSetErrorHandler(note_x_error);
    XWindowAttributes a{};
    XImage* img = nullptr;
    if (XGetWindowAttributes(x, win, &a))
        img = XGetImage(x, win, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    XSync(x, False);
    XSetErrorHandler(previous);
    if (!img || x_error_seen) {
        if (img) XDestroyImage(img);
        return g;
    }
    g.w = a.width;
    g.h = a.height;
    g.rgb.resize(std::size_t(g.w) * g.h);
    for (int py = 0; py < g.h; ++py)
        for (int px = 0; px < g.w; ++px)
            g.rgb[std::size_t(py) * g.w + px] = uint32_t(XGetPixel(img, px, py)) & 0xFFFFFF;
    XDestroyImage(img);
    return g;
}

// The window shows what it will: the picture, once the host presented it.
template <class Ready>
Grab grab_when(Display* x, unsigned long win, Ready ready, int tries = 200) {
    Grab g;
    for (int i = 0; i < tries; ++i) {
        g = grab(x, win);
        if (g.w > 0 && ready(g)) return g;
        usleep(20000);
    }
    return g;
}

}  // namespace kewotest

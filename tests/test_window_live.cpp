// The window as programs of every shape see it, under an X server of the
// test's own: drawing seen while it happens, a close that ends a program
// that never polls, no GPU libraries, the picture's pixels at every scale
// and after a resize, the default scale fitted to the screen, full screen,
// and what happens with no display at all.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "child.h"
#include "host/view.h"
#include "pc/machine.h"
#include "png_rgb.h"
#include "window_support.h"   // last: it brings Xlib's macros

namespace {

using kewotest::ChildResult;
using kewotest::Grab;
using kewotest::grab;
using kewotest::grab_when;
using kewotest::installed;
using kewotest::Session;

const std::string bin = std::string(KEWO_TEST_BINARY_DIR) + "/tests/programs/";
const std::string probe = bin + "probe";
const std::string painter = bin + "painter";

bool have_tools() { return installed("Xvfb") && installed("xdotool"); }

// One X server for the file, big enough for a window at scale 3.
class Live : public kewotest::XSuite {
protected:
    static void SetUpTestSuite() { start_server("2048x1600"); }
};

// The painter draws columns left to right for 2 s and never polls: the
// window shows some of them before the last is drawn.
TEST_F(Live, DrawingIsSeenWhileTheProgramDraws) {
    Session s(painter, "painter", {"PAINTER=draw", "KEWO_SCALE=1"});
    ASSERT_NE(s.window(), 0u);
    auto drawn = [](const Grab& g, int column) { return g.at(column * 16 + 8, 240) != 0; };
    Grab part = grab_when(x, s.window(), [&](const Grab& g) { return drawn(g, 2) && !drawn(g, 39); });
    ASSERT_EQ(part.w, 640);
    EXPECT_TRUE(drawn(part, 2) && !drawn(part, 39)) << "no picture part-way through the drawing";
    Grab whole = grab_when(x, s.window(), [&](const Grab& g) { return drawn(g, 39); });
    EXPECT_TRUE(drawn(whole, 39));
    EXPECT_EQ(whole.at(39 * 16 + 8, 240), pc::palette[39 % 15 + 1]);
    const ChildResult& r = s.finish();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "drawn\n");
}

// Closing the window of a program that computes without a single PC call:
// it is ended anyway, with status 0 and a line saying why.
TEST_F(Live, ClosingEndsAProgramThatNeverPolls) {
    Session s(painter, "painter", {"PAINTER=spin", "KEWO_SCALE=1"});
    ASSERT_NE(s.window(), 0u);
    grab_when(x, s.window(), [](const Grab& g) { return g.at(20, 20) == 0xAA0000; });
    close_window(s.window());
    const ChildResult& r = s.wait();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "spinning\n");
    EXPECT_NE(r.err.find("made no poll within 2 s"), std::string::npos) << r.err;
}

// SIGTERM and SIGHUP are a request to end, as Ctrl+C is: the program ends
// at its next poll with graphics closed and status 0, not killed by them.
TEST_F(Live, TermAndHangUpEndTheProgramAsCtrlCDoes) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        Session s(probe, "probe", {"PROBE=getch", "KEWO_SCALE=1"});
        ASSERT_NE(s.window(), 0u) << sig;
        grab_when(x, s.window(), [](const Grab& g) { return g.at(20, 20) == 0xAA0000; });
        long pid = s.pid();
        ASSERT_GT(pid, 0) << sig;
        ASSERT_EQ(kill(pid_t(pid), sig), 0);
        const ChildResult& r = s.wait();
        EXPECT_EQ(r.status, 0) << "signal " << sig << ": " << r.err;
        EXPECT_EQ(r.out, "") << sig;
    }
}

// The window is the window's own framebuffer: no GL, EGL, DRI, Vulkan or
// LLVM library is loaded. (libwayland-egl is a 20 KB shim SDL itself links
// against; it loads no driver.)
TEST_F(Live, NoGpuLibraryIsMapped) {
    Session s(probe, "probe", {"PROBE=getch"});
    ASSERT_NE(s.window(), 0u);
    grab_when(x, s.window(), [](const Grab& g) { return g.at(41, 41) == 0xAA0000; });
    long pid = s.pid();
    ASSERT_GT(pid, 0);
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    ASSERT_TRUE(maps.good());
    const std::regex gpu(R"((libGL|libEGL|libGLX|libGLdispatch|libGLES|libgallium|_dri\.so|libLLVM|libvulkan|libOSMesa))");
    std::string line, found;
    int lines = 0;
    while (std::getline(maps, line)) {
        ++lines;
        if (std::regex_search(line, gpu)) found += line + "\n";
    }
    EXPECT_GT(lines, 10);
    EXPECT_EQ(found, "");
    EXPECT_EQ(s.finish().status, 0);
}

// What the window should show: the snapshot scaled by area (each window
// pixel the average of the screen area it covers), centred 4:3, black around.
std::vector<uint32_t> expected(const std::vector<uint32_t>& px, int sw, int sh, int ww, int wh) {
    std::vector<uint32_t> out(std::size_t(ww) * wh, 0);
    pc::hosts::Rect r = pc::hosts::fit(ww, wh);
    for (int wy = 0; wy < r.h; ++wy)
        for (int wx = 0; wx < r.w; ++wx) {
            double y0 = double(wy) * sh / r.h, y1 = double(wy + 1) * sh / r.h;
            double x0 = double(wx) * sw / r.w, x1 = double(wx + 1) * sw / r.w;
            double c[3] = {0, 0, 0}, total = 0;
            for (int sy = int(y0); sy < sh && sy < y1; ++sy)
                for (int sx = int(x0); sx < sw && sx < x1; ++sx) {
                    double a = (std::min<double>(sy + 1, y1) - std::max<double>(sy, y0)) *
                               (std::min<double>(sx + 1, x1) - std::max<double>(sx, x0));
                    uint32_t p = px[std::size_t(sy) * sw + sx];
                    c[0] += a * (p >> 16 & 255);
                    c[1] += a * (p >> 8 & 255);
                    c[2] += a * (p & 255);
                    total += a;
                }
            uint32_t v = 0;
            for (double ch : c) v = v << 8 | uint32_t(std::lround(ch / total));
            out[std::size_t(r.y + wy) * ww + r.x + wx] = v;
        }
    return out;
}

int compare(const Grab& g, const std::vector<uint32_t>& want, const std::string& what) {
    int wrong = 0;
    for (int y = 0; y < g.h; ++y)
        for (int xx = 0; xx < g.w; ++xx) {
            uint32_t a = g.at(xx, y), b = want[std::size_t(y) * g.w + xx];
            int worst = 0;
            for (int sh = 0; sh < 24; sh += 8)
                worst = std::max(worst, std::abs(int(a >> sh & 255) - int(b >> sh & 255)));
            if (worst > 3 && ++wrong <= 5)
                ADD_FAILURE() << what << ": window (" << xx << ", " << y << ") shows " << std::hex << a
                              << ", expected " << b;
        }
    return wrong;
}

TEST_F(Live, WindowPixelsAreTheScreenScaledAtEveryScaleAndSize) {
    for (const char* adapter : {"vga", "ega"}) {
        char tmpl[] = "/tmp/kewo-scale-XXXXXX";
        std::string dir = mkdtemp(tmpl);
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        int sw = 640, sh = std::string(adapter) == "ega" ? 350 : 480;
        for (int scale : {1, 2, 3}) {
            std::string what = std::string(adapter) + " scale " + std::to_string(scale);
            ASSERT_EQ(chdir(dir.c_str()), 0);
            Session s(probe, "probe",
                      {"PROBE=getch", std::string("KEWO_ADAPTER=") + adapter, "KEWO_SCALE=" + std::to_string(scale)});
            ASSERT_EQ(chdir(here), 0);
            ASSERT_NE(s.window(), 0u) << what;
            int ww = 640 * scale, wh = 480 * scale;
            // The yellow bar's bottom-right corner is the last thing drawn.
            Grab g = grab_when(x, s.window(), [&](const Grab& g) {
                return g.w == ww && g.at(ww - 2, (sh - 2) * wh / sh) == 0xFFFF55;
            });
            std::string snap = dir + "/kewo-snap-000.png";
            unlink(snap.c_str());
            s.xdotool("key Print");
            for (int i = 0; i < 200 && access(snap.c_str(), F_OK) != 0; ++i) usleep(20000);
            int pw = 0, ph = 0;
            std::vector<uint32_t> px = kewotest::read_png_rgb(snap, pw, ph);
            ASSERT_EQ(pw, sw) << what;
            ASSERT_EQ(ph, sh) << what;
            ASSERT_EQ(g.w, ww) << what;
            ASSERT_EQ(g.h, wh) << what;
            EXPECT_EQ(compare(g, expected(px, sw, sh, ww, wh), what), 0) << what;
            if (scale == 2) {
                // A window of another shape: the picture centred, black around.
                s.xdotool("windowsize --sync " + std::to_string(s.window()) + " 1000 700");
                pc::hosts::Rect r = pc::hosts::fit(1000, 700);
                Grab z = grab_when(x, s.window(), [&](const Grab& g) {
                    return g.w == 1000 && g.h == 700 && g.at(r.x + r.w - 2, r.y + (sh - 2) * r.h / sh) == 0xFFFF55;
                });
                ASSERT_EQ(z.w, 1000) << what;
                EXPECT_EQ(compare(z, expected(px, sw, sh, 1000, 700), what + " resized to 1000x700"), 0);
            }
            EXPECT_EQ(s.finish().status, 0) << what;
        }
        std::system(("rm -rf " + dir).c_str());
    }
}

// Alt+Enter: the desktop's size with the picture centred in its shape, and
// back; the program never sees that Enter.
TEST_F(Live, AltEnterTogglesFullScreen) {
    Session s(probe, "probe", {"PROBE=getch", "KEWO_SCALE=1"});
    ASSERT_NE(s.window(), 0u);
    grab_when(x, s.window(), [](const Grab& g) { return g.at(20, 20) == 0xAA0000; });
    s.xdotool("key alt+Return");
    pc::hosts::Rect r = pc::hosts::fit(2048, 1600);
    Grab g = grab_when(x, s.window(), [&](const Grab& g) {
        return g.w == 2048 && g.h == 1600 && g.at(r.x + 20 * r.w / 640, r.y + 20 * r.h / 480) == 0xAA0000;
    });
    EXPECT_EQ(g.w, 2048);
    EXPECT_EQ(g.h, 1600);
    if (g.w == 2048) {
        EXPECT_EQ(g.at(1000, r.y / 2), 0u) << "black above the picture";
        EXPECT_EQ(g.at(r.x + 20 * r.w / 640, r.y + 20 * r.h / 480), 0xAA0000u);
    }
    s.xdotool("key alt+Return");
    g = grab_when(x, s.window(), [&](const Grab& g) { return g.w == 640 && g.at(20, 20) == 0xAA0000; });
    EXPECT_EQ(g.w, 640);
    EXPECT_EQ(g.h, 480);
    const ChildResult& res = s.finish();
    EXPECT_EQ(res.status, 0) << res.err;
    EXPECT_EQ(res.out.find("key 13"), std::string::npos) << res.out;
}

// Without KEWO_SCALE the window is the largest whole scale that fits.
TEST(Fit, DefaultScaleFitsTheScreen) {
    if (!have_tools()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    unsetenv("KEWO_SCALE");
    struct Case {
        const char* screen;
        int w, h;
    };
    for (const Case& c : {Case{"1024x768", 640, 480}, Case{"1600x1200", 1280, 960}, Case{"800x600", 640, 480}}) {
        kewotest::Xserver server(c.screen);
        ASSERT_NE(server.x(), nullptr) << c.screen;
        Session s(probe, "probe", {"PROBE=getch"});
        ASSERT_NE(s.window(), 0u) << c.screen;
        XWindowAttributes a{};
        ASSERT_TRUE(XGetWindowAttributes(server.x(), s.window(), &a));
        EXPECT_EQ(a.width, c.w) << c.screen;
        EXPECT_EQ(a.height, c.h) << c.screen;
        EXPECT_EQ(s.finish().status, 0) << c.screen;
    }
}

// No display: SDL's stand-in drivers count as none. The PC says so in one
// line and runs headless, or with KEWO_VIDEO=sdl stops with status 2.
TEST(NoDisplay, NoticeAndHeadlessOrTheDocumentedError) {
    char tmpl[] = "/tmp/kewo-nodisplay-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    std::string script = dir + "/q.script";
    std::ofstream(script) << "key q\n";
    for (const char* driver : {"", "offscreen", "dummy"}) {
        std::vector<std::string> env = {"DISPLAY=", "WAYLAND_DISPLAY=", std::string("SDL_VIDEODRIVER=") + driver,
                                        "PROBE=getch", "KEWO_VIDEO=", "KEWO_SCRIPT=" + script};
        ChildResult r = kewotest::run_program(probe, env);
        EXPECT_EQ(r.status, 0) << driver << ": " << r.err;
        EXPECT_EQ(r.out, "key 113\n") << driver;
        EXPECT_NE(r.err.find("running headless; set DISPLAY, or drive it with KEWO_SCRIPT; Ctrl+C ends it"),
                  std::string::npos)
            << driver << ": " << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;

        env = {"DISPLAY=", "WAYLAND_DISPLAY=", std::string("SDL_VIDEODRIVER=") + driver, "PROBE=getch",
               "KEWO_VIDEO=sdl", "KEWO_SCRIPT=" + script};
        r = kewotest::run_program(probe, env);
        EXPECT_EQ(r.status, pc::exit_bad_setting) << driver;
        EXPECT_EQ(r.err.rfind("KEWO_VIDEO=sdl: cannot open a display", 0), 0u) << driver << ": " << r.err;
        EXPECT_EQ(r.out, "") << driver;
    }
    std::system(("rm -rf " + dir).c_str());
}

}  // namespace

// The SDL2 host in a real window: the test starts its own X server (Xvfb),
// runs the probe program in it, drives the pointer and keys with xdotool
// and reads the window's pixels back. Also the picture's geometry, and the
// choice of host when there is no display.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "child.h"
#include "png_rgb.h"
#include "host/idle.h"
#include "host/scale.h"
#include "host/view.h"
#include "pc/machine.h"
#include "window_support.h"   // last: it brings Xlib's macros

namespace {

using kewotest::ChildResult;
using pc::hosts::Rect;

const std::string probe = std::string(KEWO_TEST_BINARY_DIR) + "/tests/programs/probe";

// ------------------------------------------------------------------ geometry

TEST(HostView, PictureFitsCentredIn43) {
    struct Case {
        int ow, oh;
        Rect want;
    };
    const Case cases[] = {
        {1280, 960, {0, 0, 1280, 960}},   {640, 480, {0, 0, 640, 480}},
        {1500, 960, {110, 0, 1280, 960}}, {1280, 1200, {0, 120, 1280, 960}},
        {641, 481, {0, 0, 641, 481}},     {3, 1, {1, 0, 1, 1}},
        {0, 480, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pc::hosts::fit(c.ow, c.oh), c.want) << c.ow << "x" << c.oh;
}

TEST(HostView, WindowPointsMapToScreenPixelsAndBack) {
    struct Case {
        int sw, sh, ow, oh;
    };
    const Case cases[] = {
        {640, 480, 1280, 960}, {640, 350, 1280, 960}, {640, 350, 640, 480},
        {640, 480, 1500, 1000}, {640, 350, 5120, 3840},
    };
    for (const Case& c : cases) {
        Rect r = pc::hosts::fit(c.ow, c.oh);
        for (int sy = 0; sy < c.sh; ++sy)
            for (int sx : {0, 1, 319, 638, 639}) {
                int wx = 0, wy = 0, bx = 0, by = 0;
                pc::hosts::to_window(r, c.sw, c.sh, sx, sy, wx, wy);
                pc::hosts::to_screen(r, c.sw, c.sh, wx, wy, bx, by);
                ASSERT_EQ(bx, sx) << c.sw << "x" << c.sh << " in " << c.ow << "x" << c.oh;
                ASSERT_EQ(by, sy) << c.sw << "x" << c.sh << " in " << c.ow << "x" << c.oh;
            }
        // The border around the picture lies off the screen; the driver clamps.
        int bx = 0, by = 0;
        pc::hosts::to_screen(r, c.sw, c.sh, r.x - 1, r.y + r.h, bx, by);
        EXPECT_LT(bx, 0);
        EXPECT_GE(by, c.sh);
    }
}

// The scaling tables: whole scales repeat pixels; other heights give every
// screen row the same share of window rows, each window row a blend of at
// most the two screen rows it straddles.
TEST(HostScale, TablesRepeatOrShareEvenly) {
    struct Case {
        int src, out;
    };
    const Case cases[] = {{640, 640}, {640, 1280}, {480, 1440}, {350, 960}, {350, 480},
                          {400, 960}, {200, 480}, {640, 933}, {480, 300}};
    for (const Case& c : cases) {
        pc::hosts::Axis axis;
        axis.build(c.src, c.out);
        ASSERT_EQ(axis.taps.size(), std::size_t(c.out));
        std::vector<double> share(std::size_t(c.src), 0);
        for (int o = 0; o < c.out; ++o) {
            const pc::hosts::Tap& t = axis.taps[std::size_t(o)];
            ASSERT_GE(t.a, 0);
            ASSERT_LT(t.a + (t.w > 0 ? 1 : 0), c.src) << c.src << " -> " << c.out << " at " << o;
            if (c.out % c.src == 0) {
                EXPECT_EQ(t, (pc::hosts::Tap{o / (c.out / c.src), 0}));
            }
            share[std::size_t(t.a)] += (256 - t.w) / 256.0;
            if (t.w) share[std::size_t(t.a + 1)] += t.w / 256.0;
            // Every screen pixel a window pixel uses knows it reaches it.
            EXPECT_LE(axis.first[std::size_t(t.a)], o);
            EXPECT_GE(axis.last[std::size_t(t.a)], o);
        }
        if (c.out < c.src) continue;
        for (int s = 0; s < c.src; ++s)
            EXPECT_NEAR(share[std::size_t(s)], double(c.out) / c.src, 0.01)
                << c.src << " -> " << c.out << ": screen pixel " << s;
    }
}

// ------------------------------------------------------------------ choice

// A program's loop as the window's rests see it, on a clock of its own: each
// poll comes `between` after the one before returned, and takes as long as
// the rest it was given.
struct Loop {
    using Clock = pc::hosts::Rester::Clock;
    pc::hosts::Rester rester;
    Clock::time_point t = Clock::time_point{} + std::chrono::seconds(1);
    Clock::duration poll(Clock::duration between, bool nothing_new) {
        t += between;
        Clock::duration rest = rester.next(t, nothing_new);
        t += rest + std::chrono::microseconds(1);
        rester.returned(t);
        return rest;
    }
    // The rests of `n` polls that find nothing, in milliseconds, 0 for none.
    std::vector<long> idle(int n, Clock::duration between) {
        std::vector<long> rests;
        for (int i = 0; i < n; ++i)
            rests.push_back(long(std::chrono::duration_cast<std::chrono::milliseconds>(poll(between, true)).count()));
        return rests;
    }
};

std::vector<long> resting(const std::vector<long>& rests) {
    std::vector<long> out;
    for (long r : rests)
        if (r) out.push_back(r);
    return out;
}

// A loop that only looks rests, in rests doubling to one timer tick; one that
// computes between its looks never does; input stops the rests, and a waiting
// loop back from it at once rests again after a few looks, without being
// measured afresh.
TEST(HostRest, WaitingLoopsRestGrowingToATickAndBusyOnesNever) {
    using std::chrono::microseconds;
    using std::chrono::milliseconds;
    Loop tight;
    std::vector<long> rests = resting(tight.idle(2000, microseconds(2)));
    ASSERT_GE(rests.size(), 9u);
    EXPECT_EQ(std::vector<long>(rests.begin(), rests.begin() + 9), (std::vector<long>{1, 2, 4, 8, 16, 32, 55, 55, 55}));

    struct Case {
        const char* what;
        microseconds between;
    };
    for (const Case& c : {Case{"computing 1 ms between looks", microseconds(1000)},
                          Case{"computing 60 us between looks", microseconds(60)}}) {
        Loop busy;
        EXPECT_EQ(resting(busy.idle(3000, c.between)), std::vector<long>{}) << c.what;
    }

    // Input: that poll does not rest, nor the few looks after it in which
    // the program answers it; then rests start at once, with no span spun,
    // as long as they were before the input, however many inputs came.
    EXPECT_EQ(tight.poll(microseconds(3), false), Loop::Clock::duration::zero());
    EXPECT_EQ(tight.poll(microseconds(3), false), Loop::Clock::duration::zero());
    EXPECT_EQ(tight.idle(10, microseconds(3)), (std::vector<long>{0, 0, 0, 0, 0, 0, 0, 55, 55, 55}));
    // A loop that was resting only 1 ms goes on doubling from there.
    Loop young;
    int looks = 0;
    while (young.poll(microseconds(2), true) == Loop::Clock::duration::zero() && ++looks < 5000) {}
    ASSERT_LT(looks, 5000);
    EXPECT_EQ(young.poll(microseconds(3), false), Loop::Clock::duration::zero());
    EXPECT_EQ(resting(young.idle(10, microseconds(3))), (std::vector<long>{1, 2, 4}));
    // A resting loop that starts computing between its looks, even only
    // 22 us, leaves its rests within a few looks, however long they were.
    for (auto between : {microseconds(22), microseconds(60)}) {
        Loop turning;
        ASSERT_EQ(resting(turning.idle(2000, microseconds(2))).back(), 55);
        std::vector<long> rests = turning.idle(2000, between);
        auto last = std::find_if(rests.rbegin(), rests.rend(), [](long r) { return r != 0; });
        EXPECT_LT(rests.rend() - last, 10) << between.count() << " us between looks: still resting after "
                                           << (rests.rend() - last) << " looks";
    }
    // Input the program then works on for 5 ms: it is measured afresh first.
    EXPECT_EQ(tight.poll(microseconds(3), false), Loop::Clock::duration::zero());
    EXPECT_EQ(tight.poll(milliseconds(5), true), Loop::Clock::duration::zero());
    EXPECT_EQ(tight.poll(microseconds(3), true), Loop::Clock::duration::zero());
}

// The rest itself is a wait that input from another thread ends at once.
TEST(HostRest, InputFromAnotherThreadEndsARest) {
    pc::reset();
    std::thread feeder([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        pc::input::key(pc::input::Key{0x1E, false, 0x1E61, true});
    });
    auto t0 = std::chrono::steady_clock::now();
    bool got = pc::input::rest(std::chrono::seconds(30));
    auto waited = std::chrono::steady_clock::now() - t0;
    feeder.join();
    EXPECT_TRUE(got);
    EXPECT_LT(waited, std::chrono::seconds(30)) << "the rest ran its whole length";
    pc::input::deliver();
}

TEST(HostChoice, WithoutDisplay) {
    std::vector<std::string> base = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11",
                                     "PROBE=getch"};
    char tmpl[] = "/tmp/kewo-choice-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    std::string script = dir + "/q.script";
    std::ofstream(script) << "key q\n";

    auto chosen = base;
    chosen.push_back("KEWO_VIDEO=");
    chosen.push_back("KEWO_SCRIPT=" + script);
    ChildResult r = kewotest::run_program(probe, chosen);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "key 113\n");
    EXPECT_NE(r.err.find("running headless"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;

    auto forced = base;
    forced.push_back("KEWO_VIDEO=sdl");
    r = kewotest::run_program(probe, forced);
    EXPECT_EQ(r.status, pc::exit_bad_setting);
    EXPECT_EQ(r.err.rfind("KEWO_VIDEO=sdl: cannot open a display", 0), 0u) << r.err;
    EXPECT_EQ(r.out, "");
    std::system(("rm -rf " + dir).c_str());
}

// ------------------------------------------------------------------ in a window

using kewotest::Grab;
using kewotest::grab;
using kewotest::grab_when;
using kewotest::installed;
using kewotest::no_leak_check;

// One X server for the whole file; its screen fits scale 2 at most.
class InWindow : public kewotest::XSuite {
protected:
    static void SetUpTestSuite() { start_server("1600x1200"); }
};

// The probe in a window, ended by typing q (or killed if the test bailed out).
class Session : public kewotest::Session {
public:
    explicit Session(const std::vector<std::string>& extra, const std::string& program = probe,
                     const std::string& title = "probe")
        : kewotest::Session(program, title, extra) {}
};

TEST_F(InWindow, OfTheDocumentedSizeAndTitle) {
    struct Case {
        const char* adapter;
        const char* scale;  // empty: the default
        int w, h;
    };
    const Case cases[] = {
        {"vga", "", 1280, 960}, {"ega", "", 1280, 960}, {"vga", "1", 640, 480}, {"ega", "3", 1920, 1440},
    };
    for (const Case& c : cases) {
        // With a display the window is also the host chosen by default.
        std::vector<std::string> env = {std::string("KEWO_ADAPTER=") + c.adapter, "KEWO_VIDEO="};
        if (*c.scale) env.push_back(std::string("KEWO_SCALE=") + c.scale);
        Session s(env);
        ASSERT_NE(s.window(), 0u) << c.adapter << " " << c.scale << ": no window titled probe";
        XWindowAttributes a{};
        ASSERT_TRUE(XGetWindowAttributes(x, s.window(), &a));
        EXPECT_EQ(a.width, c.w) << c.adapter << " scale " << c.scale;
        EXPECT_EQ(a.height, c.h) << c.adapter << " scale " << c.scale;
        const ChildResult& r = s.finish();
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
    }
}

// A script drives a program in a window as it does a headless one.
TEST_F(InWindow, ScriptsDriveTheWindowToo) {
    char tmpl[] = "/tmp/kewo-sdl-script-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    std::string script = dir + "/s.script";
    std::ofstream(script) << "click 20 21\nexpect 15 15 4\nexpect 15 15 2\n";
    ChildResult r =
        kewotest::run_program(probe, {"KEWO_VIDEO=sdl", "KEWO_SCRIPT=" + script, no_leak_check});
    std::system(("rm -rf " + dir).c_str());
    EXPECT_EQ(r.status, pc::exit_expect_failed) << r.err;
    EXPECT_NE(r.out.find("press 0 20 21\n"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("s.script:3: expect 15 15: found colour 4, expected colour 2"),
              std::string::npos)
        << r.err;
}

// A wider window: the picture keeps its shape, centred between black
// borders, and the pointer still lands on the pixel under it.
TEST_F(InWindow, ResizedWindowKeepsThePictureCentred) {
    Session s({});
    ASSERT_NE(s.window(), 0u);
    // The window opens centred; at the screen's left edge a window as wide
    // as the screen lies wholly on it, as reading its pixels needs.
    s.xdotool("windowmove --sync " + std::to_string(s.window()) + " 0 0");
    s.xdotool("windowsize --sync " + std::to_string(s.window()) + " 1600 960");
    // The red square's middle, screen (20, 20), is now 160 pixels further right.
    Grab g = grab_when(x, s.window(), [](const Grab& g) {
        return g.w == 1600 && g.at(160 + 41, 41) == 0xAA0000;
    });
    ASSERT_EQ(g.w, 1600);
    EXPECT_EQ(g.at(41, 41), 0x000000u);
    EXPECT_EQ(g.at(159, 20), 0x000000u);   // the border, left of the green square's row
    EXPECT_EQ(g.at(160 + 91, 41), 0x00AA00u);
    EXPECT_EQ(g.at(1440 + 10, 650), 0x000000u);   // right of the yellow bar: border
    EXPECT_EQ(g.at(1440 - 10, 650), 0xFFFF55u);
    s.xdotool("mousemove --window " + std::to_string(s.window()) + " 361 101 click 1");
    s.xdotool("mousemove --window " + std::to_string(s.window()) + " 10 500 click 1");
    const ChildResult& r = s.finish();
    EXPECT_NE(r.out.find("press 0 100 50\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("press 0 0 250\n"), std::string::npos) << r.out;
}

TEST_F(InWindow, PointerReachesTheDriverAsScreenPixels) {
    struct Case {
        const char* adapter;
        int wx, wy, button;   // window point, xdotool button (1 left, 2 middle, 3 right)
        const char* press;    // what the probe reports
    };
    const Case cases[] = {
        {"vga", 201, 101, 1, "press 0 100 50"},
        {"vga", 1279, 959, 3, "press 1 639 479"},
        {"vga", 0, 1, 2, "press 2 0 0"},
        {"ega", 640, 480, 1, "press 0 320 175"},
        {"ega", 3, 959, 3, "press 1 1 349"},
        {"ega", 1279, 2, 2, "press 2 639 0"},
    };
    for (const char* adapter : {"vga", "ega"}) {
        Session s({std::string("KEWO_ADAPTER=") + adapter});
        ASSERT_NE(s.window(), 0u);
        std::string want;
        for (const Case& c : cases) {
            if (std::string(c.adapter) != adapter) continue;
            s.xdotool("mousemove --window " + std::to_string(s.window()) + " " + std::to_string(c.wx) +
                      " " + std::to_string(c.wy) + " click " + std::to_string(c.button));
            want += std::string(c.press) + "\n";
        }
        const ChildResult& r = s.finish();
        EXPECT_EQ(r.status, 0) << r.err;
        std::string got;
        for (std::size_t at = 0; (at = r.out.find("press", at)) != std::string::npos;) {
            std::size_t end = r.out.find('\n', at);
            got += r.out.substr(at, end - at + 1);
            at = end;
        }
        EXPECT_EQ(got, want) << adapter << ":\n" << r.out;
    }
}

TEST_F(InWindow, KeysReachGetchAsPcCodes) {
    Session s({});
    ASSERT_NE(s.window(), 0u);
    s.xdotool("type 'a1 '");
    s.xdotool("key Return Escape BackSpace Tab ctrl+z Up Left F1 F12 Home Delete Next");
    const ChildResult& r = s.finish();
    EXPECT_EQ(r.status, 0) << r.err;
    std::string keys;
    for (std::size_t at = 0; (at = r.out.find("key", at)) != std::string::npos;) {
        std::size_t end = r.out.find('\n', at);
        keys += r.out.substr(at + 4, end - at - 4) + ",";
        at = end;
    }
    EXPECT_EQ(keys, "97,49,32,13,27,8,9,26,0 72,0 75,0 59,0 134,0 71,0 83,0 81,113,");
}

// The program moves the cursor (driver function 4): the host pointer follows.
TEST_F(InWindow, HostPointerFollowsTheProgram) {
    Session s({});
    ASSERT_NE(s.window(), 0u);
    s.xdotool("mousemove --window " + std::to_string(s.window()) + " 600 600");
    s.xdotool("key p");
    int wx = -1, wy = -1;
    for (int i = 0; i < 200 && !(wx == 201 && wy == 201); ++i) {
        Window root, child;
        int rx, ry;
        unsigned mask;
        XQueryPointer(x, s.window(), &root, &child, &rx, &ry, &wx, &wy, &mask);
        usleep(20000);
    }
    EXPECT_EQ(wx, 201);
    EXPECT_EQ(wy, 201);
    const ChildResult& r = s.finish();
    EXPECT_NE(r.out.find("key 112\nat 100 100 0\n"), std::string::npos) << r.out;
}


// Print Screen saves the screen with the cursor; the window must show the
// same pixels, each screen pixel's middle in the window holding its colour,
// the cursor included (drawn into the frame, not into the PC's screen).
TEST_F(InWindow, WindowShowsTheScreenAndCursorAsSnapshotted) {
    for (const char* adapter : {"vga", "ega"}) {
        char tmpl[] = "/tmp/kewo-snap-XXXXXX";
        std::string dir = mkdtemp(tmpl);
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        Session s({std::string("KEWO_ADAPTER=") + adapter});
        ASSERT_EQ(chdir(here), 0);
        ASSERT_NE(s.window(), 0u);
        int sw = 640, sh = std::string(adapter) == "ega" ? 350 : 480;
        Rect shown = pc::hosts::fit(1280, 960);
        // The cursor goes over the red square: its white body at (14, 16).
        // It goes far away first and is seen there, so that a cursor left
        // near the square by the last window (the pointer stays where it
        // was) is not taken for the one moved there.
        auto move_to = [&](int sx, int sy) {
            int cx = 0, cy = 0, bx = 0, by = 0;
            pc::hosts::to_window(shown, sw, sh, sx, sy, cx, cy);
            pc::hosts::to_window(shown, sw, sh, sx + 2, sy + 4, bx, by);
            s.xdotool("mousemove --window " + std::to_string(s.window()) + " " +
                      std::to_string(cx) + " " + std::to_string(cy));
            return grab_when(x, s.window(), [&](const Grab& g) { return g.at(bx, by) == 0xFFFFFF; });
        };
        move_to(300, 300);
        Grab g = move_to(12, 12);
        s.xdotool("key Print");
        std::string snap = dir + "/kewo-snap-000.png";
        for (int i = 0; i < 200 && access(snap.c_str(), F_OK) != 0; ++i) usleep(20000);
        const ChildResult& r = s.finish();
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("kewo-snap-000.png"), std::string::npos) << r.err;
        int pw = 0, ph = 0;
        std::vector<uint32_t> px = kewotest::read_png_rgb(snap, pw, ph);
        std::system(("rm -rf " + dir).c_str());
        ASSERT_EQ(pw, sw) << adapter;
        ASSERT_EQ(ph, sh) << adapter;
        ASSERT_EQ(g.w, 1280);
        ASSERT_EQ(g.h, 960);
        EXPECT_EQ(px[16 * sw + 14], 0xFFFFFFu) << adapter << ": the snapshot has the cursor";
        int wrong = 0;
        for (int y = 0; y < sh; ++y)
            for (int xx = 0; xx < sw; ++xx) {
                int wx = 0, wy = 0;
                pc::hosts::to_window(shown, sw, sh, xx, y, wx, wy);
                if (g.at(wx, wy) != px[std::size_t(y) * sw + xx] && ++wrong <= 5)
                    ADD_FAILURE() << adapter << ": screen (" << xx << ", " << y << ") is "
                                  << std::hex << px[std::size_t(y) * sw + xx] << ", window ("
                                  << std::dec << wx << ", " << wy << ") shows " << std::hex
                                  << g.at(wx, wy);
            }
        EXPECT_EQ(wrong, 0) << adapter;
    }
}

// Text mode in the window: the cursor after "hi" blinks (on and off both
// seen) while the program waits in getch, inside the PC.
TEST_F(InWindow, TextCursorBlinksWhileTheProgramWaits) {
    Session s({"PROBE=text", "KEWO_SCALE=1"});
    ASSERT_NE(s.window(), 0u);
    // Cell (2, 0), its scan line 15: window row 15 * 480 / 400 = 18.
    bool on = false, off = false;
    for (int i = 0; i < 100 && !(on && off); ++i) {
        Grab g = kewotest::grab(x, s.window());
        if (g.w > 0) (g.at(19, 18) == 0xAAAAAA ? on : off) = true;
        usleep(20000);
    }
    EXPECT_TRUE(on) << "the cursor is shown";
    EXPECT_TRUE(off) << "and blinks";
}

// EGA rows come out evenly: the probe's one-pixel white stripes (screen
// rows 200, 202, ... 218) each cover the same window height, 960 / 350 of a
// row, where stretching by repeating rows would make some 2 and some 3 tall.
TEST_F(InWindow, EgaRowsAreEvenlyTall) {
    Session s({"KEWO_ADAPTER=ega"});
    ASSERT_NE(s.window(), 0u);
    Grab g = grab_when(x, s.window(), [](const Grab& g) { return g.at(1270, 950) == 0xFFFF55; });
    s.finish();
    ASSERT_EQ(g.h, 960);
    const double height = 960.0 / 350;
    for (int row = 200; row < 220; row += 2) {
        // The window rows from half a black row above to half one below,
        // weighted by how white they are.
        double covered = 0;
        int from = int((row - 0.5) * height), to = int((row + 1.5) * height);
        for (int wy = from; wy <= to; ++wy) covered += (g.at(440, wy) & 0xFF) / 255.0;
        EXPECT_NEAR(covered, height, 0.2) << "screen row " << row;
    }
}

TEST_F(InWindow, ClosingTheWindowEndsTheProgramWithStatusZero) {
    Session s({});
    ASSERT_NE(s.window(), 0u);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = s.window();
    e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, s.window(), False, NoEventMask, &e);
    XFlush(x);
    const ChildResult& r = s.wait();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("key"), std::string::npos) << r.out;
}

}  // namespace

// The demo itself in the window: "Bug?", "OK", "Exit Demo" by the pointer,
// judged by the window's own pixels (scale 2: screen pixel p shows at 2p+1).
TEST_F(InWindow, DemoOpensAndClosesTheBoxAndExits) {
    const std::string demo = std::string(KEWO_TEST_BINARY_DIR) + "/TEST";
    Session s({}, demo, "TEST");
    ASSERT_NE(s.window(), 0u) << "no TEST window";
    auto at = [](const Grab& g, int sx, int sy) { return g.at(2 * sx + 1, 2 * sy + 1); };
    const uint32_t blue = 0x0000AA, grey = 0xAAAAAA, black = 0, white = 0xFFFFFF;

    Grab g = grab_when(x, s.window(), [&](const Grab& g) { return at(g, 5, 5) == blue; });
    ASSERT_EQ(g.w, 1280);
    EXPECT_EQ(at(g, 300, 300), grey);   // Test, inactive behind
    EXPECT_EQ(at(g, 13, 177), white);   // Exit Demo raised: white top-left corner
    EXPECT_EQ(at(g, 93, 187), grey);    // light grey bottom-right

    s.xdotool("mousemove --window " + std::to_string(s.window()) + " 255 365 click 1");
    g = grab_when(x, s.window(), [&](const Grab& g) { return at(g, 120, 120) == blue; });
    EXPECT_EQ(at(g, 120, 120), blue) << "no box";
    EXPECT_EQ(at(g, 124, 124), blue);   // its title bar
    EXPECT_EQ(at(g, 5, 5), grey);       // Testwindow inactive under it

    s.xdotool("mousemove --window " + std::to_string(s.window()) + " 429 395 click 1");
    g = grab_when(x, s.window(), [&](const Grab& g) { return at(g, 5, 5) == blue; });
    EXPECT_EQ(at(g, 5, 5), blue) << "Testwindow not active again";
    EXPECT_EQ(at(g, 340, 210), black);  // where the box was, outside the chain
    EXPECT_EQ(at(g, 250, 210), white);  // inside Test, redrawn

    s.xdotool("mousemove --window " + std::to_string(s.window()) + " 101 365 click 1");
    const ChildResult& r = s.wait();
    EXPECT_EQ(r.status, 0) << r.err;
}

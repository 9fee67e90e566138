// A window's life beyond the program's polls: a program that only writes
// to the text screen is shown live and ended by one SIGTERM; a program whose
// X server goes away, or whose window is killed, ends with status 1 instead
// of hanging or aborting.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "child.h"
#include "pc/machine.h"
#include "window_support.h"   // last: it brings Xlib's macros

namespace {

using kewotest::ChildResult;
using kewotest::Grab;
using kewotest::grab_when;
using Clock = std::chrono::steady_clock;

const std::string bin = std::string(KEWO_TEST_BINARY_DIR) + "/tests/programs/";

bool have_tools() { return kewotest::installed("Xvfb") && kewotest::installed("xdotool"); }

// The text screen's first cell, 'A' in light grey on black: some pixel of
// its 8 x 16 lit.
bool first_cell_written(const Grab& g) {
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            if (g.at(x, y) == 0xAAAAAA) return true;
    return false;
}

class Lifetime : public kewotest::XSuite {
protected:
    static void SetUpTestSuite() { start_server("1600x1200"); }
};

TEST_F(Lifetime, TextLoopIsShownLiveAndEndedByOneTerm) {
    auto start = Clock::now();
    kewotest::Session s(bin + "painter", "painter", {"PAINTER=text", "KEWO_SCALE=1"});
    ASSERT_NE(s.window(), 0u) << "a program that never polls opened no window";
    Grab g = grab_when(x, s.window(), first_cell_written);
    ASSERT_GT(g.w, 0);
    EXPECT_TRUE(first_cell_written(g)) << "the letters written are not shown";
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1)) << "shown, but not within a second";
    long pid = s.pid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid_t(pid), SIGTERM), 0);
    const ChildResult& r = s.wait();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "the program made no poll within 2 s of the signal to end: ended\n");
}

// The same without a window: the signal's grace alone ends it.
TEST(Unpolled, HeadlessTextLoopEndedByOneTerm) {
    std::string out = kewotest::sh(
        "KEWO_VIDEO=headless PAINTER=text " + bin + "painter >/dev/null 2>/tmp/kewo-unpolled.err & p=$!; "
        "sleep 0.5; kill -TERM $p; wait $p; echo $?; cat /tmp/kewo-unpolled.err; rm -f /tmp/kewo-unpolled.err");
    EXPECT_EQ(out, "0\nthe program made no poll within 2 s of the signal to end: ended\n");
}

// A script pictures and checks a program that never reads: after a wait,
// its steps that give no input are taken at the program's PC calls, and
// close ends it. The first cell's 'A' has light grey at (3, 2).
TEST(Unpolled, ScriptChecksAndEndsAProgramThatNeverReads) {
    char tmpl[] = "/tmp/kewo-unpolled-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    struct Case {
        const char* steps;
        int status;
        const char* err;
    };
    const Case cases[] = {
        {"wait 300\nexpect 3 2 7\nexpect 0 0 0\nsnap S\nclose\n", 0, ""},
        {"wait 300\nexpect 0 0 0\nwait 100\nexpect 3 2 4\nclose\n", pc::exit_expect_failed,
         "s.script:4: expect 3 2: found colour 7, expected colour 4\n"},
    };
    for (const Case& c : cases) {
        std::string steps = c.steps, snap = dir + "/s.png";
        if (std::size_t at = steps.find("snap S"); at != std::string::npos) steps.replace(at + 5, 1, snap);
        std::ofstream(dir + "/s.script") << steps;
        ChildResult r = kewotest::run_program(bin + "painter", {"KEWO_VIDEO=headless", "PAINTER=text",
                                                                "KEWO_SCRIPT=" + dir + "/s.script"});
        EXPECT_EQ(r.status, c.status) << c.steps << r.err;
        std::string err = r.err.substr(r.err.find('/') == 0 ? r.err.rfind('/', r.err.find(':')) + 1 : 0);
        EXPECT_EQ(err, c.err) << c.steps;
    }
    std::ifstream png(dir + "/s.png", std::ios::binary);
    char magic[4] = {};
    png.read(magic, 4);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    std::system(("rm -rf " + dir).c_str());
}

struct Ending {
    const char* program;
    const char* mode;   // PROBE= or PAINTER=
    const char* what;
};
const Ending endings[] = {
    {"probe", "PROBE=getch", "waiting in getch"},
    {"probe", "PROBE=events", "in a kbhit loop"},
    {"painter", "PAINTER=draw", "while drawing without a poll"},
};

// The X server ends under the program: status 1, one line, within 2 s.
// Each case on an X server of its own, which it kills.
TEST(LostDisplay, ServerKilledEndsTheProgramWithStatusOne) {
    if (!have_tools()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    for (const Ending& e : endings) {
        {
            kewotest::Xserver x("1024x768");
            ASSERT_NE(x.x(), nullptr);
            std::string program = e.program;
            kewotest::Session s(bin + program, program, {e.mode, "KEWO_SCALE=1"});
            ASSERT_NE(s.window(), 0u) << e.what;
            grab_when(x.x(), s.window(), [](const Grab& g) { return g.at(15, 15) != 0; });
            auto killed = Clock::now();
            x.kill_now();
            const ChildResult& r = s.wait();
            auto took = Clock::now() - killed;
            EXPECT_EQ(r.status, 1) << e.what << ": " << r.err;
            EXPECT_EQ(r.err, "the display was lost (its X connection ended): ended\n") << e.what;
            EXPECT_LT(took, std::chrono::milliseconds(2500)) << e.what << ": did not end within 2 s";
        }
    }
}
}  // namespace

namespace {
// The window killed by force (the X server drops the program's connection):
// the same end as a lost server; a close the program answers keeps status 0.
TEST_F(Lifetime, KilledWindowEndsTheProgramWithStatusOne) {
    kewotest::Session s(bin + "probe", "probe", {"PROBE=getch", "KEWO_SCALE=1"});
    ASSERT_NE(s.window(), 0u);
    grab_when(x, s.window(), [](const Grab& g) { return g.at(15, 15) == 0xAA0000; });
    s.xdotool("windowkill " + std::to_string(s.window()));
    const ChildResult& r = s.wait();
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, "the display was lost (its X connection ended): ended\n");
}
}  // namespace

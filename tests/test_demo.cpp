// The demo as a user meets it: build/TEST run as its own process on the
// headless host, driven by scripts, judged by its exit status and pixels.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <algorithm>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "child.h"

namespace {

using kewotest::ChildResult;

const std::string demo = std::string(KEWO_TEST_BINARY_DIR) + "/TEST";

struct TempDir {
    std::string path;
    TempDir() {
        char tmpl[] = "/tmp/kewo-demo-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { std::system(("rm -rf " + path).c_str()); }
};

ChildResult run_demo(const std::string& script, const TempDir& dir,
                     std::vector<std::string> env = {}, bool fixed_layout = false) {
    std::string file = dir.path + "/run.script";
    std::ofstream(file) << script;
    env.push_back("KEWO_VIDEO=headless");
    env.push_back("KEWO_SCRIPT=" + file);
    return kewotest::run_program(demo, env, 600, fixed_layout);
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Pixels of the first screen: Test inactive behind Testwindow, which is active.
const char* first_screen =
    "expect 5 5 1\n"          // Testwindow frame, active blue
    "expect 7 100 1\n"        // its third frame line
    "expect 8 100 15\n"       // the white line inside the frame
    "expect 9 9 1\n"          // title bar corner
    "expect 196 23 1\n"       // title bar, opposite corner
    "expect 100 24 15\n"      // client area under the title bar
    "expect 300 300 7\n"      // Test frame, inactive grey
    "expect 297 250 15\n"
    "expect 250 115 7\n"      // the visible part of Test's title bar
    "expect 250 200 15\n"     // Test's body beside Testwindow
    "expect 11 175 0\n"       // Exit Demo: black border
    "expect 12 176 0\n"
    "expect 13 177 15\n"      // raised face: three white corners
    "expect 93 177 15\n"
    "expect 13 187 15\n"
    "expect 93 187 7\n"       // and one light grey
    "expect 107 177 15\n"     // Bug?
    "expect 147 187 7\n"
    "expect 400 400 0\n"      // empty screen
    "expect 320 10 0\n";

// Pixels while the box is open over the inactive Testwindow.
const char* box_open =
    "expect 120 120 1\n"      // box frame, active
    "expect 124 124 1\n"      // its title bar
    "expect 346 138 1\n"
    "expect 200 190 0\n"      // OK's border
    "expect 202 192 15\n"     // OK raised
    "expect 226 202 7\n"
    "expect 5 5 7\n"          // Testwindow now inactive
    "expect 9 9 7\n"
    "expect 300 300 7\n";

// Pixels after OK: Testwindow active again, the box's area outside the chain black.
const char* box_closed =
    "expect 5 5 1\n"
    "expect 9 9 1\n"
    "expect 340 210 0\n"
    "expect 349 219 0\n"
    "expect 320 130 0\n"
    "expect 250 210 15\n"     // inside Test: redrawn
    "expect 300 220 7\n";     // Test's frame

const char* click_bug = "click 127 182\n";
const char* click_ok = "click 214 197\n";
const char* click_exit = "click 50 182\n";

TEST(Demo, ExitDemoEndsWithStatusZero) {
    TempDir dir;
    ChildResult r = run_demo(std::string(first_screen) + click_exit, dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST(Demo, BugOpensTheBoxAndOkClosesIt) {
    TempDir dir;
    std::string s = std::string(click_bug) + box_open + click_ok + box_closed +
                    click_bug + box_open + click_ok + box_closed + click_exit;
    ChildResult r = run_demo(s, dir);
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(Demo, PressOnBugReleasedOutsideStillOpensTheBox) {
    TempDir dir;
    std::string s = std::string("move 127 182\ndown left\nmove 400 400\nup left\n") + box_open +
                    click_ok + box_closed + click_exit;
    ChildResult r = run_demo(s, dir);
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(Demo, PressOutsideReleasedOnBugOpensNothing) {
    TempDir dir;
    std::string s = std::string("move 400 400\ndown left\nmove 127 182\nup left\n") + first_screen +
                    click_exit;
    ChildResult r = run_demo(s, dir);
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(Demo, ClicksOffTheButtonsChangeNoPixel) {
    TempDir dir;
    std::string a = dir.path + "/a.png", b = dir.path + "/b.png";
    std::string s = "move 0 0\nsnap " + a + "\n" +
                    "click 15 108\n"      // the check box Run
                    "click 20 67\n"       // label Hallo
                    "click 250 250\n"     // the visible part of Test
                    "click 500 400\n"     // empty screen
                    "click 5 5\n"         // Testwindow's frame
                    "move 0 0\nsnap " + b + "\n" + click_exit;
    ChildResult r = run_demo(s, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string pa = slurp(a), pb = slurp(b);
    ASSERT_FALSE(pa.empty());
    EXPECT_TRUE(pa == pb) << "the screen changed";
}

TEST(Demo, KeyWithCursorOnExitDemoEndsIt) {
    TempDir dir;
    ChildResult r = run_demo("move 50 182\nkey a\n", dir);
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(Demo, KeyWithCursorOnBugOpensTheBox) {
    TempDir dir;
    std::string s = std::string("move 127 182\nkey Enter\n") + box_open + click_ok + click_exit;
    ChildResult r = run_demo(s, dir);
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(Demo, WithoutMouseKeysEndEachWaitAndNothingIsClicked) {
    TempDir dir;
    // The program must still run when the script is done: the run then ends
    // with the script-ended status, not with the demo's own 0.
    std::string s = std::string(first_screen) + "key a\nkey Enter\nkey Esc\n" + click_exit +
                    click_bug + first_screen;
    ChildResult r = run_demo(s, dir, {"KEWO_MOUSE=none"});
    EXPECT_EQ(r.status, 3) << r.err;
}

// The soak test judges what boxes leave behind by the bytes the allocator
// holds as the demo exits (tests/programs/heap_report.cpp), not by peak
// memory: most of that is the libraries' pages, which the kernel maps in
// more or fewer of as the page cache of a busy machine comes and goes, so
// two equal runs differed by over 100 KB under a parallel test run.
const std::string programs = std::string(KEWO_TEST_BINARY_DIR) + "/tests/programs/";

// The bytes in use as `program` (the demo, built with the report) exits
// after n boxes; both scripts are equally long, so the script's own memory
// is the same: the shorter run clicks empty screen where the other opens boxes.
long heap_after_boxes(const std::string& program, int n, const TempDir& dir) {
    std::string s;
    for (int i = 0; i < 10000; ++i)
        s += i < n ? std::string(click_bug) + click_ok : "click 500 400\nclick 500 401\n";
    std::string file = dir.path + "/run.script", report = dir.path + "/heap.txt";
    std::ofstream(file) << s << click_exit;
    std::remove(report.c_str());
    ChildResult r = kewotest::run_program(
        program, {"KEWO_VIDEO=headless", "KEWO_SCRIPT=" + file, "KEWO_HEAP_REPORT=" + report}, 600);
    EXPECT_EQ(r.status, 0) << r.err;
    std::ifstream in(report);
    long bytes = -1;
    in >> bytes;
    EXPECT_GT(bytes, 0) << "no report from " << program;
    return bytes;
}

TEST(Demo, BoxesAreFreedOverManyCycles) {
#ifdef KEWO_SANITIZED
    GTEST_SKIP() << "the sanitizers' allocator keeps no such count; their leak check covers the demo";
#endif
    TempDir dir;
    // Whatever fills once (caches, the allocator's own bookkeeping) is full
    // after the first hundred boxes; a box that kept even its smallest block
    // (32 bytes) would leave over 300 KB after 9,900 more.
    long few = heap_after_boxes(programs + "demo_heap", 100, dir);
    long many = heap_after_boxes(programs + "demo_heap", 10000, dir);
    EXPECT_LT(many - few, 9900) << few << " bytes after 100 boxes, " << many << " after 10000";
}

// The same figure sees a demo whose boxes each leak one byte's block.
TEST(Demo, SoakFigureSeesABoxThatLeaksOneBlock) {
#ifdef KEWO_SANITIZED
    GTEST_SKIP() << "the sanitizers' allocator keeps no such count; their leak check covers the demo";
#endif
    TempDir dir;
    long few = heap_after_boxes(programs + "demo_leaky", 100, dir);
    long many = heap_after_boxes(programs + "demo_leaky", 10000, dir);
    EXPECT_GE(many - few, 9900 * 16) << few << " bytes after 100 boxes, " << many << " after 10000";
}

TEST(Demo, CtrlCEndsItAtItsNextPollWithStatusZero) {
    pid_t pid = fork();
    if (pid == 0) {
        setenv("KEWO_VIDEO", "headless", 1);
        unsetenv("KEWO_SCRIPT");
        execl(demo.c_str(), demo.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    usleep(1000 * 1000);   // long enough to be waiting in its loop
    kill(pid, SIGINT);
    int st = 0;
    for (int i = 0; i < 100 && waitpid(pid, &st, WNOHANG) == 0; ++i) usleep(50 * 1000);
    if (waitpid(pid, &st, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &st, 0);
        FAIL() << "still running 5 s after Ctrl+C";
    }
    ASSERT_TRUE(WIFEXITED(st)) << "ended by signal " << WTERMSIG(st);
    EXPECT_EQ(WEXITSTATUS(st), 0);
}

}  // namespace

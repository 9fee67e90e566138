// Scripted runs side by side on one X server: each script drives its own
// program, never the desktop's pointer, so twenty windows of the demo at
// once all finish with the snapshots one run alone makes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child.h"
#include "window_support.h"   // last: it brings Xlib's macros

namespace {

using kewotest::ChildResult;

const std::string demo = std::string(KEWO_TEST_BINARY_DIR) + "/TEST";

class ManyWindows : public kewotest::XSuite {
protected:
    static void SetUpTestSuite() { start_server("1600x1200"); }
};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Opens the box with Bug?, closes it with OK and ends with Exit Demo,
// snapping the screen (with the mouse cursor) after each step.
std::string script(const std::string& dir) {
    return "move 300 300\nsnap " + dir + "/0.png\n"
           "click 127 182\nexpect 120 120 1\nsnap " + dir + "/1.png\n"
           "click 214 197\nexpect 5 5 1\nsnap " + dir + "/2.png\n"
           "move 50 182\nsnap " + dir + "/3.png\n"
           "click 50 182\n";
}
const char* snaps[] = {"0.png", "1.png", "2.png", "3.png"};

struct Scripted {
    std::string dir;
    ChildResult result;
};

// Each run in a directory of its own, where its snapshots land.
void run_in(Scripted& run) {
    char tmpl[] = "/tmp/kewo-many-XXXXXX";
    run.dir = mkdtemp(tmpl);
    std::ofstream(run.dir + "/s.script") << script(run.dir);
    run.result = kewotest::run_program(demo, {"KEWO_VIDEO=sdl", "KEWO_SCALE=1",
                                              "KEWO_SCRIPT=" + run.dir + "/s.script",
                                              kewotest::no_leak_check},
                                       240);
}

TEST_F(ManyWindows, TwentyScriptedRunsFinishWithTheSnapshotsOfOneAlone) {
    Scripted alone;
    run_in(alone);
    ASSERT_EQ(alone.result.status, 0) << alone.result.err;
    std::vector<std::string> want;
    for (const char* f : snaps) {
        want.push_back(slurp(alone.dir + "/" + f));
        ASSERT_FALSE(want.back().empty()) << f;
    }
    EXPECT_NE(want[0], want[1]) << "the box did not open";

    std::vector<Scripted> runs(20);
    std::vector<std::thread> threads;
    for (Scripted& r : runs) threads.emplace_back([&r] { run_in(r); });
    for (std::thread& t : threads) t.join();
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].result.status, 0) << "run " << i << ": " << runs[i].result.err;
        for (std::size_t k = 0; k < want.size(); ++k)
            EXPECT_TRUE(slurp(runs[i].dir + "/" + snaps[k]) == want[k]) << "run " << i << ": " << snaps[k];
        std::system(("rm -rf " + runs[i].dir).c_str());
    }
    std::system(("rm -rf " + alone.dir).c_str());
}

}  // namespace

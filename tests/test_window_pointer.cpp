// The pointer and snapshots in the window, under an X server of the test's
// own: the display thread moves the mouse cursor itself, so it follows the
// pointer over a program that never polls, and a snapshot that program
// cannot take is taken from the last frame it published; a polling program
// still takes its own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "child.h"
#include "png_rgb.h"
#include "window_support.h"   // last: it brings Xlib's macros

namespace {

using kewotest::ChildResult;
using kewotest::Grab;
using kewotest::grab_when;
using kewotest::installed;
using kewotest::Session;

const std::string bin = std::string(KEWO_TEST_BINARY_DIR) + "/tests/programs/";
const std::string painter = bin + "painter";
const std::string probe = bin + "probe";

class WindowPointer : public kewotest::XSuite {
protected:
    static void SetUpTestSuite() { start_server("1280x1024"); }
    void SetUp() override {
        if (!installed("Xvfb") || !installed("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
        char tmpl[] = "/tmp/kewo-pointer-XXXXXX";
        dir_ = mkdtemp(tmpl);
    }
    void TearDown() override {
        if (!dir_.empty()) std::system(("rm -rf " + dir_).c_str());
    }
    // The snapshot `name` once it is complete (written under another name
    // and renamed), waiting up to 10 s; empty if none came.
    std::vector<uint32_t> snapshot(const std::string& name, int& w, int& h) {
        std::vector<uint32_t> px;
        for (int i = 0; i < 500 && px.empty(); ++i) {
            px = kewotest::read_png_rgb(dir_ + "/" + name, w, h);
            if (px.empty()) usleep(20000);
        }
        return px;
    }
    bool exists(const std::string& name) const { return access((dir_ + "/" + name).c_str(), F_OK) == 0; }
    std::string dir_;
};

// The default arrow is white on black: its cell has white pixels.
bool cursor_at(const Grab& g, int cx, int cy) {
    for (int y = cy; y < cy + 16 && y < g.h; ++y)
        for (int x = cx; x < cx + 16 && x < g.w; ++x)
            if (g.at(x, y) == 0xFFFFFF) return true;
    return false;
}

// The program shows the cursor and computes for ever: the pointer's moves
// are still shown, Print Screen still saves the picture as the window
// shows it, and closing ends the program as before.
TEST_F(WindowPointer, CursorAndSnapshotOverAProgramThatNeverPolls) {
    Session s(painter, "painter", {"PAINTER=pointer", "KEWO_SCALE=1", "KEWO_SNAPSHOTS=" + dir_});
    ASSERT_NE(s.window(), 0u);
    std::string win = std::to_string(s.window());
    Grab start = grab_when(x, s.window(), [](const Grab& g) { return g.at(20, 20) == 0xAA0000 && cursor_at(g, 320, 240); });
    ASSERT_TRUE(start.w == 640 && cursor_at(start, 320, 240)) << "the cursor is not shown at the screen's centre";
    for (int spot : {100, 200}) {
        s.xdotool("mousemove --window " + win + " " + std::to_string(spot) + " " + std::to_string(spot + 50));
        Grab moved = grab_when(x, s.window(), [&](const Grab& g) {
            return cursor_at(g, spot, spot + 50) && !cursor_at(g, 320, 240);
        });
        EXPECT_TRUE(cursor_at(moved, spot, spot + 50) && !cursor_at(moved, 320, 240))
            << "the cursor did not follow the pointer to " << spot << "," << spot + 50;
    }
    s.xdotool("key Print");
    int w = 0, h = 0;
    std::vector<uint32_t> png = snapshot("kewo-snap-000.png", w, h);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    Grab shown = grab_when(x, s.window(), [](const Grab& g) { return g.w == 640; });
    EXPECT_EQ(png, shown.rgb) << "the snapshot is not the picture the window shows";
    EXPECT_EQ(png[20 * 640 + 20], 0xAA0000u);
    close_window(s.window());
    const ChildResult& r = s.wait();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "spinning\n");
    EXPECT_NE(r.err.find("saved " + dir_ + "/kewo-snap-000.png"), std::string::npos) << r.err;
    EXPECT_FALSE(exists("kewo-snap-001.png"));
}

// A program waiting in getch takes the snapshot itself, once: the display
// does not save a second one after it.
TEST_F(WindowPointer, PollingProgramTakesItsOwnSnapshotOnce) {
    Session s(probe, "probe", {"PROBE=getch", "KEWO_SCALE=1", "KEWO_SNAPSHOTS=" + dir_});
    ASSERT_NE(s.window(), 0u);
    Grab shown = grab_when(x, s.window(), [](const Grab& g) { return g.at(20, 20) == 0xAA0000; });
    s.xdotool("key Print");
    int w = 0, h = 0;
    std::vector<uint32_t> png = snapshot("kewo-snap-000.png", w, h);
    ASSERT_EQ(w, 640);
    EXPECT_EQ(png, shown.rgb);
    usleep(600000);   // past the display's grace
    const ChildResult& r = s.finish();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(exists("kewo-snap-001.png")) << r.err;
}

}  // namespace

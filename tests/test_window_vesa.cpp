// The extended BIOS's 800x600 in a window: shown whole at 4:3, at the
// scale asked for, and snapshot at the mode's own size.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "child.h"
#include "png_rgb.h"
#include "window_support.h"   // last: it brings Xlib's macros

namespace {

using kewotest::Grab;
using kewotest::grab_when;
using kewotest::Session;

const std::string banked = std::string(KEWO_TEST_BINARY_DIR) + "/tests/programs/banked";

class WindowVesa : public kewotest::XSuite {
protected:
    static void SetUpTestSuite() { start_server("2048x1600"); }
};

TEST_F(WindowVesa, EightHundredBySixHundredFillsTheWindow) {
    char tmpl[] = "/tmp/kewo-vesa-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        Session s(banked, "banked", {"KEWO_SCALE=" + std::to_string(scale)});
        ASSERT_EQ(chdir(here), 0);
        ASSERT_NE(s.window(), 0u);
        const int ww = 640 * scale, wh = 480 * scale;
        // The window's point for the picture's (px, py).
        auto at = [&](const Grab& g, int px, int py) { return g.at(px * ww / 800, py * wh / 600); };
        // The yellow block is in the last bank, the last thing written.
        Grab g = grab_when(x, s.window(), [&](const Grab& g) {
            return g.w == ww && g.h == wh && at(g, 790, 590) == 0xFFFF55;
        });
        ASSERT_EQ(g.w, ww);
        ASSERT_EQ(g.h, wh);
        struct Point {
            int px, py;
            uint32_t rgb;
        };
        for (const Point& p : {Point{5, 5, 0x0000AA}, Point{190, 140, 0x0000AA}, Point{210, 160, 0x555555},
                               Point{400, 300, 0x555555}, Point{590, 440, 0x555555}, Point{610, 460, 0xFFFF55},
                               Point{795, 595, 0xFFFF55}, Point{795, 5, 0x555555}, Point{5, 595, 0x555555}})
            EXPECT_EQ(at(g, p.px, p.py), p.rgb) << p.px << "," << p.py;
        if (scale == 1) {
            // A snapshot is the picture, not the window: 800x600.
            std::string snap = dir + "/kewo-snap-000.png";
            s.xdotool("key Print");
            for (int i = 0; i < 200 && access(snap.c_str(), F_OK) != 0; ++i) usleep(20000);
            int pw = 0, ph = 0;
            std::vector<uint32_t> px = kewotest::read_png_rgb(snap, pw, ph);
            ASSERT_EQ(pw, 800);
            ASSERT_EQ(ph, 600);
            EXPECT_EQ(px[0], 0x0000AAu);
            EXPECT_EQ(px[std::size_t(599) * 800 + 799], 0xFFFF55u);
        }
        EXPECT_EQ(s.finish().status, 0);
    }
    std::system(("rm -rf " + dir).c_str());
}

}  // namespace

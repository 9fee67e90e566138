// The graphics layer: primitives pixel by pixel, clipping, the font, the
// adapter setting, the operation log and PNG snapshots.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bgi_canvas.h"
#include "child.h"
#include "pc/font.h"
#include "pc/dos.h"
#include "pc/graphics.h"
#include "pc/machine.h"

namespace {

namespace fs = std::filesystem;

// Lets a test start this same program again under other environment settings. The link is provided
// by Linux for the running process.
std::string self_path() { return fs::read_symlink("/proc/self/exe").string(); }

// Canvas, grab, blank, diff and grid: the graphics tests' shared helpers.
using namespace bgitest;

// The top bit of a font row is its leftmost pixel: column 0 tests 80h and column 7 tests 01h.
bool font_bit(unsigned char ch, int col, int row) { return pc::font8x8[ch][row] & (0x80 >> col); }

// Expected text: the glyph bits of each character, 8 pixels apart, in colour c.
void paint_text(Canvas& c, int x, int y, const std::string& text, uint8_t colour) {
    for (std::size_t i = 0; i < text.size(); ++i)
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col)
                if (font_bit(static_cast<unsigned char>(text[i]), col, row))
                    c.set(x + int(i) * 8 + col, y + row, colour);
}

// Each test starts in graphics mode on a fresh PC. Screen limits are read from the running mode,
// not written as constants, so the same tests hold at 350 and at 480 rows.
class Graphics : public ::testing::Test {
protected:
    void SetUp() override {
        pc::reset();
        int16_t driver = DETECT, mode = 0;
        initgraph(&driver, &mode, "");
        ASSERT_EQ(graphresult(), grOk);
        maxx = getmaxx();
        maxy = getmaxy();
    }
    void TearDown() override { closegraph(); }
    int maxx = 0, maxy = 0;
};

// ------------------------------------------------------------ start-up

// Also run in a child with KEWO_ADAPTER set, by AdapterSettingChoosesScreen.
TEST_F(Graphics, DetectFollowsAdapterAndLeavesBlackScreen) {
    // Leaves white pixels behind on purpose: if initgraph did not clear the screen, the comparison
    // with a blank one would find them.
    setfillstyle(SOLID_FILL, WHITE);
    bar(0, 0, 20, 20);
    closegraph();
    // -1 is no answer the test expects, so the mode checked below must have been written by
    // initgraph.
    int16_t driver = DETECT, mode = -1;
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);
    pc::Screen s = pc::screen();
    bool ega = pc::settings().adapter == pc::Adapter::ega;
    EXPECT_TRUE(s.on);
    EXPECT_EQ(driver, ega ? EGA : VGA);
    EXPECT_EQ(mode, ega ? EGAHI : VGAHI);
    EXPECT_EQ(s.width, 640);
    EXPECT_EQ(s.height, ega ? 350 : 480);
    EXPECT_EQ(getmaxx(), s.width - 1);
    EXPECT_EQ(getmaxy(), s.height - 1);
    EXPECT_EQ(diff(blank(), grab()), "");
    // The whole screen is the drawing area: a full-screen bar reaches every corner.
    setfillstyle(SOLID_FILL, LIGHTGRAY);
    bar(0, 0, getmaxx(), getmaxy());
    EXPECT_EQ(diff(blank(LIGHTGRAY), grab()), "");
    // Goes to stdout for AdapterSettingChoosesScreen, which searches the child's output for this
    // text. The wording has to match its table.
    std::printf("screen %dx%d driver %d\n", s.width, s.height, driver);
}

// Each adapter gets a process of its own, started with the variable already set. The filter limits
// the child to one test, which also keeps it from running this one again and starting children
// without end.
TEST(GraphicsAdapter, AdapterSettingChoosesScreen) {
    struct Case {
        const char* value;
        const char* want;
    } cases[] = {
        {"vga", "screen 640x480 driver 9"},
        {"ega", "screen 640x350 driver 3"},
    };
    for (const Case& c : cases) {
        kewotest::ChildResult r = kewotest::run_program(
            self_path(), {std::string("KEWO_ADAPTER=") + c.value, "KEWO_VIDEO=headless",
                          "GTEST_FILTER=Graphics.DetectFollowsAdapterAndLeavesBlackScreen"});
        EXPECT_EQ(r.status, 0) << "KEWO_ADAPTER=" << c.value << "\n" << r.out << r.err;
        EXPECT_NE(r.out.find(c.want), std::string::npos) << "KEWO_ADAPTER=" << c.value << "\n" << r.out;
    }
}

TEST(GraphicsAdapter, BadAdapterIsOneLineErrorAndStatus2) {
    for (const char* value : {"cga", "vga2", ""}) {
        kewotest::ChildResult r =
            kewotest::run_program(self_path(), {std::string("KEWO_ADAPTER=") + value, "KEWO_VIDEO=headless"});
        // The program must stop before its tests begin: the status is the one for a bad setting,
        // and the empty stdout checked below shows that not even the test runner printed anything.
        EXPECT_EQ(r.status, pc::exit_bad_setting) << "KEWO_ADAPTER='" << value << "'";
        EXPECT_NE(r.err.find("KEWO_ADAPTER"), std::string::npos) << r.err;
        // Needed before the next check: for an empty string, find gives npos and size() - 1 wraps
        // around to the same number, so the comparison would pass with no message at all.
        ASSERT_FALSE(r.err.empty());
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "not one line: " << r.err;
        EXPECT_EQ(r.out, "") << "KEWO_ADAPTER='" << value << "'";
    }
}

TEST(GraphicsAdapter, ParseSettingsReadsAdapter) {
    const char* old = std::getenv("KEWO_ADAPTER");
    // Copies the text, because the setenv calls below may invalidate the pointer from getenv.
    // Afterwards `old` serves only to tell whether the variable was set, so that it can be put
    // back or removed.
    std::string saved = old ? old : "";
    struct Case {
        const char* value;  // nullptr: unset
        bool ok;
        pc::Adapter want;
    } cases[] = {
        {nullptr, true, pc::Adapter::vga},
        {"vga", true, pc::Adapter::vga},
        {"ega", true, pc::Adapter::ega},
        {"Ega", true, pc::Adapter::ega},
        {"ega ", false, {}},
        {"mono", false, {}},
    };
    for (const Case& c : cases) {
        if (c.value) setenv("KEWO_ADAPTER", c.value, 1);
        else unsetenv("KEWO_ADAPTER");
        // A new Settings for each case, so a value parsed earlier cannot pass for the result of
        // this one.
        pc::Settings s;
        std::string err = pc::parse_settings(s);
        const char* shown = c.value ? c.value : "(unset)";
        if (c.ok) {
            EXPECT_EQ(err, "") << shown;
            EXPECT_EQ(s.adapter, c.want) << shown;
        } else {
            EXPECT_NE(err.find("KEWO_ADAPTER"), std::string::npos) << shown << ": " << err;
            EXPECT_EQ(err.find('\n'), std::string::npos) << shown << ": " << err;
        }
    }
    if (old) setenv("KEWO_ADAPTER", saved.c_str(), 1);
    else unsetenv("KEWO_ADAPTER");
}

TEST(GraphicsPalette, StandardSixteenColours) {
    // Entries are RRGGBB. Colours 0 to 7 use the levels 00 and AA, and 8 to 15 add 55 to every
    // channel. Colour 6 breaks the pattern: its green is halved, giving brown, AA5500, where
    // AAAA00 would be expected.
    const uint32_t want[16] = {
        0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
        0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
    };
    for (int i = 0; i < 16; ++i) EXPECT_EQ(pc::palette[i], want[i]) << "colour " << i;
}

// ------------------------------------------------------------ primitives

TEST_F(Graphics, SmallShapesMatchHandDrawnGrids) {
    // A character in `rows` is one pixel: a hex digit for its colour, a dot for black. The first
    // character of the first string is (1, 1), so for bar 2,2,4,3 the 7s begin at the second
    // character of the second string. The line from (1, 1) to (6, 3) has exact rows 1, 1.4, 1.8,
    // 2.2, 2.6 and 3, which round to the pairs drawn, and the same pixels are wanted from either
    // end.
    struct Case {
        const char* what;
        std::function<void()> draw;
        std::vector<std::string> rows;  // at (1, 1)
    } cases[] = {
        {"bar 2,2,4,3", [] { setfillstyle(SOLID_FILL, 7); bar(2, 2, 4, 3); },
         {"......", ".777..", ".777..", "......"}},
        {"bar inverted corners", [] { setfillstyle(SOLID_FILL, 7); bar(4, 3, 2, 2); },
         {"......", ".777..", ".777..", "......"}},
        {"bar one pixel", [] { setfillstyle(SOLID_FILL, 1); bar(3, 3, 3, 3); },
         {"....", "....", "..1."}},
        {"rectangle 1,1,5,4", [] { setcolor(15); rectangle(1, 1, 5, 4); },
         {"FFFFF.", "F...F.", "F...F.", "FFFFF.", "......"}},
        {"rectangle inverted corners", [] { setcolor(15); rectangle(5, 1, 1, 4); },
         {"FFFFF.", "F...F.", "F...F.", "FFFFF.", "......"}},
        {"rectangle one row", [] { setcolor(1); rectangle(1, 2, 4, 2); },
         {"......", "1111..", "......"}},
        {"line horizontal, right to left", [] { setcolor(7); line(5, 1, 2, 1); },
         {".7777.", "......"}},
        {"line vertical, bottom to top", [] { setcolor(7); line(1, 4, 1, 2); },
         {"..", "7.", "7.", "7.", ".."}},
        {"line 45 degrees", [] { setcolor(15); line(1, 1, 4, 4); },
         {"F....", ".F...", "..F..", "...F.", "....."}},
        {"line shallow slope", [] { setcolor(15); line(1, 1, 6, 3); },
         {"FF.....", "..FF...", "....FF."}},
        {"line shallow slope reversed", [] { setcolor(15); line(6, 3, 1, 1); },
         {"FF.....", "..FF...", "....FF."}},
        {"line steep slope", [] { setcolor(15); line(1, 1, 3, 6); },
         {"F..", "F..", ".F.", ".F.", "..F", "..F"}},
        {"line one point", [] { setcolor(2); line(2, 2, 2, 2); }, {"..", ".2"}},
        {"putpixel", [] { putpixel(3, 1, 12); }, {"..C"}},
    };
    for (const Case& c : cases) {
        // Clears what the last case drew. It leaves the fill colour black, so each bar in the
        // table sets its own.
        setfillstyle(SOLID_FILL, BLACK);
        bar(0, 0, int16_t(maxx), int16_t(maxy));
        c.draw();
        EXPECT_EQ(diff(grid(1, 1, c.rows), grab()), "") << c.what;
    }
}

TEST_F(Graphics, BarAndRectangleClipAtEveryEdge) {
    const int X = maxx, Y = maxy;
    // Held as int so the test's own arithmetic cannot overflow, and narrowed only in the calls.
    // The INT16_MIN case is a shape of a single point at the far end of the range, where negating
    // a 16-bit coordinate would overflow.
    struct Case {
        int l, t, r, b;
    } cases[] = {
        {-5, 10, 3, 20},              // left edge
        {X - 3, 10, X + 5, 20},       // right edge
        {10, -5, 20, 3},              // top edge
        {10, Y - 3, 20, Y + 5},       // bottom edge
        {-4, -4, 2, 2},               // corner
        {X + 6, Y + 6, X - 2, Y - 2}, // opposite corner, inverted
        {-32767, -32767, 32767, 32767},
        {32767, 32767, -32767, -32767},
        {-32767, 5, -100, 9},         // wholly off to the left
        {X + 1, 0, 32767, Y},         // wholly off to the right
        {0, Y + 1, X, 32767},         // wholly below
        {INT16_MIN, INT16_MIN, INT16_MIN, INT16_MIN},
    };
    for (const Case& c : cases) {
        // The expected picture is worked out from ordered corners, since inverted ones must draw
        // the same shape.
        const int l = std::min(c.l, c.r), r = std::max(c.l, c.r);
        const int t = std::min(c.t, c.b), b = std::max(c.t, c.b);
        const std::string args = std::to_string(c.l) + "," + std::to_string(c.t) + "," +
                                 std::to_string(c.r) + "," + std::to_string(c.b);

        // A blue background instead of black makes a stray black pixel show up as well as a stray
        // white one.
        setfillstyle(SOLID_FILL, BLUE);
        bar(0, 0, int16_t(X), int16_t(Y));
        setfillstyle(SOLID_FILL, WHITE);
        bar(int16_t(c.l), int16_t(c.t), int16_t(c.r), int16_t(c.b));
        Canvas want = blank(BLUE);
        want.paint([&](int x, int y) { return x >= l && x <= r && y >= t && y <= b; }, WHITE);
        EXPECT_EQ(diff(want, grab()), "") << "bar " << args;

        setfillstyle(SOLID_FILL, BLUE);
        bar(0, 0, int16_t(X), int16_t(Y));
        setcolor(LIGHTGRAY);
        rectangle(int16_t(c.l), int16_t(c.t), int16_t(c.r), int16_t(c.b));
        want = blank(BLUE);
        // Tests each screen pixel against the unclipped outline. A side beyond the edge is
        // therefore missing, not moved to the border: for -5,10,3,20 the right side at x = 3 and
        // parts of the top and bottom remain. The rectangle from -32767 to 32767 shows nothing,
        // though the bar of that size covers the screen.
        want.paint([&](int x, int y) {
            bool on_side = (x == l || x == r) && y >= t && y <= b;
            bool on_top = (y == t || y == b) && x >= l && x <= r;
            return on_side || on_top;
        }, LIGHTGRAY);
        EXPECT_EQ(diff(want, grab()), "") << "rectangle " << args;
    }
}

TEST_F(Graphics, LinesClipAndKeepTheirCourse) {
    const int X = maxx, Y = maxy;
    // Ends this far apart differ by up to 65534, which does not fit in 16 signed bits. `on`
    // describes the ideal unclipped line, so cutting it at the edge must not bend it: the falling
    // diagonal from (-32767, 32767) touches the screen at (0, 0) alone.
    struct Case {
        int x1, y1, x2, y2;
        std::function<bool(int, int)> on;  // which on-screen pixels it covers
    } cases[] = {
        {-32767, -32767, 32767, 32767, [](int x, int y) { return x == y; }},
        {32767, 32767, -32767, -32767, [](int x, int y) { return x == y; }},
        {-32767, 32767, 32767, -32767, [](int x, int y) { return x == 0 && y == 0; }},
        {-100, 50, X + 100, 50, [](int, int y) { return y == 50; }},
        {10, -32767, 10, 32767, [](int x, int) { return x == 10; }},
        {X, 0, X, Y, [X](int x, int) { return x == X; }},
        {0, Y, X, Y, [Y](int, int y) { return y == Y; }},
        {X + 1, 0, 32767, Y, [](int, int) { return false; }},
        {-1, -1, -32767, 5, [](int, int) { return false; }},
        {INT16_MIN, INT16_MAX, INT16_MIN, INT16_MIN, [](int, int) { return false; }},
    };
    for (const Case& c : cases) {
        setfillstyle(SOLID_FILL, BLACK);
        bar(0, 0, int16_t(X), int16_t(Y));
        setcolor(YELLOW);
        line(int16_t(c.x1), int16_t(c.y1), int16_t(c.x2), int16_t(c.y2));
        Canvas want = blank();
        want.paint(c.on, YELLOW);
        EXPECT_EQ(diff(want, grab()), "") << "line " << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2;
    }
}

TEST_F(Graphics, CornerToCornerLineIsUnbroken) {
    // A screen that is not square: the line is not a diagonal of the grid.
    setcolor(WHITE);
    line(0, 0, int16_t(maxx), int16_t(maxy));
    Canvas got = grab();
    EXPECT_EQ(got.at(0, 0), WHITE);
    EXPECT_EQ(got.at(maxx, maxy), WHITE);
    // Longer axis x: exactly one pixel per column, rows never skipping or going back.
    int prev = -1;
    // prev starts at -1, so the first row can only be 0; after that the row may stay or grow by
    // one. With the final check that it ends at maxy, this rules out gaps and steps back.
    for (int x = 0; x <= maxx; ++x) {
        int found = 0, row = -1;
        for (int y = 0; y <= maxy; ++y)
            if (got.at(x, y) == WHITE) ++found, row = y;
        ASSERT_EQ(found, 1) << "column " << x;
        ASSERT_TRUE(row == prev || row == prev + 1) << "column " << x << " row " << row;
        // Bresenham stays within half a pixel of the true line.
        double ideal = double(x) * maxy / maxx;
        // The small allowance is for rounding in the floating-point division, so that an exact
        // half does not fail.
        ASSERT_LE(std::abs(row - ideal), 0.5 + 1e-9) << "column " << x;
        prev = row;
    }
    EXPECT_EQ(prev, maxy);
}

TEST_F(Graphics, GetpixelReadsIndicesAndZeroOffScreen) {
    for (int c = 0; c < 16; ++c) putpixel(int16_t(c), 7, int16_t(c));
    for (int c = 0; c < 16; ++c) EXPECT_EQ(getpixel(int16_t(c), 7), c) << "colour " << c;
    // In a buffer stored row after row, x = -1 or x = maxx + 1 would land on a neighbouring row.
    // The comparison of the whole screen below shows that these writes reach no pixel anywhere.
    putpixel(-1, 0, WHITE);
    putpixel(int16_t(maxx + 1), 0, WHITE);
    putpixel(0, int16_t(maxy + 1), WHITE);
    putpixel(32767, -32768, WHITE);
    Canvas want = blank();
    for (int c = 0; c < 16; ++c) want.set(c, 7, uint8_t(c));
    EXPECT_EQ(diff(want, grab()), "");
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {maxx + 1, 0}, {0, maxy + 1}, {32767, 32767}})
        EXPECT_EQ(getpixel(int16_t(x), int16_t(y)), 0) << x << "," << y;
}

TEST_F(Graphics, DrawingWithGraphicsOffDoesNothing) {
    closegraph();
    EXPECT_FALSE(pc::screen().on);
    // There is no framebuffer while graphics is off, so each drawing call below has to notice that
    // before it touches memory.
    EXPECT_EQ(pc::screen().pixels, nullptr);
    setcolor(WHITE);
    setfillstyle(SOLID_FILL, WHITE);
    bar(0, 0, 10, 10);
    rectangle(0, 0, 10, 10);
    line(0, 0, 10, 10);
    outtextxy(0, 0, "A");
    putpixel(1, 1, WHITE);
    EXPECT_EQ(getpixel(1, 1), 0);
    EXPECT_EQ(getmaxx(), 0);
    // Back on: the screen starts black again, none of the above shows.
    int16_t driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    // A black screen also shows that the calls made while off were dropped, not kept and drawn
    // later.
    EXPECT_EQ(diff(blank(), grab()), "");
}

// ------------------------------------------------------------ font and text

TEST(GraphicsFont, TableIsInCodePage437Order) {
    auto row_is = [](unsigned char ch, uint8_t bits) {
        for (int r = 0; r < 8; ++r)
            if (pc::font8x8[ch][r] != bits) return false;
        return true;
    };
    // The codes from 80h up are what tell code page 437 from others: DBh, B3h and DCh are block
    // and line pieces here, where Latin-1 has accented letters.
    EXPECT_TRUE(row_is(0x00, 0x00)) << "code 0 is blank";
    EXPECT_TRUE(row_is(' ', 0x00)) << "space";
    EXPECT_TRUE(row_is(0xDB, 0xFF)) << "full block";
    // Single vertical line: the same bits on every row, and some set.
    EXPECT_NE(pc::font8x8[0xB3][0], 0);
    EXPECT_TRUE(row_is(0xB3, pc::font8x8[0xB3][0])) << "vertical line";
    // Lower half block: top four rows empty, bottom four full.
    for (int r = 0; r < 8; ++r) EXPECT_EQ(pc::font8x8[0xDC][r], r < 4 ? 0x00 : 0xFF) << "row " << r;
    // Letters are drawn and distinct from each other.
    for (int ch : {int('A'), int('a'), int('Z'), int('0'), 0x01, 0x80, 0xE1}) {
        int bits = 0;
        for (int r = 0; r < 8; ++r) bits += __builtin_popcount(pc::font8x8[ch][r]);
        EXPECT_GT(bits, 4) << "code " << int(ch);
    }
    // These pairs look alike or share a letter, so a glyph copied into the wrong slot or a case
    // folded onto the other would be caught.
    for (auto [a, b] : {std::pair{'A', 'B'}, {'O', '0'}, {'l', '1'}, {'a', 'A'}})
        EXPECT_NE(std::memcmp(pc::font8x8[(unsigned char)a], pc::font8x8[(unsigned char)b], 8), 0)
            << a << " vs " << b;
}

TEST_F(Graphics, TextSetsOnlyGlyphPixels) {
    // The last string mixes a control code, a block, a line piece and a letter. Its final escape
    // ends before the g because g is not a hex digit.
    struct Case {
        int x, y;
        std::string text;
    } cases[] = {
        {100, 40, "A"},
        {200, 60, "Hi!"},
        {20, 20, "\x01\xDB\xC4g"},
    };
    for (const Case& c : cases) {
        // Text must leave the background visible between strokes. On blue, a cell filled with
        // black would differ from the expected picture.
        setfillstyle(SOLID_FILL, BLUE);
        bar(0, 0, int16_t(maxx), int16_t(maxy));
        setcolor(YELLOW);
        outtextxy(int16_t(c.x), int16_t(c.y), c.text.c_str());
        Canvas want = blank(BLUE);
        paint_text(want, c.x, c.y, c.text, YELLOW);
        EXPECT_EQ(diff(want, grab()), "") << "'" << c.text << "' at " << c.x << "," << c.y;
    }
    // 'A' pixel by pixel: its cell has both set and unset pixels, as the table says.
    setfillstyle(SOLID_FILL, BLUE);
    bar(0, 0, int16_t(maxx), int16_t(maxy));
    // Drawn in the yellow that the loop above left set.
    outtextxy(100, 40, "A");
    Canvas got = grab();
    int set = 0, unset = 0;
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col) {
            uint8_t p = got.at(100 + col, 40 + row);
            EXPECT_EQ(p, font_bit('A', col, row) ? YELLOW : BLUE) << "col " << col << " row " << row;
            (p == YELLOW ? set : unset)++;
        }
    // Both counts must be positive, or a blank or solid glyph could agree with the table and prove
    // nothing.
    EXPECT_GT(set, 0);
    EXPECT_GT(unset, 0);
}

TEST_F(Graphics, TextClipsAtScreenEdges) {
    const int X = maxx, Y = maxy;
    // With eight pixels to a character, x = X - 12 shows the first W whole and five columns of the
    // second. At x = -24 three characters end just before column 0, so the A is complete. 300
    // characters from -32768 reach only -30368, and y = -8 puts the last glyph row at -1.
    struct Case {
        int x, y;
        std::string text;
    } cases[] = {
        {-3, -2, "AB"},                     // top-left, partly off
        {X - 4, Y - 4, "AB"},               // bottom-right, partly off
        {X - 12, 100, "WWWWWWWWWWWWWWWW"},  // runs off the right
        {-24, 100, "xyzA"},                 // the first three wholly off the left
        {32767, 32767, "far"},
        {-32768, -32768, "far"},
        {-32768, 100, std::string(300, 'M')},  // a long run entirely left of the screen
        {100, Y + 1, "below"},
        {100, -8, "above"},
    };
    for (const Case& c : cases) {
        setfillstyle(SOLID_FILL, BLACK);
        bar(0, 0, int16_t(X), int16_t(Y));
        setcolor(LIGHTGREEN);
        outtextxy(int16_t(c.x), int16_t(c.y), c.text.c_str());
        Canvas want = blank();
        paint_text(want, c.x, c.y, c.text, LIGHTGREEN);
        EXPECT_EQ(diff(want, grab()), "") << "'" << c.text.substr(0, 20) << "' at " << c.x << "," << c.y;
    }
    outtextxy(0, 0, nullptr);  // no text at all: nothing drawn, no crash
    // The screen is blank at this point only because the last case of the loop, "above", draws
    // nothing visible. A case added after it that does show would need the screen cleared first.
    EXPECT_EQ(diff(blank(), grab()), "");
}

// ------------------------------------------------------------ operation log

TEST_F(Graphics, OpLogRecordsOperationsInOrder) {
    pc::oplog_start();
    setcolor(7);
    setfillstyle(SOLID_FILL, 1);
    bar(1, 2, 3, 4);
    // Coordinates off the screen are there to show that the log keeps arguments as passed, before
    // any clipping.
    rectangle(-5, 6, 7, 32767);
    line(9, 8, 7, 6);
    outtextxy(10, 20, "Hi");
    putpixel(1, 1, 15);
    closegraph();
    std::vector<pc::GraphOp> got = pc::oplog_stop();
    // An entry is the call's name, its integer arguments in order, and its text, which only
    // outtextxy fills here. setfillstyle shows 1 twice: the pattern, SOLID_FILL, and then the
    // colour.
    std::vector<pc::GraphOp> want = {
        {"setcolor", {7}, ""},
        {"setfillstyle", {1, 1}, ""},
        {"bar", {1, 2, 3, 4}, ""},
        {"rectangle", {-5, 6, 7, 32767}, ""},
        {"line", {9, 8, 7, 6}, ""},
        {"outtextxy", {10, 20}, "Hi"},
        {"putpixel", {1, 1, 15}, ""},
        {"closegraph", {}, ""},
    };
    // Stops the test on a length mismatch, since the loop below indexes `got` by the size of
    // `want`.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "entry " << i << ": " << got[i].name;

    // Stopped: nothing more is recorded; started again: only what follows.
    bar(0, 0, 1, 1);
    pc::oplog_start();
    pc::oplog_note("marker", {42});
    int16_t driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    got = pc::oplog_stop();
    // Exactly two: the bar drawn while stopped is missing, and so are the eight entries of the
    // first recording. A note from outside the graphics calls takes its place in the same
    // sequence.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], (pc::GraphOp{"marker", {42}, ""}));
    EXPECT_EQ(got[1].name, "initgraph");
}

// ------------------------------------------------------------ PNG snapshots

struct Png {
    // Stays false until the whole file has been read, so a caller checks it before using the other
    // fields.
    bool ok = false;
    std::string error;
    int w = 0, h = 0, colour_type = -1;
    std::vector<uint32_t> palette;
    std::vector<uint8_t> px;  // palette indices
};

// Reads a file back through libpng, so the tests judge what a standard decoder sees and not what
// save_png meant to write. The pixels stay palette indices and are not turned into RGB, which lets
// them be compared directly with the screen.
Png read_png(const std::string& path) {
    Png out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        out.error = "cannot open";
        return out;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Declared ahead of setjmp so that a libpng error, which jumps back there, does not skip over
    // the vector's construction or destruction.
    std::vector<png_bytep> rows;
    // With no error handler given, libpng reports a fatal error by jumping back to this point,
    // where setjmp then returns nonzero. Any failure in the calls below ends up here, and this
    // branch releases the reader and closes the file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        out.ok = false;
        out.error = "libpng error";
        return out;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    out.w = int(png_get_image_width(png, info));
    out.h = int(png_get_image_height(png, info));
    out.colour_type = png_get_color_type(png, info);
    png_colorp plte = nullptr;
    int n = 0;
    if (png_get_PLTE(png, info, &plte, &n))
        for (int i = 0; i < n; ++i)
            out.palette.push_back(uint32_t(plte[i].red) << 16 | uint32_t(plte[i].green) << 8 | plte[i].blue);
    png_set_packing(png);  // one index a byte
    // Has to follow png_set_packing: it applies the requested conversion, after which a row takes
    // one byte for each pixel, the size the buffer below relies on.
    png_read_update_info(png, info);
    out.px.resize(std::size_t(out.w) * out.h);
    rows.resize(std::size_t(out.h));
    // libpng writes through these pointers into `px`, so the vector must not be resized between
    // here and the end of the read.
    for (int y = 0; y < out.h; ++y) rows[y] = out.px.data() + std::size_t(y) * out.w;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    out.ok = true;
    return out;
}

// Adds a directory for the files a test writes. The process number in its name keeps test programs
// running side by side apart.
class GraphicsPng : public Graphics {
protected:
    void SetUp() override {
        Graphics::SetUp();
        dir = fs::temp_directory_path() / ("kewo_png_" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        Graphics::TearDown();
        // The overload with an error code does not throw, so a failed clean-up cannot turn into a
        // test failure.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Lists directories as well as files, in no fixed order. The tests compare it with a single
    // name, for which the order does not matter.
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
        return out;
    }
    fs::path dir;
};

// Sixteen bars of 40 pixels fill the 640 columns, bar 15 covering 600 to 639, so every palette
// index occurs in the picture. The text and the diagonal add detail that a shifted or skewed row
// would spoil.
void draw_sample() {
    for (int c = 0; c < 16; ++c) {
        setfillstyle(SOLID_FILL, int16_t(c));
        bar(int16_t(c * 40), 0, int16_t(c * 40 + 39), 30);
    }
    setcolor(WHITE);
    outtextxy(5, 100, "KEWO");
    line(0, 0, getmaxx(), getmaxy());
}

TEST_F(GraphicsPng, ReadsBackAtTrueSizeWithPalette) {
    draw_sample();
    const std::string path = (dir / "shot.png").string();
    ASSERT_TRUE(pc::save_png(path, false));
    Png png = read_png(path);
    ASSERT_TRUE(png.ok) << png.error;
    Canvas screen = grab();
    EXPECT_EQ(png.w, screen.w);
    EXPECT_EQ(png.h, screen.h);
    EXPECT_EQ(png.colour_type, PNG_COLOR_TYPE_PALETTE);
    ASSERT_EQ(png.palette.size(), 16u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(png.palette[i], pc::palette[i]) << "entry " << i;
    // Compares every pixel with the framebuffer, index by index; together with the palette check
    // above this fixes both the picture and its colours.
    EXPECT_EQ(diff(screen, Canvas{png.w, png.h, png.px}), "");
    EXPECT_EQ(files(), std::vector<std::string>{"shot.png"}) << "temporary file left behind";
}

TEST_F(GraphicsPng, CursorAppearsOnlyWhenAsked) {
    if (!pc::settings().mouse) GTEST_SKIP() << "KEWO_MOUSE=none: no driver to show a cursor";
    setfillstyle(SOLID_FILL, BLUE);
    bar(0, 0, int16_t(maxx), int16_t(maxy));
    // A cursor of our own: row 0 clears then sets its first pixel (white) and
    // clears the second (black); row 1 inverts its first pixel; the rest is clear.
    uint16_t masks[32];
    // The mouse driver takes 16 words that are ANDed with the screen and then 16 that are XORed,
    // one word a row with the top bit leftmost. FFFFh followed by 0 leaves a row as it was.
    for (int i = 0; i < 16; ++i) masks[i] = 0xFFFF, masks[16 + i] = 0;
    masks[0] = 0x0000;
    masks[16] = 0x8000;
    masks[17] = 0x8000;
    union REGS r{};
    struct SREGS s{};
    // Function 0 resets the driver and answers FFFFh in AX when there is one. It comes first, as a
    // reset would undo the cursor shape and visibility set below.
    r.x.ax = 0;
    int86(0x33, &r, &r);
    ASSERT_EQ(r.x.ax, 0xFFFF) << "no mouse driver";
    // Function 9 sets the graphics cursor: BX and CX give the hot spot's column and row, and ES:DX
    // points to the 32 mask words.
    r.x.ax = 9;
    r.x.bx = 2;  // hot spot (2, 1)
    r.x.cx = 1;
    r.x.dx = FP_OFF(masks);
    s.es = FP_SEG(masks);
    int86x(0x33, &r, &r, &s);
    // The driver places the hot spot, not the corner, at this position: (52, 31) less (2, 1) puts
    // the top-left pixel at (50, 30).
    pc::mouse::move(52, 31);
    r.x.ax = 1;
    int86(0x33, &r, &r);
    pc::mouse::Cursor cur = pc::mouse::cursor();
    ASSERT_TRUE(cur.shown);
    ASSERT_EQ(cur.x, 52);
    ASSERT_EQ(cur.y, 31);

    Canvas plain = grab();
    Canvas with = plain;
    // Row 0 covers columns 50 to 65: its AND word of 0 blackens all sixteen, then 8000h turns the
    // first one white.
    with.set(50, 30, WHITE);
    with.set(51, 30, BLACK);
    for (int x = 52; x < 66; ++x) with.set(x, 30, BLACK);
    // The one XOR bit of row 1 over an AND word of FFFFh flips all four colour bits: blue, 1,
    // becomes 14.
    with.set(50, 31, BLUE ^ 0x0F);

    const std::string a = (dir / "plain.png").string(), b = (dir / "cursor.png").string();
    ASSERT_TRUE(pc::save_png(a, false));
    ASSERT_TRUE(pc::save_png(b, true));
    Png pa = read_png(a), pb = read_png(b);
    ASSERT_TRUE(pa.ok && pb.ok) << pa.error << pb.error;
    EXPECT_EQ(diff(plain, Canvas{pa.w, pa.h, pa.px}), "") << "without cursor";
    EXPECT_EQ(diff(with, Canvas{pb.w, pb.h, pb.px}), "") << "with cursor";
    // The cursor is laid over a copy of the picture when a snapshot asks for it, so the screen
    // itself must be the same after both saves.
    EXPECT_EQ(diff(plain, grab()), "") << "the cursor never reaches the framebuffer";

    // A cursor hanging off the left edge is cut, not wrapped: its top-left is
    // (-2, 0), so only columns 2..15 of row 0 (cleared to black) show.
    pc::mouse::move(0, 1);
    std::vector<uint8_t> composed;
    pc::compose(composed, true);
    Canvas corner = plain;
    // Cursor columns 2 to 15 fall on screen columns 0 to 13. The inverted pixel of row 1 is in
    // column 0 of the cursor, at x = -2, so it does not appear.
    for (int x = 0; x < 14; ++x) corner.set(x, 0, BLACK);
    EXPECT_EQ(diff(corner, Canvas{plain.w, plain.h, composed}), "") << "cursor at the corner";
}

TEST_F(GraphicsPng, FailsCleanly) {
    draw_sample();
    // Where nothing can be written, or the name is taken by a directory.
    fs::create_directories(dir / "taken.png");
    // Three ways to fail: a parent directory that does not exist, a name that already belongs to a
    // directory, and no name at all. Each must return false, and the listing afterwards shows that
    // no partial or temporary file stays in the test's directory.
    for (const std::string& path : {(dir / "missing" / "x.png").string(), (dir / "taken.png").string(),
                                    std::string()}) {
        EXPECT_FALSE(pc::save_png(path, false)) << "'" << path << "'";
    }
    EXPECT_EQ(files(), std::vector<std::string>{"taken.png"}) << "something was left behind";
    // Graphics mode off: the text screen is what is shown, at 640 x 400.
    closegraph();
    // Saving still succeeds with no graphics framebuffer: the size of the result shows that the
    // picture comes from the text screen and not from the last graphics one.
    ASSERT_TRUE(pc::save_png((dir / "text.png").string(), false));
    Png text = read_png((dir / "text.png").string());
    EXPECT_EQ(text.w, 640);
    EXPECT_EQ(text.h, 400);
}

}  // namespace

// Lines: styles and widths pixel by pixel, the write mode, the current
// position, polylines, the viewport, and lines far beyond the screen.
#include <chrono>
#include <climits>

#include "bgi_canvas.h"
#include "pc/devices.h"
#include "pc/dos.h"

namespace {

using namespace bgitest;

// Each test draws through the public calls, then compares a grab() of the screen with a canvas
// built by hand from grid, blank, set or paint. diff returns an empty string when the two agree,
// so a stray pixel anywhere on the canvas fails a test as surely as an absent one.
class Lines : public Bgi {};

TEST_F(Lines, StylesAndWidthsMatchHandDrawnGrids) {
    // Named styles pass 0 as their bits, and the bits matter for USERBIT_LINE. The dotted line
    // drawn from 19 to 0 expects the same row as the one from 0 to 19, with columns 18 and 19
    // blank, so the pattern is laid from the left end whichever end is named first.
    struct Case {
        const char* what;
        int style;
        unsigned bits;
        int width;
        int x1, y1, x2, y2;
        // One character a pixel, the colour index as a hex digit: F is 15, WHITE. Patterns repeat
        // after 16 pixels, so bits 8001 light columns 0 and 15, then column 16 as the start of the
        // next round.
        std::vector<std::string> rows;  // at (0, 0)
    } cases[] = {
        {"solid", SOLID_LINE, 0, NORM_WIDTH, 0, 1, 19, 1, {"....................", "FFFFFFFFFFFFFFFFFFFF", "...................."}},
        {"dotted", DOTTED_LINE, 0, NORM_WIDTH, 0, 1, 19, 1, {"....................", "FF..FF..FF..FF..FF..", "...................."}},
        {"dotted, drawn right to left", DOTTED_LINE, 0, NORM_WIDTH, 19, 1, 0, 1, {"....................", "FF..FF..FF..FF..FF..", "...................."}},
        {"center", CENTER_LINE, 0, NORM_WIDTH, 0, 1, 19, 1, {"....................", "FFFFFF...FFFF...FFFF", "...................."}},
        {"dashed", DASHED_LINE, 0, NORM_WIDTH, 0, 1, 19, 1, {"....................", "FFFFF...FFFFF...FFFF", "...................."}},
        {"user bits 8001", USERBIT_LINE, 0x8001, NORM_WIDTH, 0, 1, 19, 1, {"....................", "F..............FF...", "...................."}},
        {"user bits A5A5", USERBIT_LINE, 0xA5A5, NORM_WIDTH, 0, 1, 19, 1, {"....................", "F.F..F.FF.F..F.FF.F.", "...................."}},
        {"user bits above 16 bits use the low 16", USERBIT_LINE, 0x7A5A5, NORM_WIDTH, 0, 1, 19, 1, {"....................", "F.F..F.FF.F..F.FF.F.", "...................."}},
        {"dotted vertical", DOTTED_LINE, 0, NORM_WIDTH, 1, 0, 1, 5, {".F", ".F", "..", "..", ".F", ".F"}},
        {"thick horizontal", SOLID_LINE, 0, THICK_WIDTH, 2, 2, 6, 2, {"........", "..FFFFF.", "..FFFFF.", "..FFFFF.", "........"}},
        {"thick vertical", SOLID_LINE, 0, THICK_WIDTH, 2, 1, 2, 4, {".....", ".FFF.", ".FFF.", ".FFF.", ".FFF.", "....."}},
        {"thick diagonal widens across its longer axis", SOLID_LINE, 0, THICK_WIDTH, 1, 1, 4, 4,
         {".F....", ".FF...", ".FFF..", "..FFF.", "...FF.", "....F.", "......"}},
        {"thick dotted", DOTTED_LINE, 0, THICK_WIDTH, 0, 1, 7, 1, {"FF..FF..", "FF..FF..", "FF..FF..", "........"}},
    };
    for (const Case& c : cases) {
        // The comparison takes in the whole screen, so the previous case's line has to go first.
        cleardevice();
        setlinestyle(c.style, c.bits, c.width);
        ASSERT_EQ(graphresult(), grOk) << c.what;
        setcolor(WHITE);
        line(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(diff(grid(0, 0, c.rows), grab()), "") << c.what << "\n" << joined(rows_of(0, 0, 20, 7));
    }
}

TEST_F(Lines, RectangleStartsTheStyleAfreshOnEachSide) {
    setlinestyle(DOTTED_LINE, 0, NORM_WIDTH);
    setcolor(WHITE);
    rectangle(8, 4, 1, 1);  // corners in any order
    // The top side lights columns 1, 2, 5 and 6, and the bottom side the same ones. The right side
    // begins its own pattern at row 1, which lights (8, 1) and (8, 2); had the top's pattern run
    // on round the corner, (8, 1) would be its eighth step, a blank.
    EXPECT_EQ(diff(grid(0, 0, {".........", ".FF..FF.F", ".F......F", ".........", ".FF..FF.."}), grab()), "")
        << joined(rows_of(0, 0, 9, 5));
}

TEST_F(Lines, SettingsAreKeptAndBadOnesRefused) {
    setlinestyle(USERBIT_LINE, 0x1234, THICK_WIDTH);
    linesettingstype ls{};
    getlinesettings(&ls);
    EXPECT_EQ(ls.linestyle, USERBIT_LINE);
    EXPECT_EQ(ls.upattern, 0x1234u);
    EXPECT_EQ(ls.thickness, THICK_WIDTH);
    // Each pair has one bad value beside a good one: styles 5 and -1 with width 1, then SOLID_LINE
    // with widths 2, 0 and -3. A refused call must change nothing at all, so the valid SOLID_LINE
    // may not replace USERBIT_LINE either.
    for (auto [style, width] : {std::pair{5, 1}, {-1, 1}, {SOLID_LINE, 2}, {SOLID_LINE, 0}, {SOLID_LINE, -3}}) {
        setlinestyle(style, 0, width);
        EXPECT_EQ(graphresult(), grError) << style << "," << width;
        EXPECT_EQ(graphresult(), grOk) << "reading the result resets it";
        getlinesettings(&ls);
        EXPECT_EQ(ls.linestyle, USERBIT_LINE);
        EXPECT_EQ(ls.thickness, THICK_WIDTH);
    }
    setwritemode(OR_PUT);
    EXPECT_EQ(graphresult(), grError) << "lines know COPY_PUT and XOR_PUT only";
}

// A screen of many colours to draw over.
void stripes() {
    // 64 bars of 10 columns cover x 0 to 639, and the colours repeat after 160 columns. The fill
    // style is left at the last bar's colour.
    for (int i = 0; i < 64; ++i) {
        setfillstyle(SOLID_FILL, i % 16);
        bar(i * 10, 0, i * 10 + 9, getmaxy());
    }
}

TEST_F(Lines, XorDrawnTwiceLeavesTheScreenAsItWas) {
    stripes();
    const Canvas before = grab();
    // Draws with whatever line style and write mode the caller has set, so the same shapes serve
    // for each combination. It has to draw exactly the same pixels on each call, or the second XOR
    // pass could not undo the first.
    auto shapes = [] {
        setcolor(LIGHTRED);
        line(0, 0, 639, 479);
        line(600, 10, 20, 300);
        // Both ends lie far off the screen, so the clipped part must come out the same on both
        // passes.
        line(-5000, 200, 5000, 201);
        rectangle(50, 50, 300, 200);
        int tri[] = {100, 100, 200, 120, 150, 250, 100, 100};
        drawpoly(4, tri);  // the first point again: closed, its vertex shared
        // Fixes the start of the lineto below. Without it the first pass would start from wherever
        // the position was, and the second from (400, 400), where the relative lines end.
        moveto(400, 400);
        lineto(450, 300);
        linerel(50, 100);
        linerel(-100, 0);
    };
    for (int width : {NORM_WIDTH, THICK_WIDTH}) {
        for (int style : {SOLID_LINE, DASHED_LINE}) {
            setlinestyle(style, 0, width);
            // The stripes are not redrawn between combinations: a pass that cancels out leaves the
            // screen equal to before, ready for the next style and width.
            setwritemode(XOR_PUT);
            shapes();
            // Guards the check after it, which would also pass if shapes() drew nothing either
            // time.
            EXPECT_NE(diff(before, grab()), "") << "the first pass drew nothing";
            shapes();
            EXPECT_EQ(diff(before, grab()), "") << "width " << width << " style " << style;
        }
    }
    // One pass: each pixel of the line is the background XOR the colour.
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    setwritemode(XOR_PUT);
    setcolor(YELLOW);
    line(0, 5, 639, 5);
    // Sampling by 37 columns lands in bars of different colours. At x = 37 the bar is number 3, so
    // the pixel must read 3 ^ 14 = 13.
    for (int x = 0; x < 640; x += 37) EXPECT_EQ(getpixel(x, 5), unsigned(before.at(x, 5) ^ YELLOW)) << x;
}

// A pixel visited once goes from 0 to 0 ^ 15 = 15, as in the copied outline; a second visit makes
// it 15 ^ 15 = 0 and leaves a hole that diff reports.
TEST_F(Lines, XorTouchesEachPixelOnceEvenWhereSidesMeet) {
    // On black, an XOR outline looks as the copied one: no corner drawn twice.
    struct Case {
        const char* what;
        // Sets its own line style but neither colour nor write mode, because the loop runs it once
        // in each mode.
        std::function<void()> draw;
    } cases[] = {
        {"thick rectangle", [] { setlinestyle(SOLID_LINE, 0, THICK_WIDTH); rectangle(10, 10, 20, 16); }},
        {"thin rectangle", [] { setlinestyle(SOLID_LINE, 0, NORM_WIDTH); rectangle(10, 10, 20, 16); }},
        {"closed polyline", [] {
             setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
             // The fourth point repeats the first, so the three sides close and the shared vertex
             // must not be drawn by both the first and the last side.
             int pts[] = {10, 10, 30, 12, 18, 30, 10, 10};
             drawpoly(4, pts);
         }},
    };
    for (const Case& c : cases) {
        setcolor(WHITE);
        cleardevice();
        // Needed on each round, since the case before ends in XOR_PUT.
        setwritemode(COPY_PUT);
        c.draw();
        Canvas copied = grab();
        cleardevice();
        setwritemode(XOR_PUT);
        c.draw();
        EXPECT_EQ(diff(copied, grab()), "") << c.what;
    }
}

TEST_F(Lines, CurrentPositionFollowsLinetoLinerelAndMoves) {
    setcolor(CYAN);
    moveto(1, 1);
    lineto(4, 1);
    EXPECT_EQ(getx(), 4);
    EXPECT_EQ(gety(), 1);
    linerel(0, 3);
    moverel(-2, 0);
    EXPECT_EQ(getx(), 2);
    EXPECT_EQ(gety(), 4);
    linerel(-1, 0);
    // The path is (1, 1) to (4, 1), down to (4, 4), a move to (2, 4) that draws nothing, then a
    // line to (1, 4). That is why column 3 of the last drawn row stays blank.
    EXPECT_EQ(diff(grid(0, 0, {"......", ".3333.", "....3.", "....3.", ".33.3.", "......"}), grab()), "")
        << joined(rows_of(0, 0, 5, 5));
    // Huge steps saturate instead of wrapping round.
    moveto(INT_MAX - 1, INT_MIN + 1);
    moverel(10, -10);
    EXPECT_EQ(getx(), INT_MAX);
    EXPECT_EQ(gety(), INT_MIN);
}

TEST_F(Lines, FarEndPointsKeepTheLineExact) {
    // X + 1 is the first column past the right edge, so the last case's line starts just outside
    // and moves away, and must leave the screen blank.
    const int X = maxx, Y = maxy;
    struct Case {
        // From INT_MIN to INT_MAX the span is 4294967295, more than a 32-bit int holds, so the
        // line's steps cannot be worked out from a plain int difference.
        int x1, y1, x2, y2;
        // Tells whether the line covers a given screen pixel; paint turns it into the expected
        // picture. For the slope of 1/2, column 3 gives (3 + 1) / 2, row 2, whichever end the line
        // starts from.
        std::function<bool(int, int)> on;
    } cases[] = {
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, [](int x, int y) { return x == y; }},
        {INT_MIN, 0, INT_MAX, 0, [](int, int y) { return y == 0; }},
        {7, INT_MAX, 7, INT_MIN, [](int x, int) { return x == 7; }},
        // Slope 1/2 from a million pixels away: row ceil(x / 2), ties rounding
        // away from the start.
        {-1000000, -500000, 1000000, 500000, [](int x, int y) { return y == (x + 1) / 2; }},
        {1000000, 500000, -1000000, -500000, [](int x, int y) { return y == (x + 1) / 2; }},
        {X + 1, 0, INT_MAX, Y, [](int, int) { return false; }},
    };
    for (const Case& c : cases) {
        cleardevice();
        setcolor(YELLOW);
        line(c.x1, c.y1, c.x2, c.y2);
        Canvas want = blank();
        want.paint(c.on, YELLOW);
        EXPECT_EQ(diff(want, grab()), "") << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
}

TEST_F(Lines, ViewportMovesTheOriginAndClips) {
    // Drawn before the viewport is set, so these are screen coordinates. The pixel is read back
    // further down as (-95, -45): 100 - 95 = 5 and 50 - 45 = 5.
    putpixel(5, 5, MAGENTA);
    setviewport(100, 50, 109, 59, 1);
    ASSERT_EQ(graphresult(), grOk);
    viewporttype vp{};
    getviewsettings(&vp);
    EXPECT_EQ(vp.left, 100);
    EXPECT_EQ(vp.top, 50);
    EXPECT_EQ(vp.right, 109);
    EXPECT_EQ(vp.bottom, 59);
    EXPECT_EQ(vp.clip, 1);
    setcolor(WHITE);
    line(-5, 2, 20, 2);     // clipped to the viewport's columns
    putpixel(0, 0, RED);    // its corner
    putpixel(10, 0, RED);   // one past its right edge: clipped
    putpixel(-1, 9, RED);   // one before its left edge: clipped
    setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
    rectangle(5, 5, 30, 30);  // only the part inside shows
    Canvas want = blank();
    want.set(5, 5, MAGENTA);
    // The line asked for columns 95 to 120 of the screen, on row 50 + 2; the viewport keeps 100 to
    // 109.
    for (int x = 100; x <= 109; ++x) want.set(x, 52, WHITE);
    want.set(100, 50, RED);
    // The thick top side (rows 54-56 from column 105) and left side (columns 104-106 from row 55).
    want.paint([](int x, int y) { return x >= 105 && x <= 109 && y >= 54 && y <= 56; }, WHITE);
    // The corner pixel (104, 54) stays black: the top side starts at column 105 and the left side
    // at row 55, and a thick line widens across its length without growing past its ends.
    want.paint([](int x, int y) { return x >= 104 && x <= 106 && y >= 55 && y <= 59; }, WHITE);
    EXPECT_EQ(diff(want, grab()), "") << joined(rows_of(98, 48, 111, 61));
    EXPECT_EQ(getpixel(0, 2), unsigned(WHITE)) << "getpixel is relative too";
    EXPECT_EQ(getpixel(-95, -45), unsigned(MAGENTA)) << "and reads outside the viewport";

    // Without clipping the origin still moves, and the screen is the limit.
    setviewport(100, 50, 109, 59, 0);
    putpixel(10, 0, RED);
    EXPECT_EQ(grab().at(110, 50), RED);
    putpixel(-101, 0, RED);  // off the screen: nothing
    EXPECT_EQ(getpixel(-101, 0), 0u);
    // Nor do coordinates that the viewport's offset carries past the int's range.
    long reds = grab().count(RED);
    // INT_MAX - 99 is the smallest x that the offset of 100 carries out of range, by exactly one.
    // Counting the red pixels of the whole screen catches one that wrapped round to any place on
    // it.
    for (int v : {INT_MAX, INT_MAX - 99, INT_MIN, INT_MIN + 1}) putpixel(v, 0, RED), putpixel(0, v, RED);
    EXPECT_EQ(grab().count(RED), reds);

    // Bad viewports are refused and the old one kept.
    for (auto v : {viewporttype{-1, 0, 10, 10, 1}, viewporttype{0, 0, 640, 10, 1}, viewporttype{10, 0, 5, 10, 1},
                   viewporttype{0, 10, 10, 5, 1}, viewporttype{0, 0, 10, 480, 1}}) {
        // The five break one rule each: a left edge below 0, a right edge of 640 where 639 is the
        // last column, right before left, bottom before top, and a bottom of 480 where 479 is the
        // last row.
        setviewport(v.left, v.top, v.right, v.bottom, v.clip);
        EXPECT_EQ(graphresult(), grError) << v.left << "," << v.top << "," << v.right << "," << v.bottom;
        getviewsettings(&vp);
        EXPECT_EQ(vp.left, 100);
    }
}

TEST_F(Lines, ClearviewportAndCleardevice) {
    setfillstyle(SOLID_FILL, BLUE);
    bar(0, 0, maxx, maxy);
    setviewport(10, 10, 19, 14, 1);
    // Away from the origin, so that the reset to (0, 0) can be seen.
    moveto(3, 3);
    clearviewport();
    EXPECT_EQ(getx(), 0);
    EXPECT_EQ(gety(), 0);
    Canvas want = blank(BLUE);
    // The viewport is cleared to black, not to the blue fill style still in force, and both its
    // edges count as inside.
    want.paint([](int x, int y) { return x >= 10 && x <= 19 && y >= 10 && y <= 14; }, BLACK);
    EXPECT_EQ(diff(want, grab()), "");
    moveto(5, 5);
    cleardevice();  // the whole screen, whatever the viewport
    EXPECT_EQ(diff(blank(), grab()), "");
    EXPECT_EQ(getx(), 0);
    EXPECT_EQ(gety(), 0);
    viewporttype vp{};
    getviewsettings(&vp);
    EXPECT_EQ(vp.left, 10) << "the viewport stays";
}

TEST_F(Lines, DrawpolyDrawsOpenPolylinesAndIgnoresNothing) {
    setcolor(GREEN);
    int pts[] = {1, 1, 4, 1, 4, 3};
    // Three points make two sides; nothing joins (4, 3) back to (1, 1).
    drawpoly(3, pts);
    EXPECT_EQ(diff(grid(0, 0, {"......", ".2222.", "....2.", "....2.", "......"}), grab()), "")
        << joined(rows_of(0, 0, 5, 4));
    // No points, a negative count and a null array must each draw nothing. The screen is not
    // cleared in between, so the same grid as before has to match.
    drawpoly(0, pts);
    drawpoly(-4, pts);
    drawpoly(5, nullptr);
    EXPECT_EQ(diff(grid(0, 0, {"......", ".2222.", "....2.", "....2.", "......"}), grab()), "");
}

// A program that only plots pixels still gets its ticks, and a tick that
// lands inside putpixel waits for its end: a handler never runs in the middle.
volatile long ticks = 0, ticks_inside = 0;
// Runs as the timer tick handler while the test's loop reads the same counters, hence their
// volatile. It compares the flag on entry, when it still shows what the tick interrupted.
void count_tick(void) {
    ticks = ticks + 1;
    if (kewo_pixel_quick == 1) ticks_inside = ticks_inside + 1;   // 1: in a store
}

TEST_F(Lines, TicksWaitForTheEndOfAPutpixel) {
    // The divisor goes to the timer as two bytes through one port, low byte first: 1193 is 0x04A9,
    // sent as A9 and then 04.
    auto set_divisor = [](unsigned d) {
        outportb(0x43, 0x36);
        outportb(0x40, (unsigned char)(d & 0xFF));
        outportb(0x40, (unsigned char)(d >> 8));
    };
    set_divisor(1193);   // 1000 Hz
    // Both counters are cleared before the handler is installed, so no tick is lost or counted
    // early.
    ticks = 0;
    ticks_inside = 0;
    void (*old)(void) = getvect(0x1C);
    setvect(0x1C, count_tick);
    auto start = std::chrono::steady_clock::now();
    // The time limit ends the loop if ticks never arrive; the test then fails on the count instead
    // of hanging. At 1000 Hz, 50 ticks take about 50 milliseconds.
    for (unsigned i = 0; ticks < 50 && std::chrono::steady_clock::now() - start < std::chrono::seconds(5); ++i)
        putpixel(int(i * 7 % 640), int(i / 640 % 480), int(i & 15));
    // The old handler goes back before the rate does, so count_tick sees no ticks after the loop.
    // A divisor of 0 counts as 65536, the PC's usual 18.2 Hz.
    setvect(0x1C, old);
    set_divisor(0);
    EXPECT_GE(ticks, 50);
    EXPECT_EQ(ticks_inside, 0);
}

}  // namespace

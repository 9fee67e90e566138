// Shapes and fills: the fill patterns' cells, circles and ellipses at their
// axes and in each mode's aspect ratio, arcs' end points, closed slices,
// polygons, bar3d, the seed fill, and radii far beyond the screen.
#include <climits>
#include <cmath>
#include <deque>

#include "bgi_canvas.h"

namespace {

using namespace bgitest;

// Checks the shape and fill calls by comparing the screen they leave with a picture worked out
// separately. A test sets colour and fill, draws, and takes the screen with grab(); the expected
// canvas comes from a hand-written grid, a formula per pixel, or reach(), which walks connected
// pixels without using the library's own fill. Colour, line style, fill style and viewport last
// from one call to the next, so loops set again what an earlier case changed, and cleardevice()
// separates the pictures. Where rounding may go either way a tolerance or an unchecked band stands
// in for an exact match.
class Shapes : public Bgi {};

TEST_F(Shapes, EachFillPatternPaintsItsCellOverTheBackground) {
    struct Case {
        int pattern;
        std::vector<std::string> cell;  // 'E' the fill colour, '.' the background
    } cases[] = {
        {EMPTY_FILL, {"........", "........", "........", "........", "........", "........", "........", "........"}},
        {SOLID_FILL, {"EEEEEEEE", "EEEEEEEE", "EEEEEEEE", "EEEEEEEE", "EEEEEEEE", "EEEEEEEE", "EEEEEEEE", "EEEEEEEE"}},
        {LINE_FILL, {"EEEEEEEE", "EEEEEEEE", "........", "........", "EEEEEEEE", "EEEEEEEE", "........", "........"}},
        {LTSLASH_FILL, {".......E", "......E.", ".....E..", "....E...", "...E....", "..E.....", ".E......", "E......."}},
        {SLASH_FILL, {"EEE.....", "EE.....E", "E.....EE", ".....EEE", "....EEE.", "...EEE..", "..EEE...", ".EEE...."}},
        {BKSLASH_FILL, {"EEEE....", ".EEEE...", "..EEEE..", "...EEEE.", "....EEEE", "E....EEE", "EE....EE", "EEE....E"}},
        {LTBKSLASH_FILL, {"E.E..E.E", "EE.E..E.", ".EE.E..E", "E.EE.E..", ".E.EE.E.", "..E.EE.E", "E..E.EE.", ".E..E.EE"}},
        {HATCH_FILL, {"EEEEEEEE", "E...E...", "E...E...", "E...E...", "EEEEEEEE", "E...E...", "E...E...", "E...E..."}},
        {XHATCH_FILL, {"E......E", ".E....E.", "..E..E..", "...EE...", "...EE...", "..E..E..", ".E....E.", "E......E"}},
        {INTERLEAVE_FILL, {"EE..EE..", "..EE..EE", "EE..EE..", "..EE..EE", "EE..EE..", "..EE..EE", "EE..EE..", "..EE..EE"}},
        {WIDE_DOT_FILL, {"E.......", "........", "....E...", "........", "E.......", "........", "....E...", "........"}},
        {CLOSE_DOT_FILL, {"E...E...", "........", "..E...E.", "........", "E...E...", "........", "..E...E.", "........"}},
    };
    for (const Case& c : cases) {
        // Over white: the pattern's clear bits take the background, not what was there.
        setfillstyle(SOLID_FILL, WHITE);
        // The white square reaches beyond the cell on every side, so a pattern that painted
        // outside its bar would show up in the comparison as well.
        bar(0, 0, 31, 31);
        setfillstyle(c.pattern, YELLOW);
        // The bar's corner is at a multiple of 8, so row 0 and column 0 of the pattern land
        // exactly on it and the cell can be compared without shifting.
        bar(8, 8, 15, 15);
        Canvas want = grid(8, 8, c.cell);
        // Only the surround is painted white. The cell is left out so that its '.' pixels stay
        // background in the expected picture; a fill that let the white show through would differ
        // there.
        want.paint([](int x, int y) { return x < 32 && y < 32 && !(x >= 8 && x < 16 && y >= 8 && y < 16); }, WHITE);
        EXPECT_EQ(diff(want, grab()), "") << "pattern " << c.pattern << "\n" << joined(rows_of(8, 8, 15, 15));
        fillsettingstype fs{};
        getfillsettings(&fs);
        EXPECT_EQ(fs.pattern, c.pattern);
        EXPECT_EQ(fs.color, YELLOW);
    }
}

TEST_F(Shapes, PatternsLineUpWithTheScreenAndUserPatternsApply) {
    // A bar starting mid-cell shows the cell as the screen's grid places it.
    setfillstyle(LTSLASH_FILL, YELLOW);
    bar(3, 5, 12, 9);
    Canvas want = blank();
    // In this pattern row y has its one pixel at column 7 - y, counted on the screen's grid. For y
    // = 5 that is x & 7 == 2, so x = 10; for y = 8 it is x = 7. A pattern counted from the bar's
    // corner at (3, 5) would put them elsewhere.
    want.paint([](int x, int y) { return x >= 3 && x <= 12 && y >= 5 && y <= 9 && (x & 7) == 7 - (y & 7); }, YELLOW);
    EXPECT_EQ(diff(want, grab()), "");

    // One byte is one row with the high bit at the left: 0x81 is "2......2" and 0x18 is "...22..."
    // in the grid below.
    const char mine[8] = {char(0x81), 0, 0, 0x18, 0x18, 0, 0, char(0x81)};
    setfillpattern(mine, GREEN);
    char back[8] = {};
    getfillpattern(back);
    // The length 8 is given because the pattern holds zero bytes; a string built without it would
    // stop at the second byte and compare almost nothing.
    EXPECT_EQ(std::string(back, 8), std::string(mine, 8));
    fillsettingstype fs{};
    getfillsettings(&fs);
    EXPECT_EQ(fs.pattern, USER_FILL);
    EXPECT_EQ(fs.color, GREEN);
    cleardevice();
    bar(16, 16, 23, 23);
    EXPECT_EQ(diff(grid(16, 16, {"2......2", "........", "........", "...22...", "...22...", "........", "........", "2......2"}), grab()), "");

    setfillstyle(13, RED);
    EXPECT_EQ(graphresult(), grError);
    getfillsettings(&fs);
    EXPECT_EQ(fs.pattern, USER_FILL) << "a bad pattern changes nothing";
}

TEST_F(Shapes, SmallCircleMatchesHandDrawnGrid) {
    setcolor(WHITE);
    circle(10, 10, 3);
    // The circle spans centre minus 3 to centre plus 3, so the grid starts at (7, 7) and is 7
    // pixels wide and high.
    EXPECT_EQ(diff(grid(7, 7, {"...F...", ".FF.FF.", "F.....F", "F.....F", "F.....F", ".FF.FF.", "...F..."}), grab()), "")
        << joined(rows_of(7, 7, 13, 13));
    cleardevice();
    circle(10, 10, 0);
    EXPECT_EQ(diff(grid(10, 10, {"F"}), grab()), "") << "radius 0: the centre";
    cleardevice();
    circle(10, 10, -5);
    EXPECT_EQ(diff(blank(), grab()), "") << "a negative radius draws nothing";
}

// This is a plain TEST because each case needs its own mode: it resets the machine, opens graphics
// and closes it again itself. The y radius is 100 * xasp / yasp rounded, so 7292 gives 73 and 4167
// gives 42.
TEST(ShapesModes, CirclesAreRoundOnTheMonitorInEveryMode) {
    struct Case {
        int driver, mode;
        int xasp;  // yasp is 10000
        int ry;    // of a circle of radius 100
    } cases[] = {
        {VGA, VGAHI, 10000, 100},
        {VGA, VGAMED, 7292, 73},
        {VGA, VGALO, 4167, 42},
        {EGA, EGAHI, 7292, 73},
        {EGA, EGALO, 4167, 42},
    };
    for (const Case& c : cases) {
        pc::reset();
        int d = c.driver, m = c.mode;
        initgraph(&d, &m, "");
        ASSERT_EQ(graphresult(), grOk) << c.driver << "/" << c.mode;
        int xasp = 0, yasp = 0;
        getaspectratio(&xasp, &yasp);
        EXPECT_EQ(xasp, c.xasp);
        EXPECT_EQ(yasp, 10000);
        // Shown at 4:3, the y radius covers the same height as 100 pixels across.
        double across = 100.0 * 4 / 640, up = c.ry * 3.0 / (getmaxy() + 1);
        // Both lengths are in units where the screen is 4 wide and 3 high. With 350 rows, across
        // is 0.625 and up is 73 * 3 / 350 = 0.6257; the tolerance is the height of one row.
        EXPECT_NEAR(up, across, 3.0 / (getmaxy() + 1)) << "within a pixel";
        const int cx = 320, cy = getmaxy() / 2;
        setcolor(WHITE);
        circle(cx, cy, 100);
        Canvas got = grab();
        // The first point names std::pair so that the list has a type to deduce; the bare braces
        // after it convert to that type. Without it the loop would not compile.
        for (auto [x, y] : {std::pair{cx + 100, cy}, {cx - 100, cy}, {cx, cy - c.ry}, {cx, cy + c.ry}})
            EXPECT_EQ(got.at(x, y), WHITE) << x << "," << y << " mode " << c.mode;
        // One pixel further out on each axis, and the centre, must be empty. Together with the
        // loop above this fixes both radii exactly.
        for (auto [x, y] : {std::pair{cx + 101, cy}, {cx - 101, cy}, {cx, cy - c.ry - 1}, {cx, cy + c.ry + 1}, {cx, cy}})
            EXPECT_EQ(got.at(x, y), BLACK) << x << "," << y << " mode " << c.mode;
        // setaspectratio takes over: square pixels make the circle round in pixels.
        cleardevice();
        setaspectratio(1, 1);
        circle(cx, cy, 50);
        EXPECT_EQ(getpixel(cx, cy - 50), unsigned(WHITE));
        EXPECT_EQ(getpixel(cx, cy - 51), 0u);
        // A zero in the ratio must be refused, since the ratio is used to scale radii.
        setaspectratio(0, 5);
        EXPECT_EQ(graphresult(), grError);
        closegraph();
    }
}

TEST_F(Shapes, EllipseAxesAndWholeOutline) {
    setcolor(LIGHTGREEN);
    ellipse(300, 200, 0, 360, 150, 50);
    Canvas got = grab();
    for (auto [x, y] : {std::pair{450, 200}, {150, 200}, {300, 150}, {300, 250}}) EXPECT_EQ(got.at(x, y), LIGHTGREEN) << x << "," << y;
    for (auto [x, y] : {std::pair{451, 200}, {149, 200}, {300, 149}, {300, 251}, {300, 200}}) EXPECT_EQ(got.at(x, y), BLACK) << x << "," << y;
    // Every outline pixel lies on the ellipse to within a pixel, and each row
    // between the top and bottom holds some.
    for (int y = 0; y <= maxy; ++y)
        for (int x = 0; x <= maxx; ++x) {
            if (got.at(x, y) != LIGHTGREEN) continue;
            double u = (x - 300) / 150.0, v = (y - 200) / 50.0;
            double r = std::sqrt(u * u + v * v);
            // The tolerance is one pixel in each direction: a step of one row changes v by 1/50, a
            // step of one column changes u by 1/150.
            ASSERT_NEAR(r, 1.0, 1.0 / 50 + 1.0 / 150) << x << "," << y;
        }
    for (int y = 150; y <= 250; ++y) {
        int n = 0;
        for (int x = 0; x <= maxx; ++x) n += got.at(x, y) == LIGHTGREEN;
        if (y == 150 || y == 250) EXPECT_EQ(n, 1) << "row " << y << ": the top and bottom are one pixel";
        else EXPECT_GE(n, 2) << "row " << y;
    }
}

TEST_F(Shapes, ArcEndPointsComeFromGetarccoords) {
    struct Case {
        int st, end;
        int xs, ys, xe, ye;  // by hand, radius 50 about (200, 200)
    } cases[] = {
        {0, 90, 250, 200, 200, 150},
        {90, 180, 200, 150, 150, 200},
        {180, 270, 150, 200, 200, 250},
        {270, 360, 200, 250, 250, 200},
        {-90, 0, 200, 250, 250, 200},   // negative angles count round
        {450, 540, 200, 150, 150, 200}, // and so do angles past a turn
    };
    // Angles run counterclockwise from the right while y grows downwards, so 90 degrees is (200,
    // 150), above the centre. Angles are taken modulo a turn: 450 to 540 must give the same ends
    // as 90 to 180.
    for (const Case& c : cases) {
        cleardevice();
        setcolor(WHITE);
        arc(200, 200, c.st, c.end, 50);
        arccoordstype a{};
        getarccoords(&a);
        EXPECT_EQ(a.x, 200);
        EXPECT_EQ(a.y, 200);
        EXPECT_EQ(a.xstart, c.xs) << c.st << "-" << c.end;
        EXPECT_EQ(a.ystart, c.ys) << c.st << "-" << c.end;
        EXPECT_EQ(a.xend, c.xe) << c.st << "-" << c.end;
        EXPECT_EQ(a.yend, c.ye) << c.st << "-" << c.end;
        EXPECT_EQ(getpixel(a.xstart, a.ystart), unsigned(WHITE));
        EXPECT_EQ(getpixel(a.xend, a.yend), unsigned(WHITE));
        // Only the quarter between them is drawn.
        int lo_x = std::min(c.xs, c.xe), hi_x = std::max(c.xs, c.xe);
        int lo_y = std::min(c.ys, c.ye), hi_y = std::max(c.ys, c.ye);
        Canvas got = grab();
        long n = 0;
        for (int y = 0; y <= maxy; ++y)
            for (int x = 0; x <= maxx; ++x)
                if (got.at(x, y) == WHITE) {
                    ++n;
                    EXPECT_TRUE(x >= lo_x && x <= hi_x && y >= lo_y && y <= hi_y) << x << "," << y;
                }
        // The quarter covers 51 columns, so an outline without gaps has at least 51 pixels. This
        // catches an arc that draws only its ends, which the bounds check alone would let through.
        EXPECT_GT(n, 50) << "a quarter of a circle of radius 50";
    }
    // Any angle: the ends lie on the circle within a pixel of where the angle points.
    for (int angle = 0; angle < 360; angle += 7) {
        cleardevice();
        arc(300, 240, angle, angle + 40, 120);
        arccoordstype a{};
        getarccoords(&a);
        double t = angle * M_PI / 180;
        EXPECT_NEAR(a.xstart, 300 + 120 * std::cos(t), 1.0) << angle;
        // The sine is subtracted because screen y grows downwards. The last starts also carry the
        // end past a full turn: 357 + 40 = 397.
        EXPECT_NEAR(a.ystart, 240 - 120 * std::sin(t), 1.0) << angle;
        EXPECT_EQ(getpixel(a.xstart, a.ystart), unsigned(WHITE)) << angle;
        EXPECT_EQ(getpixel(a.xend, a.yend), unsigned(WHITE)) << angle;
    }
}

// An arc's pixels are its whole outline's, and away from its edges exactly
// those whose angle (on the ellipse's own axes) the sweep holds: whichever
// quadrants the edges fall in, a sweep within one quadrant, past half a
// turn, round through 0, and through a viewport that cuts the outline.
TEST_F(Shapes, ArcsKeepTheOutlinesPixelsTheSweepHolds) {
    struct Case {
        int st, end, rx, ry;
        bool clipped;
    } cases[] = {
        {30, 250, 150, 150, false}, {10, 80, 120, 60, false},  {100, 170, 60, 140, false},
        {200, 215, 90, 90, false},  {300, 45, 140, 80, false}, {80, 10, 110, 110, false},
        {0, 90, 100, 50, false},    {90, 270, 70, 130, false}, {135, 145, 160, 160, false},
        {30, 250, 160, 70, true},   {350, 190, 150, 100, true}, {95, 265, 120, 120, true},
    };
    const int cx = 320, cy = 240;
    for (const Case& c : cases) {
        // The full viewport has to come back first, since a clipped case before this one leaves
        // its own in force and the coordinates below would then be shifted.
        setviewport(0, 0, maxx, maxy, 1);
        cleardevice();
        if (c.clipped) setviewport(200, 150, 460, 330, 1);
        // Drawing calls and getarccoords count from the viewport's corner, while the grabbed
        // canvas is in screen coordinates. ox and oy convert between them: in a clipped case the
        // centre is passed as (120, 90) and still lands at (320, 240).
        const int ox = c.clipped ? 200 : 0, oy = c.clipped ? 150 : 0;
        clearviewport();
        setcolor(BLUE);
        // The full outline is drawn through the same viewport as the arc, so it is cut at the same
        // places and can serve as the list of pixels the arc may use.
        ellipse(cx - ox, cy - oy, 0, 360, c.rx, c.ry);
        Canvas whole = grab();
        clearviewport();
        setcolor(WHITE);
        ellipse(cx - ox, cy - oy, c.st, c.end, c.rx, c.ry);
        arccoordstype ends{};
        getarccoords(&ends);
        Canvas got = grab();
        // The added turn keeps the sweep positive when it passes through 0: 300 to 45 gives 105
        // degrees, 80 to 10 gives 290.
        const double sweep = std::fmod(c.end - c.st + 360.0, 360.0);
        long held = 0;
        for (int y = 0; y <= maxy; ++y)
            for (int x = 0; x <= maxx; ++x) {
                // The two reported end pixels are let off the outline check below, because they
                // are placed from the angle and may round to a neighbour of the outline's pixel.
                bool end = (x == ends.xstart + ox && y == ends.ystart + oy) || (x == ends.xend + ox && y == ends.yend + oy);
                if (got.at(x, y) == WHITE && whole.at(x, y) != BLUE && !end)
                    ADD_FAILURE() << c.st << "-" << c.end << ": (" << x << "," << y << ") is off the outline";
                if (whole.at(x, y) != BLUE) continue;
                // Dividing by the radii gives the angle on the ellipse's own axes, which is how
                // the sweep is measured. With rx 120 and ry 60, a point 60 right and 30 up counts
                // as 45 degrees, not about 27.
                double deg = std::atan2(double(cy - y) / c.ry, double(x - cx) / c.rx) * 180 / M_PI;
                // The distance from the start, counted counterclockwise. fmod keeps the sign of
                // its argument, so 720 is added to keep it positive: deg is at least -180 and st
                // at most 350.
                double from = std::fmod(deg - c.st + 720.0, 360.0);
                double to_end = std::fmod(c.end - deg + 720.0, 360.0);
                // Within 3 degrees of an edge the pixel may go either way.
                if (from < 3 || from > 357 || to_end < 3 || to_end > 357) continue;
                // For 300 to 45, a pixel at -30 degrees has from = 390 mod 360 = 30, within the
                // sweep of 105. One at 90 degrees has from = 150 and must be empty.
                bool in = from <= sweep;
                held += in;
                EXPECT_EQ(got.at(x, y) == WHITE, in) << c.st << "-" << c.end << " rx " << c.rx << " ry " << c.ry << ": ("
                                                     << x << "," << y << ") at " << deg << " degrees";
            }
        // Guards against a case in which the margins skip everything: the sweep from 135 to 145
        // keeps only its middle 4 degrees.
        EXPECT_GT(held, 3) << c.st << "-" << c.end;
    }
    setviewport(0, 0, maxx, maxy, 1);
}

// Pixels reachable from (x, y) through pixels of colour `c`, 4-connected.
long reach(const Canvas& img, int x, int y, uint8_t c, Canvas* mark = nullptr) {
    // A pixel can be queued by several neighbours before its turn comes, so it is marked and
    // counted when taken out, not when put in. The queue also lets the walk cover a whole screen
    // without deep recursion.
    std::vector<uint8_t> seen(img.px.size());
    std::deque<std::pair<int, int>> todo{{x, y}};
    long n = 0;
    while (!todo.empty()) {
        auto [px, py] = todo.front();
        todo.pop_front();
        // Neighbours are queued without a check, so this must come before the index is computed; x
        // = -1 would otherwise land on the end of the row above.
        if (px < 0 || py < 0 || px >= img.w || py >= img.h) continue;
        std::size_t at = std::size_t(py) * img.w + px;
        if (seen[at] || img.px[at] != c) continue;
        seen[at] = 1;
        ++n;
        // The mark is a flag, not a colour. The caller passes a blank canvas of the same size as
        // img, because the same index is used for both.
        if (mark) mark->px[at] = 1;
        todo.push_back({px + 1, py});
        todo.push_back({px - 1, py});
        todo.push_back({px, py + 1});
        todo.push_back({px, py - 1});
    }
    return n;
}

TEST_F(Shapes, SlicesAreClosed) {
    struct Case {
        const char* what;
        std::function<void()> draw;
        int cx, cy, inside_angle, rx, ry;
    } cases[] = {
        {"pieslice 30-120", [] { pieslice(320, 240, 30, 120, 100); }, 320, 240, 75, 100, 100},
        {"pieslice 300-60 across 0", [] { pieslice(320, 240, 300, 60, 100); }, 320, 240, 0, 100, 100},
        {"pieslice 10-350", [] { pieslice(320, 240, 10, 350, 150); }, 320, 240, 180, 150, 150},
        {"sector 45-200", [] { sector(320, 240, 45, 200, 180, 60); }, 320, 240, 120, 180, 60},
        {"pieslice thick", [] { setlinestyle(SOLID_LINE, 0, THICK_WIDTH); pieslice(320, 240, 100, 170, 90); }, 320, 240, 135, 90, 90},
        {"sector thin and steep", [] { sector(320, 240, 80, 95, 40, 200); }, 320, 240, 88, 40, 200},
    };
    for (const Case& c : cases) {
        cleardevice();
        // The thick case sets its line width inside draw() and that setting lasts, so the width is
        // put back before each case.
        setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
        setcolor(WHITE);
        // The empty fill leaves the slice black, so reach() can walk its inside and only the
        // outline can stop it.
        setfillstyle(EMPTY_FILL, 0);
        c.draw();
        Canvas got = grab();
        // Half way out along the middle of the slice, on the ellipse's own angle.
        double t = c.inside_angle * M_PI / 180;
        // For the sector from 45 to 200 with radii 180 and 60, the angle 120 gives x = 320 - 45 =
        // 275 and y = 240 - 26 = 214.
        int ix = c.cx + int(std::lround(c.rx / 2.0 * std::cos(t))), iy = c.cy - int(std::lround(c.ry / 2.0 * std::sin(t)));
        ASSERT_EQ(got.at(ix, iy), BLACK) << c.what;
        Canvas inside = blank();
        long n = reach(got, ix, iy, BLACK, &inside);
        // A gap in the arc or where a radius meets it would let the walk out into the black
        // surround and on to the corner (0, 0).
        EXPECT_EQ(inside.at(0, 0), 0) << c.what << ": the inside leaked out";
        EXPECT_GT(n, 100) << c.what;
        for (int y = 0; y <= maxy; ++y)
            for (int x = 0; x <= maxx; ++x) {
                if (!inside.at(x, y)) continue;
                double u = double(x - c.cx) / c.rx, v = double(y - c.cy) / c.ry;
                ASSERT_LE(u * u + v * v, 1.0) << c.what << ": " << x << "," << y << " beyond the outline";
            }
    }
}

TEST_F(Shapes, PiesliceFillsInsideTheOutlineOnly) {
    setcolor(WHITE);
    setfillstyle(SOLID_FILL, BLUE);
    pieslice(320, 240, 0, 90, 100);
    Canvas got = grab();
    EXPECT_EQ(got.at(350, 210), BLUE);
    EXPECT_EQ(got.at(320, 240), WHITE) << "the centre lies on the radii";
    EXPECT_EQ(got.at(420, 240), WHITE);
    EXPECT_EQ(got.at(320, 140), WHITE);
    EXPECT_EQ(got.at(300, 210), BLACK) << "the next quarter";
    EXPECT_EQ(got.at(350, 260), BLACK) << "below";
    // The three counts add up to the whole canvas, so no pixel has any other colour.
    EXPECT_EQ(got.count(BLUE) + got.count(WHITE) + got.count(BLACK), long(got.px.size()));
    // A quarter of a disc of radius 100, less its outline.
    EXPECT_NEAR(double(got.count(BLUE)), M_PI * 100 * 100 / 4, 400);
    // With the aspect ratio a pieslice is a sector of radii (r, r * xasp / yasp).
    closegraph();
    // The mode has to change here because the two radii differ only when the aspect ratio is not
    // 1; in a mode with square pixels the comparison would not test the scaling.
    start(VGA, VGAMED);
    setcolor(WHITE);
    setfillstyle(HATCH_FILL, RED);
    pieslice(300, 170, 20, 250, 90);
    Canvas a = grab();
    cleardevice();
    sector(300, 170, 20, 250, 90, 66);  // 90 * 7292 / 10000
    EXPECT_EQ(diff(a, grab()), "");
}

TEST_F(Shapes, FillellipseAndFillpoly) {
    setcolor(WHITE);
    setfillstyle(SOLID_FILL, RED);
    int tri[] = {1, 1, 7, 1, 1, 7};
    // The polygon is given without repeating its first point, so fillpoly must draw the closing
    // side itself. Column 1 of the grid is that side.
    fillpoly(3, tri);
    EXPECT_EQ(diff(grid(0, 0, {"........", ".FFFFFFF", ".F4444F.", ".F444F..", ".F44F...", ".F4F....", ".FF.....", ".F......", "........"}), grab()), "")
        << joined(rows_of(0, 0, 8, 8));

    cleardevice();
    fillellipse(100, 100, 40, 20);
    Canvas got = grab();
    EXPECT_EQ(got.at(100, 100), RED);
    EXPECT_EQ(got.at(140, 100), WHITE);
    EXPECT_EQ(got.at(100, 80), WHITE);
    EXPECT_EQ(got.at(141, 100), BLACK);
    for (int y = 0; y <= maxy; ++y)
        for (int x = 0; x <= maxx; ++x) {
            double u = (x - 100) / 40.0, v = (y - 100) / 20.0;
            // The band between 0.8 and 1.2 is left unchecked for the outline: across it runs from
            // about 35.8 to 43.8 pixels from the centre, down from about 17.9 to 21.9.
            if (u * u + v * v < 0.8) {
                ASSERT_EQ(got.at(x, y), RED) << x << "," << y;
            }
            if (u * u + v * v > 1.2) {
                ASSERT_EQ(got.at(x, y), BLACK) << x << "," << y;
            }
        }
    // A concave polygon: the notch stays empty.
    cleardevice();
    // The point (30, 20) cuts into the lower side. At row 40 the gap runs from about x = 16.7 to
    // 43.3, so 30 is empty while 15 and 45 lie in the two legs.
    int notch[] = {10, 10, 50, 10, 50, 50, 30, 20, 10, 50};
    fillpoly(5, notch);
    EXPECT_EQ(getpixel(30, 40), 0u) << "inside the notch";
    EXPECT_EQ(getpixel(15, 40), unsigned(RED));
    EXPECT_EQ(getpixel(45, 40), unsigned(RED));
    EXPECT_EQ(getpixel(30, 15), unsigned(RED));
}

TEST_F(Shapes, Bar3dDrawsFrontTopAndSide) {
    setcolor(WHITE);
    setfillstyle(SOLID_FILL, BLUE);
    // Depth 2 moves the back edges 2 right and 2 up: the top's back edge is row 2 from x = 4 to 8,
    // and the side's is column 8 from row 2 to 6.
    bar3d(2, 4, 6, 8, 2, 1);
    EXPECT_EQ(diff(grid(0, 0, {"..........", "..........", "....FFFFF.", "...F...FF.", "..FFFFF.F.", "..F111F.F.",
                               "..F111F.F.", "..F111FF..", "..FFFFF...", ".........."}), grab()), "")
        << joined(rows_of(0, 0, 9, 9));
    cleardevice();
    bar3d(2, 4, 6, 8, 2, 0);  // no top: bars stack on it
    EXPECT_EQ(diff(grid(0, 0, {"..........", "..........", "........F.", "........F.", "..FFFFF.F.", "..F111F.F.",
                               "..F111F.F.", "..F111FF..", "..FFFFF...", ".........."}), grab()), "")
        << joined(rows_of(0, 0, 9, 9));
}

TEST_F(Shapes, FloodfillFillsARingUpToItsBorder) {
    setcolor(WHITE);
    circle(320, 240, 60);
    circle(320, 240, 30);
    Canvas before = grab();
    Canvas ring = blank();
    // The expected ring is taken by the test's own walk before the fill changes the screen. The
    // seed at x = 365 is 45 from the centre, between the radii 30 and 60.
    long n = reach(before, 365, 240, BLACK, &ring);
    setfillstyle(SOLID_FILL, RED);
    floodfill(365, 240, WHITE);
    Canvas want = before;
    for (std::size_t i = 0; i < want.px.size(); ++i)
        if (ring.px[i]) want.px[i] = RED;
    EXPECT_EQ(diff(want, grab()), "");
    EXPECT_GT(n, 5000);
    EXPECT_EQ(getpixel(320, 240), 0u) << "the hole stays";
    EXPECT_EQ(getpixel(0, 0), 0u) << "the outside stays";

    // A pattern whose colour is the border's: still only the ring.
    cleardevice();
    circle(320, 240, 60);
    circle(320, 240, 30);
    // Half the pattern's pixels now look like the border. A fill that read its own fresh pixels as
    // border would stop early, and the check below makes sure that nothing leaks past the real
    // one.
    setfillstyle(XHATCH_FILL, WHITE);
    floodfill(365, 240, WHITE);
    Canvas got = grab();
    EXPECT_EQ(got.at(320, 240), BLACK);
    EXPECT_EQ(got.at(0, 0), BLACK);
    for (std::size_t i = 0; i < got.px.size(); ++i)
        if (!ring.px[i]) {
            ASSERT_EQ(got.px[i], before.px[i]) << "pixel " << i << " outside the ring changed";
        }

    // On the border itself: nothing.
    cleardevice();
    circle(320, 240, 60);
    before = grab();
    // x = 380 is 320 + 60, a pixel of the circle itself.
    floodfill(380, 240, WHITE);
    EXPECT_EQ(diff(before, grab()), "");
}

TEST_F(Shapes, FloodfillCoversTheWholeScreenAndLongMazes) {
    setfillstyle(SOLID_FILL, GREEN);
    floodfill(100, 100, WHITE);
    EXPECT_EQ(diff(blank(GREEN), grab()), "") << "no border at all: every pixel";

    // One corridor snaking down the screen: its length makes no difference.
    cleardevice();
    setcolor(WHITE);
    // Walls stand on the odd rows, open at alternate ends: the one at y = 1 leaves a gap at x =
    // maxx, the one at y = 3 at x = 0. The fill must cross the full width between them, yet every
    // black pixel is reachable.
    for (int y = 1; y < maxy; y += 2) {
        if ((y / 2) % 2) line(1, y, maxx, y);
        else line(0, y, maxx - 1, y);
    }
    Canvas before = grab();
    setfillstyle(SOLID_FILL, CYAN);
    floodfill(0, 0, WHITE);
    Canvas want = before;
    for (uint8_t& p : want.px)
        if (p == BLACK) p = CYAN;
    EXPECT_EQ(diff(want, grab()), "");

    // A pattern over the whole screen: the pattern everywhere.
    cleardevice();
    setfillstyle(INTERLEAVE_FILL, YELLOW);
    // The seed itself gets the background colour, as do half of all pixels, so they look the same
    // before and after. A fill that told visited pixels by their colour would keep coming back to
    // them.
    floodfill(5, 5, WHITE);
    Canvas pat = blank();
    pat.paint([](int x, int y) { return ((y & 1) ? 0x33 : 0xCC) & (0x80 >> (x & 7)); }, YELLOW);
    EXPECT_EQ(diff(pat, grab()), "");

    // Inside a clipping viewport the fill stops at its edges.
    cleardevice();
    setviewport(100, 100, 199, 149, 1);
    setfillstyle(SOLID_FILL, RED);
    // The seed counts from the viewport's corner, so it is (110, 110) on the screen.
    floodfill(10, 10, WHITE);
    Canvas vp = blank();
    vp.paint([](int x, int y) { return x >= 100 && x <= 199 && y >= 100 && y <= 149; }, RED);
    EXPECT_EQ(diff(vp, grab()), "");
}

TEST_F(Shapes, HugeRadiiDrawOnlyWhatShows) {
    setcolor(WHITE);
    circle(320, 240 + 30000, 30000);  // its top just touches the screen's middle
    Canvas got = grab();
    EXPECT_EQ(got.at(320, 240), WHITE);
    EXPECT_EQ(got.at(320, 239), BLACK);
    // The curve is so flat here that it drops less than 2 pixels from the middle to the side: 320
    // * 320 / 60000 is about 1.7. That makes one pixel a column, with a small allowance for the
    // steps.
    long n = got.count(WHITE);
    EXPECT_GE(n, 640);
    EXPECT_LE(n, 700);
    for (int x = 0; x <= maxx; x += 40) {
        double y = 240 + 30000 - std::sqrt(30000.0 * 30000.0 - double(x - 320) * (x - 320));
        int yi = int(std::lround(y));
        EXPECT_TRUE(got.at(x, yi) == WHITE || got.at(x, yi - 1) == WHITE || got.at(x, yi + 1) == WHITE) << x;
    }
    cleardevice();
    setfillstyle(SOLID_FILL, BLUE);
    fillellipse(320, 240, 30000, 30000);
    EXPECT_EQ(diff(blank(BLUE), grab()), "") << "a disc larger than the screen fills it";
    cleardevice();
    // The centre plus the radius does not fit an int, so the edges have to be worked out in
    // something wider. The left edge is far below 0 and the ellipse still covers the screen.
    fillellipse(INT_MAX / 2, 240, INT_MAX, INT_MAX);
    EXPECT_EQ(diff(blank(BLUE), grab()), "");
    cleardevice();
    // The quarter up and right of the bottom-left corner: everything but its radii.
    pieslice(0, maxy, 0, 90, 30000);
    got = grab();
    EXPECT_EQ(got.at(300, 200), BLUE);
    EXPECT_EQ(got.at(0, 200), WHITE);
    EXPECT_EQ(got.at(300, maxy), WHITE);
    // The radii take column 0 and the bottom row, which leaves maxx * maxy of the (maxx + 1) *
    // (maxy + 1) pixels.
    EXPECT_EQ(got.count(BLUE), long(maxx) * maxy);
    cleardevice();
    circle(INT_MAX, INT_MIN, INT_MAX);
    // The difference between these angles overflows an int, so they must be reduced to one turn
    // before they are subtracted.
    arc(0, 0, INT_MIN, INT_MAX, INT_MAX);
    ellipse(INT_MIN, INT_MAX, 0, 360, INT_MAX, INT_MAX);
    sector(-5, -5, 0, 360, INT_MAX, 1);
    EXPECT_EQ(diff(blank(), grab()), "") << "none of these comes near the screen";
}

}  // namespace

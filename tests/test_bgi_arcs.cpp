// Arcs drawn a quadrant at a time: what the sweep holds of the outline is one
// stretch going round, and a clip only cuts it, whatever rows the edges, the
// centre or the top fall on, for shapes wide, tall, thin, thick and huge.
#include <algorithm>
#include <cmath>

#include "bgi_canvas.h"

namespace {

using namespace bgitest;

class Arcs : public Bgi {};

struct Shape {
    int st, end, rx, ry;
    bool thick = false;
};

// Edges near the axes and on them, both in one quadrant, a half turn,
// past a half turn, round through 0, and outlines whose top is a column.
const Shape shapes[] = {
    {30, 250, 150, 150}, {1, 89, 120, 80},    {91, 179, 70, 140},   {181, 269, 200, 30},  {271, 359, 90, 90},
    {10, 20, 160, 160},  {200, 205, 60, 180}, {80, 10, 110, 110},   {45, 225, 100, 100},  {135, 315, 130, 60},
    {300, 60, 140, 90},  {0, 45, 100, 50},    {89, 91, 3, 200},     {30, 250, 2, 150},    {100, 260, 250, 4},
    {359, 1, 180, 180},  {60, 300, 120, 120, true},                 {200, 100, 40, 220, true},
};

void draw(const Shape& s, int x, int y) {
    setlinestyle(SOLID_LINE, 0, s.thick ? THICK_WIDTH : NORM_WIDTH);
    ellipse(x, y, s.st, s.end, s.rx, s.ry);
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
}

TEST_F(Arcs, WhatTheSweepHoldsIsOneStretchOfTheOutline) {
    const int cx = 320, cy = 240;
    for (const Shape& s : shapes) {
        if (s.thick) continue;
        cleardevice();
        setcolor(BLUE);
        ellipse(cx, cy, 0, 360, s.rx, s.ry);
        Canvas whole = grab();
        cleardevice();
        setcolor(WHITE);
        draw(s, cx, cy);
        arccoordstype ends{};
        getarccoords(&ends);
        Canvas got = grab();
        // The outline's pixels going round, each held or not; the end
        // points (drawn whatever the sweep holds) left out.
        struct Px {
            double angle;
            bool held;
        };
        std::vector<Px> round;
        for (int y = 0; y <= maxy; ++y)
            for (int x = 0; x <= maxx; ++x) {
                bool end = (x == ends.xstart && y == ends.ystart) || (x == ends.xend && y == ends.yend);
                if (got.at(x, y) == WHITE) {
                    EXPECT_EQ(whole.at(x, y), BLUE) << s.st << "-" << s.end << ": (" << x << "," << y << ") is off the outline";
                }
                if (whole.at(x, y) != BLUE || end) continue;
                double a = std::atan2(double(cy - y) / s.ry, double(x - cx) / s.rx);
                round.push_back({a < 0 ? a + 2 * M_PI : a, got.at(x, y) == WHITE});
            }
        std::stable_sort(round.begin(), round.end(), [](const Px& a, const Px& b) { return a.angle < b.angle; });
        int turns = 0;
        long held = 0;
        for (std::size_t i = 0; i < round.size(); ++i) {
            turns += round[i].held != round[(i + 1) % round.size()].held;
            held += round[i].held;
        }
        EXPECT_EQ(turns, 2) << s.st << "-" << s.end << " rx " << s.rx << " ry " << s.ry;
        const double sweep = std::fmod(s.end - s.st + 360.0, 360.0);
        // About the share of the outline the sweep's angle is (on the ellipse's own angle).
        EXPECT_NEAR(double(held) / double(round.size()), sweep / 360, 0.2) << s.st << "-" << s.end;
    }
}

TEST_F(Arcs, AClipCutsAnArcWithoutChangingIt) {
    const int cx = 320, cy = 240;
    // Through the centre row and column, near the top, a thin band about an
    // edge's row, one corner, and nothing of the arc.
    struct Cut {
        int l, t, r, b;
    } cuts[] = {{0, 230, 639, 250}, {310, 0, 330, 479}, {0, 0, 639, 100},  {0, 160, 639, 168},
                {250, 300, 639, 479}, {100, 20, 200, 60}, {319, 239, 321, 241}};
    for (const Shape& s : shapes) {
        setviewport(0, 0, maxx, maxy, 1);
        cleardevice();
        setcolor(WHITE);
        draw(s, cx, cy);
        arccoordstype want{};
        getarccoords(&want);
        Canvas whole = grab();
        for (const Cut& c : cuts) {
            setviewport(0, 0, maxx, maxy, 1);
            cleardevice();
            setviewport(c.l, c.t, c.r, c.b, 1);
            draw(s, cx - c.l, cy - c.t);
            arccoordstype got{};
            getarccoords(&got);
            EXPECT_EQ(got.xstart + c.l, want.xstart) << s.st << "-" << s.end;
            EXPECT_EQ(got.ystart + c.t, want.ystart) << s.st << "-" << s.end;
            EXPECT_EQ(got.xend + c.l, want.xend) << s.st << "-" << s.end;
            EXPECT_EQ(got.yend + c.t, want.yend) << s.st << "-" << s.end;
            Canvas cut = blank();
            for (int y = c.t; y <= c.b; ++y)
                for (int x = c.l; x <= c.r; ++x) cut.set(x, y, whole.at(x, y));
            EXPECT_EQ(diff(cut, grab()), "") << s.st << "-" << s.end << " rx " << s.rx << " ry " << s.ry << " through ("
                                             << c.l << "," << c.t << ")-(" << c.r << "," << c.b << ")";
        }
    }
    setviewport(0, 0, maxx, maxy, 1);
}

TEST_F(Arcs, HugeArcsAgreeWhereTwoClipsMeet) {
    // Far larger than the screen, whole or not, their edges' rows off it:
    // what two overlapping clips show of one arc is the same where they meet.
    struct Huge {
        int x, y, st, end, rx, ry;
    } arcs[] = {
        {320, 240 + 30000, 60, 120, 30000, 30000},
        {300 - 20000, 240, 350, 10, 20000, 15000},
        {320, 240 + 1000000000, 89, 91, 1000000000, 1000000000},
        {320, 240 - 1900000000, 200, 300, 2000000000, 1900000000},
    };
    for (const Huge& h : arcs) {
        setviewport(0, 0, maxx, maxy, 1);
        cleardevice();
        setcolor(WHITE);
        setviewport(0, 0, 400, maxy, 1);
        ellipse(h.x, h.y, h.st, h.end, h.rx, h.ry);
        Canvas left = grab();
        setviewport(0, 0, maxx, maxy, 1);
        cleardevice();
        setviewport(200, 0, maxx, maxy, 1);
        ellipse(h.x - 200, h.y, h.st, h.end, h.rx, h.ry);
        Canvas right = grab();
        long shown = 0;
        for (int y = 0; y <= maxy; ++y)
            for (int x = 200; x <= 400; ++x) {
                EXPECT_EQ(left.at(x, y), right.at(x, y)) << h.st << "-" << h.end << " at (" << x << "," << y << ")";
                shown += left.at(x, y) == WHITE;
            }
        EXPECT_GT(shown, 0) << h.st << "-" << h.end;
    }
    setviewport(0, 0, maxx, maxy, 1);
}

TEST_F(Arcs, AHugeFlatOutlineIsItsFewRows) {
    // A few rows high and billions of columns wide: each row near the top
    // loses most of its columns, found at once rather than column by column
    // (which never ended). Rows 1 and 2 out span the screen but for the
    // centre column, the top row is the one pixel there, the centre row's
    // sides lie off the screen. A slice of it as well (its lines lie on the
    // rows about its own centre).
    struct Flat {
        int st, end, rx;
    } flats[] = {{0, 360, 2000000000}, {30, 250, 2000000000}, {10, 350, 2147483000}};
    for (const Flat& f : flats) {
        cleardevice();
        setcolor(WHITE);
        ellipse(320, 240, f.st, f.end, f.rx, 3);
        sector(320, 100, f.st, f.end, f.rx, 3);
        Canvas c = grab();
        // What the screen shows of it lies within a hair of 90 and 270 degrees.
        const bool below = f.st <= 270 && f.end >= 270;
        for (int x = 0; x <= maxx; ++x) {
            const char* at = x == 320 ? "centre column" : "off it";
            EXPECT_EQ(c.at(x, 240), BLACK) << f.st << "-" << f.end << " centre row, " << at;
            EXPECT_EQ(c.at(x, 237), x == 320 ? WHITE : BLACK) << f.st << "-" << f.end << " top, " << at;
            EXPECT_EQ(c.at(x, 238), x == 320 ? BLACK : WHITE) << f.st << "-" << f.end << " row 2 up, " << at;
            EXPECT_EQ(c.at(x, 242), x != 320 && below ? WHITE : BLACK) << f.st << "-" << f.end << " row 2 down, " << at;
        }
    }
}

}  // namespace

// Text: the nine justifications, sizes, vertical text, the current position,
// and the stroked fonts measured against textwidth and textheight.
#include <cstring>

#include "bgi_canvas.h"
#include "pc/font.h"

namespace {

using namespace bgitest;

// Checks text output against pictures built from the 8x8 font table and, for the stroked fonts,
// against the sizes that textwidth and textheight report. For the bitmap font, paint_text() or a
// turned copy of its loop draws the expected canvas and the whole screen must match it. The
// stroked fonts have no such table here, so their tests measure the box of lit pixels, compare
// text drawn in pieces with text drawn whole, and compare turned text with a rotated copy. Style,
// justification and the current position last between calls, so the order of calls within a test
// matters.
class Text : public Bgi {};

// The 8x8 glyphs of `text` scaled by n, read across, top-left at (x, y).
void paint_text(Canvas& c, int x, int y, const std::string& text, int n, uint8_t colour) {
    // Each font pixel becomes an n by n block and each character moves on by 8 * n. With n = 2,
    // column 3 of the second character covers x + 22 and x + 23. The cast to unsigned char keeps
    // codes above 127 from giving a negative index.
    for (std::size_t i = 0; i < text.size(); ++i)
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col)
                if (pc::font8x8[static_cast<unsigned char>(text[i])][row] & (0x80 >> col))
                    for (int dy = 0; dy < n; ++dy)
                        for (int dx = 0; dx < n; ++dx)
                            c.set(x + int(i) * 8 * n + col * n + dx, y + row * n + dy, colour);
}

TEST_F(Text, NineJustificationsMoveTheTextByItsSize) {
    struct Just {
        int h, v;
        int dx, dy;  // of the box's top-left from (x, y), for a box w x h: in halves and wholes
    };
    // dx: 0, -w/2, -(w-1); dy: -(h-1), -h/2, 0.
    const Just cases[] = {
        {LEFT_TEXT, TOP_TEXT, 0, 0}, {CENTER_TEXT, TOP_TEXT, 1, 0}, {RIGHT_TEXT, TOP_TEXT, 2, 0},
        {LEFT_TEXT, CENTER_TEXT, 0, 1}, {CENTER_TEXT, CENTER_TEXT, 1, 1}, {RIGHT_TEXT, CENTER_TEXT, 2, 1},
        {LEFT_TEXT, BOTTOM_TEXT, 0, 2}, {CENTER_TEXT, BOTTOM_TEXT, 1, 2}, {RIGHT_TEXT, BOTTOM_TEXT, 2, 2},
    };
    for (int size : {1, 2, 3}) {
        settextstyle(DEFAULT_FONT, HORIZ_DIR, size);
        const std::string s = "AgW";
        const int w = textwidth(s.c_str()), h = textheight(s.c_str());
        ASSERT_EQ(w, 24 * size);
        ASSERT_EQ(h, 8 * size);
        for (const Just& j : cases) {
            cleardevice();
            settextjustify(j.h, j.v);
            ASSERT_EQ(graphresult(), grOk);
            setcolor(LIGHTCYAN);
            outtextxy(300, 200, s.c_str());
            // With size 1 the box is 24 wide and 8 high: centred it starts at 288, right-justified
            // at 277, so that its last column is 300 itself. That is why the full shift is w - 1
            // and not w.
            int left = 300 - (j.dx == 0 ? 0 : j.dx == 1 ? w / 2 : w - 1);
            int top = 200 - (j.dy == 0 ? 0 : j.dy == 1 ? h / 2 : h - 1);
            Canvas want = blank();
            paint_text(want, left, top, s, size, LIGHTCYAN);
            EXPECT_EQ(diff(want, grab()), "") << "size " << size << " justify " << j.h << "," << j.v;
        }
    }
    settextjustify(3, TOP_TEXT);
    EXPECT_EQ(graphresult(), grError);
    // The horizontal value is good here and only the vertical one is bad. The checks below expect
    // RIGHT_TEXT, not LEFT_TEXT, so a call must be refused as a whole and not half applied.
    settextjustify(LEFT_TEXT, -1);
    EXPECT_EQ(graphresult(), grError);
    textsettingstype ts{};
    gettextsettings(&ts);
    EXPECT_EQ(ts.horiz, RIGHT_TEXT) << "the last good setting stays";
    EXPECT_EQ(ts.vert, BOTTOM_TEXT);
}

TEST_F(Text, VerticalTextIsTurnedAQuarterAndReadsUpwards) {
    settextstyle(DEFAULT_FONT, VERT_DIR, 2);
    settextjustify(LEFT_TEXT, BOTTOM_TEXT);
    setcolor(WHITE);
    outtextxy(100, 300, "Hi");
    // Glyph pixel (col, row) of character i lands at (100 + row, 300 - (16 i + col)), doubled.
    Canvas want = blank();
    const std::string s = "Hi";
    // The glyph's columns run up the screen and its rows run to the right. The second character
    // starts at y = 300 - 16 = 284, and the last pixel of the run is at 300 - 31 = 269.
    for (std::size_t i = 0; i < s.size(); ++i)
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col)
                if (pc::font8x8[static_cast<unsigned char>(s[i])][row] & (0x80 >> col))
                    for (int a = 0; a < 2; ++a)
                        for (int b = 0; b < 2; ++b)
                            want.set(100 + row * 2 + a, 300 - (16 * int(i) + col * 2 + b), WHITE);
    EXPECT_EQ(diff(want, grab()), "");
    // TOP_TEXT: the run ends at y instead of starting there.
    cleardevice();
    settextjustify(LEFT_TEXT, TOP_TEXT);
    // Two characters at size 2 are 32 pixels long and cover rows 269 to 300. Giving the top row,
    // 269, must therefore produce the same picture as before.
    outtextxy(100, 300 - 31, "Hi");
    EXPECT_EQ(diff(want, grab()), "");
}

TEST_F(Text, OuttextMovesTheCurrentPositionOnlyAcrossFromTheLeft) {
    setcolor(WHITE);
    moveto(10, 10);
    outtext("abc");
    // Three characters of 8 pixels move x from 10 to 34; "de" then takes it to 50, where it must
    // stay for the centred and the vertical text below.
    EXPECT_EQ(getx(), 34);
    EXPECT_EQ(gety(), 10);
    outtext("de");
    Canvas want = blank();
    paint_text(want, 10, 10, "abcde", 1, WHITE);
    EXPECT_EQ(diff(want, grab()), "") << "two calls draw as one";
    settextjustify(CENTER_TEXT, TOP_TEXT);
    outtext("x");
    EXPECT_EQ(getx(), 50);
    settextjustify(LEFT_TEXT, TOP_TEXT);
    settextstyle(DEFAULT_FONT, VERT_DIR, 1);
    outtext("x");
    EXPECT_EQ(getx(), 50);
}

TEST_F(Text, StyleSettingsAndTheirErrors) {
    settextstyle(TRIPLEX_FONT, VERT_DIR, 7);
    textsettingstype ts{};
    gettextsettings(&ts);
    EXPECT_EQ(ts.font, TRIPLEX_FONT);
    EXPECT_EQ(ts.direction, VERT_DIR);
    EXPECT_EQ(ts.charsize, 7);
    settextstyle(GOTHIC_FONT, HORIZ_DIR, 25);
    gettextsettings(&ts);
    EXPECT_EQ(ts.charsize, 10) << "sizes stop at 10";
    settextstyle(5, HORIZ_DIR, 1);
    EXPECT_EQ(graphresult(), grInvalidFontNum);
    settextstyle(-1, HORIZ_DIR, 1);
    EXPECT_EQ(graphresult(), grInvalidFontNum);
    // The font is valid and only the direction is wrong, so the error is the general one and the
    // font must stay as it was.
    settextstyle(SMALL_FONT, 2, 1);
    EXPECT_EQ(graphresult(), grError);
    gettextsettings(&ts);
    EXPECT_EQ(ts.font, GOTHIC_FONT) << "refused settings change nothing";
    // A zero divisor must be refused, as the character size is multiplied by 1/0 here.
    setusercharsize(1, 0, 1, 1);
    EXPECT_EQ(graphresult(), grError);

    // The bitmap font at a user size: whole multiples, across and down apart.
    settextstyle(DEFAULT_FONT, HORIZ_DIR, USER_CHAR_SIZE);
    // The factors are 3/1 across and 2/1 down: two characters give 2 * 8 * 3 = 48 and the height
    // is 8 * 2 = 16.
    setusercharsize(3, 1, 2, 1);
    EXPECT_EQ(textwidth("ab"), 48);
    EXPECT_EQ(textheight("ab"), 16);
    EXPECT_EQ(textwidth(nullptr), 0);
}

TEST_F(Text, StrokedTextFitsTextwidthAndTextheight) {
    struct Size {
        int charsize;
        int mx, dx, my, dy;  // for USER_CHAR_SIZE
    } sizes[] = {{1, 0, 0, 0, 0}, {4, 0, 0, 0, 0}, {7, 0, 0, 0, 0}, {USER_CHAR_SIZE, 3, 2, 1, 2}};
    std::vector<Canvas> seen;
    for (int font : {TRIPLEX_FONT, SMALL_FONT, SANS_SERIF_FONT, GOTHIC_FONT}) {
        for (const Size& z : sizes) {
            const std::string what = "font " + std::to_string(font) + " size " + std::to_string(z.charsize);
            settextstyle(font, HORIZ_DIR, z.charsize);
            // The user factors apply only to USER_CHAR_SIZE. This one is 3/2 across and 1/2 down,
            // so widths and heights need not come out whole and rounding is put to the test.
            if (z.charsize == USER_CHAR_SIZE) setusercharsize(z.mx, z.dx, z.my, z.dy);
            ASSERT_EQ(graphresult(), grOk) << what;
            const int w = textwidth("HIT me"), h = textheight("HIT me");
            ASSERT_GT(w, 0) << what;
            ASSERT_GT(h, 0) << what;
            cleardevice();
            setcolor(WHITE);
            moveto(20, 100);
            outtext("HIT ");
            // The second piece starts where the first left the current position. If rounding each
            // piece moved it by even one pixel, both the position check and the comparison with
            // the whole string would fail.
            outtext("me");
            EXPECT_EQ(getx(), 20 + w) << what << ": outtext advances by textwidth";
            Canvas two = grab();
            cleardevice();
            outtextxy(20, 100, "HIT me");
            EXPECT_EQ(diff(two, grab()), "") << what << ": pieces draw as the whole";
            // Every pixel lies in the columns textwidth gives; the capitals
            // span textheight's rows exactly, the descenders below them.
            int x0 = 10000, x1 = -1, y0 = 10000, y1 = -1;
            for (int y = 0; y <= maxy; ++y)
                for (int x = 0; x <= maxx; ++x)
                    if (two.at(x, y)) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            EXPECT_GE(x0, 20) << what;
            EXPECT_LE(x1, 20 + w - 1) << what;
            EXPECT_GE(x1 - x0 + 1, w * 3 / 4) << what << ": the text fills most of its width";
            cleardevice();
            outtextxy(20, 100, "HI");
            int top = 10000, bottom = -1;
            Canvas hi = grab();
            for (int y = 0; y <= maxy; ++y)
                for (int x = 0; x <= maxx; ++x)
                    if (hi.at(x, y)) top = std::min(top, y), bottom = std::max(bottom, y);
            EXPECT_EQ(top, 100) << what;
            EXPECT_EQ(bottom, 100 + h - 1) << what;
            // One picture per font is kept, all of the same text at the same size and place, so
            // that any difference found below comes from the font.
            if (z.charsize == 4) seen.push_back(two);
        }
    }
    // The four fonts are four different drawings.
    for (std::size_t i = 0; i < seen.size(); ++i)
        for (std::size_t j = i + 1; j < seen.size(); ++j) EXPECT_NE(diff(seen[i], seen[j]), "") << i << " vs " << j;
    // Larger sizes are larger.
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 2);
    int w2 = textwidth("Wide");
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 8);
    // Size 8 is expected to be four times size 2. The allowance is needed because a rounding error
    // of one pixel in w2 is multiplied by four as well.
    EXPECT_NEAR(textwidth("Wide"), 4 * w2, 8);
}

TEST_F(Text, StrokedVerticalTextIsTheAcrossTextTurned) {
    settextstyle(SANS_SERIF_FONT, HORIZ_DIR, 4);
    setcolor(YELLOW);
    outtextxy(100, 100, "Up");
    Canvas across = grab();
    const int w = textwidth("Up");
    cleardevice();
    settextstyle(SANS_SERIF_FONT, VERT_DIR, 4);
    settextjustify(LEFT_TEXT, BOTTOM_TEXT);
    outtextxy(300, 400, "Up");
    // (100 + u, 100 + v) across is (300 + v, 400 - u) turned; a stroke's
    // pixels may differ where a line's rounding ties, never by more than one.
    Canvas turned = blank();
    long n_across = 0;
    for (int y = 0; y <= maxy; ++y)
        for (int x = 0; x <= maxx; ++x)
            if (across.at(x, y)) turned.set(300 + (y - 100), 400 - (x - 100), YELLOW), ++n_across;
    Canvas up = grab();
    // True if any pixel in the 3 by 3 square around (x, y) is lit. The bounds are tested first, so
    // it can be asked about pixels on the canvas's edge.
    auto near = [](const Canvas& c, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (x + dx >= 0 && y + dy >= 0 && x + dx < c.w && y + dy < c.h && c.at(x + dx, y + dy)) return true;
        return false;
    };
    // Both directions are needed: the first check finds strokes that should not be there, the
    // second finds strokes that are missing.
    for (int y = 0; y <= maxy; ++y)
        for (int x = 0; x <= maxx; ++x) {
            if (up.at(x, y)) {
                ASSERT_TRUE(near(turned, x, y)) << "vertical pixel " << x << "," << y;
            }
            if (turned.at(x, y)) {
                ASSERT_TRUE(near(up, x, y)) << "turned pixel " << x << "," << y;
            }
        }
    // The neighbour test would also accept lines drawn thicker by a pixel, so the number of lit
    // pixels must agree within a tenth.
    EXPECT_NEAR(double(up.count(YELLOW)), double(n_across), n_across / 10.0);
    EXPECT_GT(w, 0);
}

TEST_F(Text, FontsAndDriversRegister) {
    EXPECT_EQ(registerbgifont(triplex_font), TRIPLEX_FONT);
    EXPECT_EQ(registerbgifont(small_font), SMALL_FONT);
    EXPECT_EQ(registerbgifont(sansserif_font), SANS_SERIF_FONT);
    EXPECT_EQ(registerbgifont(gothic_font), GOTHIC_FONT);
    EXPECT_EQ(registerfarbgifont(gothic_font_far), GOTHIC_FONT);
    // A driver passed as a font is refused twice over: the call returns the error and
    // graphresult() reports it too. The reverse case, a font passed as a driver, is checked the
    // same way below.
    EXPECT_EQ(registerbgifont(EGAVGA_driver), grInvalidFont);
    EXPECT_EQ(graphresult(), grInvalidFont);
    EXPECT_GE(registerbgidriver(EGAVGA_driver), 0);
    EXPECT_GE(registerfarbgidriver(EGAVGA_driver_far), 0);
    EXPECT_EQ(registerbgidriver(triplex_font), grInvalidDriver);
    EXPECT_EQ(graphresult(), grInvalidDriver);
    EXPECT_EQ(installuserfont("LITT.CHR"), grError);
    EXPECT_EQ(graphresult(), grError);
    EXPECT_EQ(installuserdriver("SVGA", nullptr), grError);
    EXPECT_EQ(graphresult(), grError);
}

}  // namespace

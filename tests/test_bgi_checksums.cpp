// Every drawing family's pixels, as a checksum of the whole screen, against
// a table recorded from the straightforward implementation: the fast paths
// must draw exactly what it drew. Each scene runs four ways: copied and in
// XOR, on the whole screen and through a viewport that moves and clips it.
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "bgi_canvas.h"

namespace {

using namespace bgitest;

// Hashes the pixel bytes in stored order: XOR one in, then multiply modulo 2^64. The multiplier is
// odd, so each step can be undone and two canvases of one size that differ in a single byte never
// share a result. The table holds these results, so a change to either constant or to the order
// invalidates every row.
uint64_t fnv(const Canvas& c) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t p : c.px) h = (h ^ p) * 1099511628211ull;
    // Width goes in the upper 32 bits and height in the lower, so the same bytes arranged as
    // another shape hash differently.
    return h ^ (uint64_t(c.w) << 32 | uint64_t(c.h));
}

// One drawing routine and the mode it runs in. The name is the first part of the table key. The
// test opens graphics and sets viewport and write mode before calling draw, so coordinates are
// relative to the viewport. The driver and mode come last so that a scene can leave them out and
// get VGAHI.
struct Scene {
    const char* name;
    std::function<void()> draw;
    int driver = VGA, mode = VGAHI;
};

// A linear congruential step on the caller's state, returning bits 8 to 23 because the lowest bits
// of such a generator repeat quickly. From s = 1 the state becomes 1103527590 and the result is
// 50814. It is written out here because rand() may give another sequence on another library.
unsigned next_rand(unsigned& s) {
    s = s * 1103515245u + 12345u;
    return (s >> 8) & 0xFFFF;
}

// Something to XOR over and for fills to stop at.
void backdrop() {
    // This fill style stays set after the call, so a scene that fills something else has to choose
    // its own style afterwards.
    setfillstyle(SOLID_FILL, LIGHTGRAY);
    bar(150, 120, 330, 260);
}

const Scene scenes[] = {
    {"putpixel", [] {
         unsigned s = 1;
         // Columns run from -80 to 719 and rows from -70 to 549, so points also fall off each side
         // of the 640 by 480 screen. The first colour is 50814 % 20 = 14.
         for (int i = 0; i < 3000; ++i) {
             // In one order whatever order a compiler evaluates arguments in.
             int c = int(next_rand(s) % 20), y = int(next_rand(s) % 620) - 70, x = int(next_rand(s) % 800) - 80;
             putpixel(x, y, c);
         }
     }},
    {"lines", [] {
         for (int a = 0; a < 64; ++a) {
             // End points stay within columns 20 to 619 and rows 10 to 469, fanning out from the
             // centre; a = 7 gives (99, 391). On the whole screen nothing is cut, but the smaller
             // viewport cuts many.
             int x = 320 + ((a * 97) % 600) - 300, y = 240 + ((a * 53) % 460) - 230;
             setcolor(a % 15 + 1);
             line(320, 240, x, y);
         }
         line(-5000, 10, 9000, 400);
         // Both ends lie far off the screen, and clipping must keep the slope: row 0 is crossed at
         // column 316, halfway from 2 to 630.
         line(2, -100000, 630, 100000);
         line(100, 100, 100, 100);
     }},
    {"line-styles", [] {
         backdrop();
         for (int style = SOLID_LINE; style <= USERBIT_LINE; ++style)
             for (int thick : {NORM_WIDTH, THICK_WIDTH}) {
                 setlinestyle(style, 0x9A3C, thick);
                 // Numbers the ten pairs of style and width from 0 to 9, giving each its own
                 // colour and position. The 0x9A3C pattern matters only for USERBIT_LINE.
                 int k = style * 2 + (thick == THICK_WIDTH);
                 setcolor(k + 1);
                 line(10, 20 + 40 * k, 600, 60 + 30 * k);
                 line(30 + 50 * k, 10, 80 + 45 * k, 470);
                 // line() leaves the current position alone, so each lineto starts where the
                 // previous one ended, and the first starts at the viewport's origin.
                 lineto(300 + 20 * k, 200);
             }
     }},
    {"rectangle-drawpoly", [] {
         backdrop();
         setlinestyle(DOTTED_LINE, 0, THICK_WIDTH);
         rectangle(140, 100, 340, 280);
         setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
         // The corners come bottom right first, so the reversed order is covered too.
         rectangle(500, 400, 20, 10);
         // The first point is repeated as the sixth because drawpoly does not close the outline
         // itself.
         int star[] = {320, 40, 380, 420, 180, 160, 460, 160, 260, 420, 320, 40};
         setcolor(YELLOW);
         drawpoly(6, star);
         moveto(600, 20);
         linerel(-30, 400);
         linerel(-500, -10);
     }},
    {"circles", [] {
         backdrop();
         int r[] = {0, 1, 2, 3, 4, 5, 7, 10, 17, 33, 64, 120, 199, 260};
         for (int i = 0; i < int(sizeof r / sizeof r[0]); ++i) {
             setcolor(i % 15 + 1);
             circle(240 + i * 7, 230 + i * 3, r[i]);
         }
         setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
         circle(500, 380, 60);
         circle(620, 30, 45);
         // The top of this circle is at row 30240 - 30000 = 240, so only a nearly flat piece of a
         // huge outline crosses the screen.
         circle(320, 30240, 30000);
     }},
    {"circles-ega", [] {
         for (int r : {1, 6, 25, 90, 170}) circle(320, 175, r);
         // One ratio below one and one above it, so circles are squashed in one case and stretched
         // in the other.
         setaspectratio(3, 7);
         circle(100, 100, 40);
         setaspectratio(9, 4);
         circle(500, 200, 40);
     },
     EGA, EGAHI},
    {"arcs-ellipses", [] {
         backdrop();
         // Besides plain sweeps there are ones through 0, an empty one with equal ends, one beyond
         // the 0 to 360 range and two only two degrees wide.
         int angles[][2] = {{0, 90}, {45, 135}, {90, 0}, {300, 30}, {0, 360}, {10, 10}, {-90, 450}, {179, 181}, {359, 1}};
         int i = 0;
         for (auto& a : angles) {
             setcolor(i % 15 + 1);
             arc(60 + 70 * (i % 9), 70, a[0], a[1], 5 + 3 * i);
             ellipse(60 + 70 * (i % 9), 200, a[0], a[1], 30, 5 + 6 * i);
             ellipse(60 + 70 * (i % 9), 350, a[0], a[1], 4 + 4 * i, 20);
             ++i;
         }
         // A zero radius on either axis flattens the ellipse to a line.
         ellipse(320, 240, 0, 360, 0, 40);
         ellipse(320, 240, 0, 360, 80, 0);
         setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
         arc(400, 300, 20, 250, 150);
         ellipse(300, 300, 200, 100, 260, 120);
     }},
    {"slices-filled-ellipses", [] {
         backdrop();
         setfillstyle(HATCH_FILL, RED);
         pieslice(200, 200, 30, 300, 120);
         setfillstyle(LTSLASH_FILL, GREEN);
         sector(450, 150, 200, 80, 150, 90);
         setfillstyle(SOLID_FILL, BLUE);
         fillellipse(300, 380, 200, 70);
         setfillstyle(XHATCH_FILL, YELLOW);
         fillellipse(600, 50, 70, 120);
         pieslice(100, 420, 90, 91, 50);
         sector(520, 400, 0, 360, 60, 30);
     }},
    {"fills", [] {
         backdrop();
         // The fourth corner makes the shape concave, so a row can need two spans: row 300 is
         // filled from about column 35 to 130 and again from 304 to 426.
         int pts[] = {20, 20, 600, 80, 300, 460, 310, 100, 40, 400};
         setfillstyle(INTERLEAVE_FILL, MAGENTA);
         fillpoly(5, pts);
         setfillstyle(WIDE_DOT_FILL, CYAN);
         bar(400, 300, 630, 470);
         bar3d(450, 50, 560, 200, 25, 1);
         bar3d(30, 300, 120, 460, 15, 0);
         setcolor(WHITE);
         circle(500, 240, 60);
         setfillstyle(CLOSE_DOT_FILL, LIGHTRED);
         // In the clipped runs this seed and the next lie outside the 375 by 273 viewport, so
         // those rows also record a fill started out of bounds.
         floodfill(500, 240, WHITE);
         setfillstyle(SOLID_FILL, BROWN);
         floodfill(5, 470, WHITE);
     }},
    {"putimage", [] {
         for (int x = 0; x < 120; ++x) {
             setcolor(x % 16);
             line(x, 0, x + 40, 90);
         }
         std::vector<uint8_t> img(imagesize(0, 0, 119, 89));
         // Taken before the backdrop is drawn, with the same corners that sized the buffer; larger
         // corners here would write past its end.
         getimage(0, 0, 119, 89, img.data());
         backdrop();
         int op = 0;
         for (int y : {100, 250}) {
             for (int x : {140, 260, 380}) {
                 // Six positions for five operators, COPY_PUT to NOT_PUT; the sixth is skipped.
                 if (op <= NOT_PUT) putimage(x, y, img.data(), op);
                 ++op;
             }
         }
         // The 120 by 90 image runs over the right and bottom edges here, and over the left and
         // bottom ones in the next call.
         putimage(580, 420, img.data(), COPY_PUT);
         putimage(-50, 440, img.data(), XOR_PUT);
     }},
    {"text-bitmap", [] {
         backdrop();
         const char* s = "Hello, quick brown fox! 0123";
         for (int size : {1, 2, 3}) {
             setcolor(size + 8);
             settextstyle(DEFAULT_FONT, HORIZ_DIR, size);
             outtextxy(5, 10 + size * 40, s);
             settextstyle(DEFAULT_FONT, VERT_DIR, size);
             outtextxy(300 + 60 * size, 470, s);
         }
         settextjustify(CENTER_TEXT, CENTER_TEXT);
         settextstyle(DEFAULT_FONT, HORIZ_DIR, USER_CHAR_SIZE);
         setusercharsize(5, 2, 3, 1);
         outtextxy(320, 300, "Zz");
         settextjustify(RIGHT_TEXT, BOTTOM_TEXT);
         settextstyle(DEFAULT_FONT, HORIZ_DIR, 4);
         // Right-justified at column 700, so the end of the word is cut by the screen's right
         // edge.
         outtextxy(700, 478, "edge");
     }},
    {"text-stroked", [] {
         backdrop();
         const char* s = "Quick brown Fox 42!";
         for (int font = TRIPLEX_FONT; font <= GOTHIC_FONT; ++font)
             for (int size : {1, 4, 7}) {
                 setcolor(font * 3 + size % 3);
                 settextstyle(font, HORIZ_DIR, size);
                 outtextxy(5 + size * 3, (font - 1) * 110 + size * 12, s);
             }
         settextstyle(TRIPLEX_FONT, VERT_DIR, 3);
         outtextxy(600, 460, s);
         settextjustify(CENTER_TEXT, TOP_TEXT);
         settextstyle(SANS_SERIF_FONT, VERT_DIR, USER_CHAR_SIZE);
         setusercharsize(3, 1, 1, 2);
         outtextxy(560, 240, "Tall");
         settextstyle(GOTHIC_FONT, HORIZ_DIR, USER_CHAR_SIZE);
         setusercharsize(1, 3, 5, 2);
         moveto(200, 430);
         outtext("AbcXyz");
         outtext("more");
     }},
    {"clear", [] {
         backdrop();
         // setviewport takes screen coordinates, so this replaces the viewport the test set. In
         // clipped runs only the backdrop is shifted; the hole and the line stay put.
         setviewport(200, 150, 280, 200, 1);
         clearviewport();
         setviewport(0, 0, getmaxx(), getmaxy(), 1);
         setbkcolor(BLUE);
         line(0, 0, 639, 479);
     }},
};

// Recorded from the straightforward implementation; a change here means
// drawing changed.
const std::map<std::string, uint64_t> want = {
    {"putpixel/copy", 0x0b4f54b90a4e0c45ull},
    {"putpixel/copy/clipped", 0x66140d2948fe8161ull},
    {"putpixel/xor", 0x0b4f54b90a4e0c45ull},
    {"putpixel/xor/clipped", 0x66140d2948fe8161ull},
    {"lines/copy", 0x685ceb995ed2b0e2ull},
    {"lines/copy/clipped", 0x72c0987b2972bf18ull},
    {"lines/xor", 0xf58cc142c0fa2565ull},
    {"lines/xor/clipped", 0x6d9968fc6bac22aaull},
    {"line-styles/copy", 0x7ace62ca8f36b475ull},
    {"line-styles/copy/clipped", 0x12b176ef1dc868d7ull},
    {"line-styles/xor", 0x2238a00693e8e249ull},
    {"line-styles/xor/clipped", 0x8277a0d5ff04b21eull},
    {"rectangle-drawpoly/copy", 0xb31c9f62a3067a8cull},
    {"rectangle-drawpoly/copy/clipped", 0xbc67385e3271fe4eull},
    {"rectangle-drawpoly/xor", 0xb78a2dca250c0c05ull},
    {"rectangle-drawpoly/xor/clipped", 0x76255d9fd01a83dcull},
    {"circles/copy", 0xa7e31a3b318d680eull},
    {"circles/copy/clipped", 0xc3b564f73cd798f6ull},
    {"circles/xor", 0xa7e31a3b318d680eull},
    {"circles/xor/clipped", 0xc3b564f73cd798f6ull},
    {"circles-ega/copy", 0xc5c0d5db52661767ull},
    {"circles-ega/copy/clipped", 0x81add4492903ce1eull},
    {"circles-ega/xor", 0xc5c0d5db52661767ull},
    {"circles-ega/xor/clipped", 0x81add4492903ce1eull},
    {"arcs-ellipses/copy", 0xf3cb6c3139e74333ull},
    {"arcs-ellipses/copy/clipped", 0x423d36c8960b0c4cull},
    {"arcs-ellipses/xor", 0xf3cb6c3139e74333ull},
    {"arcs-ellipses/xor/clipped", 0x423d36c8960b0c4cull},
    {"slices-filled-ellipses/copy", 0xfe1a7a80145bb64aull},
    {"slices-filled-ellipses/copy/clipped", 0x2ba0ef11dfce81efull},
    {"slices-filled-ellipses/xor", 0xfe1a7a80145bb64aull},
    {"slices-filled-ellipses/xor/clipped", 0x2ba0ef11dfce81efull},
    {"fills/copy", 0x0f76dd79197b2de8ull},
    {"fills/copy/clipped", 0xae9fef6193fce76aull},
    {"fills/xor", 0x55b2b62b3a88c306ull},
    {"fills/xor/clipped", 0x11366171cbfbb77aull},
    {"putimage/copy", 0x81495bbec5510b08ull},
    {"putimage/copy/clipped", 0x8c5d497352c70219ull},
    {"putimage/xor", 0x81495bbec5510b08ull},
    {"putimage/xor/clipped", 0x8c5d497352c70219ull},
    {"text-bitmap/copy", 0x9463be327d96d9fcull},
    {"text-bitmap/copy/clipped", 0xb0feb57f6b5fa2f2ull},
    {"text-bitmap/xor", 0x9463be327d96d9fcull},
    {"text-bitmap/xor/clipped", 0xb0feb57f6b5fa2f2ull},
    {"text-stroked/copy", 0x03517eca98ba2ce8ull},
    {"text-stroked/copy/clipped", 0xa6802c1701fcfcccull},
    {"text-stroked/xor", 0x03517eca98ba2ce8ull},
    {"text-stroked/xor/clipped", 0xa6802c1701fcfcccull},
    {"clear/copy", 0xf77225393b0ea5daull},
    {"clear/copy/clipped", 0x9422d0482b96f808ull},
    {"clear/xor", 0xee4a92b48f8abed3ull},
    {"clear/xor/clipped", 0x5f50e1ddedd42b19ull},
};

// Draws each scene in its four variants and looks up each checksum. Differences are collected
// rather than failed one by one, so a single run prints all the replacement rows in the table's
// own syntax.
TEST(Checksums, EveryFamilyDrawsWhatItDrewBefore) {
    std::string mismatches;
    int checked = 0;
    for (const Scene& sc : scenes)
        for (int mode : {COPY_PUT, XOR_PUT})
            for (bool clipped : {false, true}) {
                pc::reset();
                // initgraph takes pointers, so it gets copies and the constant scene stays
                // untouched.
                int d = sc.driver, m = sc.mode;
                initgraph(&d, &m, "");
                ASSERT_EQ(graphresult(), grOk) << sc.name;
                // An unclipped viewport moves the scene; a clipped one cuts it too.
                if (clipped) setviewport(37, 29, 411, 301, 1);
                // Has to follow initgraph, which resets the drawing settings. Some scenes, such as
                // circles, have equal copy and XOR rows in the table: the mode must not affect
                // them.
                setwritemode(mode);
                sc.draw();
                std::string key = std::string(sc.name) + (mode == XOR_PUT ? "/xor" : "/copy") +
                                  (clipped ? "/clipped" : "");
                // The screen is read before closegraph ends graphics mode.
                uint64_t got = fnv(grab());
                closegraph();
                auto it = want.find(key);
                ++checked;
                // A key with no row counts as a mismatch, and testing for it first keeps the end
                // iterator from being read.
                if (it == want.end() || it->second != got) {
                    char line[160];
                    std::snprintf(line, sizeof line, "    {\"%s\", 0x%016llxull},\n", key.c_str(),
                                  (unsigned long long)got);
                    mismatches += line;
                }
            }
    // Catches rows left behind by a removed scene, which no lookup would touch: 13 scenes in four
    // variants make 52. A renamed scene keeps the count and shows up as mismatches instead.
    EXPECT_EQ(checked, int(want.size())) << "scenes and the table disagree";
    EXPECT_EQ(mismatches, "") << "scenes whose pixels differ from the table (now drawn as):\n" << mismatches;
}

// Drawing is deterministic: the same scene twice gives the same checksum,
// and scenes that differ give different ones (the checksum sees the pixels).
TEST(Checksums, TheChecksumSeesOnePixel) {
    pc::reset();
    int d = VGA, m = VGAHI;
    initgraph(&d, &m, "");
    uint64_t empty = fnv(grab());
    // The bottom right corner shows that the checksum reaches the far end of the screen.
    putpixel(639, 479, 1);
    uint64_t one = fnv(grab());
    // Recolours the same pixel, so the last comparison depends on the colour value and not just on
    // whether a pixel is set.
    putpixel(639, 479, 2);
    EXPECT_NE(empty, one);
    EXPECT_NE(one, fnv(grab()));
    closegraph();
}

}  // namespace

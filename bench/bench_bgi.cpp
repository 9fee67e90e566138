// The graphics library's drawing families on the headless host, each against
// a memset of as many bytes as the operation's pixels: lines, circles, fills,
// the seed fill, putimage and text.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "pc/graphics.h"
#include "pc/machine.h"
#include "painted.h"
#include "timing.h"

using namespace kewobench;

namespace {

// Times `draw` against one memset of `pixels` bytes, per call.
void figure(const char* name, long pixels, int samples, int batch, const std::function<void()>& draw) {
    // At least one byte is allocated, so memset and clobber still get a real buffer when a shape
    // painted nothing.
    std::vector<uint8_t> target(std::size_t(pixels > 0 ? pixels : 1));
    int k = 0;
    Pair p = measure(samples, batch, draw, [&] {
        // The value steps through 1 to 15 and then 0, so successive calls store different bytes.
        std::memset(target.data(), ++k & 0x0F, target.size());
        clobber(target.data());
    });
    char what[64];
    std::snprintf(what, sizeof what, "memset of %ld bytes", pixels);
    report(name, p.subject_ns, what, p.baseline_ns);
}

struct Seg {
    int x1, y1, x2, y2;
};

}  // namespace

int main() {
    // Checked before initgraph, so a run on another host stops with status 2 and opens no
    // graphics.
    if (pc::settings().video != "headless") {
        std::fprintf(stderr, "bench_bgi: run it with KEWO_VIDEO=headless\n");
        return 2;
    }
    int gd = VGA, gm = VGAHI;
    initgraph(&gd, &gm, "");
    if (graphresult() != grOk) {
        std::fprintf(stderr, "bench_bgi: initgraph failed\n");
        return 1;
    }
    setcolor(WHITE);

    // Lines: 100 of them across the screen in every direction, one pixel each step.
    std::vector<Seg> segs;
    // A fixed seed makes rand give the same 100 segments on each run with the same C library.
    std::srand(7);
    for (int i = 0; i < 100; ++i) segs.push_back({std::rand() % 640, std::rand() % 480, std::rand() % 640, std::rand() % 480});
    long line_px = 0;
    // A line takes one pixel per step along its longer axis, both ends included: from (10, 10) to
    // (14, 12) that is max(4, 2) + 1 = 5. Pixels where lines cross count once for each line.
    for (const Seg& s : segs) line_px += std::max(std::abs(s.x2 - s.x1), std::abs(s.y2 - s.y1)) + 1;
    {
        // The longest possible run is 639 + 1 = 640 bytes, from x 0 to x 639, so each memset below
        // fits.
        std::vector<uint8_t> buf(640);
        int k = 0;
        Pair p = measure(
            301, 5, [&] { for (const Seg& s : segs) line(s.x1, s.y1, s.x2, s.y2); },
            [&] {
                // One memset per line, of its length.
                for (const Seg& s : segs) {
                    std::memset(buf.data(), ++k & 0x0F, std::size_t(std::max(std::abs(s.x2 - s.x1), std::abs(s.y2 - s.y1)) + 1));
                    clobber(buf.data());
                }
            });
        char what[64];
        std::snprintf(what, sizeof what, "memsets of %ld bytes", line_px);
        report("lines-100", p.subject_ns, what, p.baseline_ns);
    }

    auto circles = [] { for (int r = 20; r < 220; r += 20) circle(320, 240, r); };
    figure("circles-10", painted(circles), 301, 5, circles);
    // The top of this circle is at y = 30240 - 30000 = 240, so only a nearly flat arc crosses the
    // screen and almost all of the circle lies outside it.
    auto huge = [] { circle(320, 30240, 30000); };
    figure("circle-radius-30000", painted(huge), 301, 5, huge);

    setfillstyle(SOLID_FILL, BLUE);
    auto disc = [] { fillellipse(320, 240, 200, 150); };
    figure("fillellipse-200x150", painted(disc), 301, 5, disc);
    setfillstyle(HATCH_FILL, RED);
    auto hatch = [] { bar(0, 0, 639, 479); };
    figure("bar-hatch-full-screen", 640L * 480, 301, 5, hatch);
    setfillstyle(SOLID_FILL, GREEN);
    auto pie = [] { pieslice(320, 240, 30, 300, 200); };
    figure("pieslice-200", painted(pie), 301, 5, pie);

    cleardevice();
    setfillstyle(SOLID_FILL, CYAN);
    auto flood = [] { floodfill(100, 100, WHITE); };
    figure("floodfill-full-screen", 640L * 480, 101, 2, flood);
    cleardevice();
    // Both outlines are in WHITE, still the current colour, and serve as the border for the fills.
    // The seed at x = 470 is 150 from the centre, between the radii 100 and 200.
    circle(320, 240, 200);
    circle(320, 240, 100);
    setfillstyle(SOLID_FILL, CYAN);
    floodfill(470, 240, WHITE);
    long ring = 0;
    {
        pc::Screen s = pc::screen();
        // The screen was cleared before the circles, so the CYAN pixels are just those the fill
        // reached.
        for (long i = 0; i < 640L * 480; ++i) ring += s.pixels[i] == CYAN;
    }
    int toggle = 0;
    auto flood_ring = [&] {
        // The ring starts out CYAN and the first call picks BLUE, so each fill changes the colour
        // of what the last one left.
        setfillstyle(SOLID_FILL, (toggle++ & 1) ? CYAN : BLUE);
        floodfill(470, 240, WHITE);
    };
    figure("floodfill-ring", ring, 301, 2, flood_ring);

    cleardevice();
    // Vertical stripes in all 16 colours give the image varied contents.
    for (int x = 0; x < 640; ++x) {
        setcolor(x % 16);
        line(x, 0, x, 479);
    }
    std::vector<uint8_t> img(imagesize(0, 0, 199, 199));
    getimage(0, 0, 199, 199, img.data());
    figure("putimage-copy-200x200", 200L * 200, 301, 5, [&] { putimage(300, 200, img.data(), COPY_PUT); });
    figure("putimage-xor-200x200", 200L * 200, 301, 5, [&] { putimage(300, 200, img.data(), XOR_PUT); });
    // This area is also 200 by 200, so it fits img. It overwrites the stripes, which the putimage
    // figures above needed.
    figure("getimage-200x200", 200L * 200, 301, 5, [&] { getimage(300, 200, 499, 399, img.data()); });

    static const char thirty[] = "The quick brown fox jumps over";  // 30 characters
    setcolor(WHITE);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, 2);
    auto bitmap = [] { outtextxy(10, 200, thirty); };
    figure("outtextxy-default-size2-30", painted(bitmap), 1001, 10, bitmap);
    // The text style is global state: stroked makes the same call as bitmap, and only this line
    // makes it draw in the other font.
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 4);
    auto stroked = [] { outtextxy(10, 200, thirty); };
    figure("outtextxy-triplex-size4-30", painted(stroked), 1001, 10, stroked);

    closegraph();
    return 0;
}

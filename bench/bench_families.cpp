// The drawing families on whichever host KEWO_VIDEO names, each beside the
// plainest way of changing as many pixels: bounds-checked byte stores into a
// 640 x 480 array at random points (putpixel at the very points it is given).
// Then each family's cost per pixel drawn beside line's. scripts/run-bench
// runs it headless and in the window and sets the two side by side.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "pc/graphics.h"
#include "pc/machine.h"
#include "painted.h"
#include "timing.h"

using namespace kewobench;

namespace {

std::string host;

// Random points, some off the array, as both sides get them.
struct Points {
    std::vector<int> x, y;
    explicit Points(std::size_t n, unsigned seed) {
        for (std::size_t i = 0; i < n; ++i) {
            seed = seed * 1103515245u + 12345u;
            x.push_back(int((seed >> 8) % 660) - 10);
            seed = seed * 1103515245u + 12345u;
            y.push_back(int((seed >> 8) % 500) - 10);
        }
    }
};

std::vector<uint8_t> array(640 * 480);

// `n` bounds-checked stores at the points.
void stores(const Points& p, std::size_t n, int colour) {
    uint8_t* a = array.data();
    for (std::size_t i = 0; i < n; ++i) {
        unsigned x = unsigned(p.x[i]), y = unsigned(p.y[i]);
        if (x < 640 && y < 480) a[y * 640 + x] = uint8_t(colour);
    }
    clobber(a);
}

// The same at each point in the colour putpixel's loop gives it there.
void stores_varying(const Points& p, std::size_t n, int k) {
    uint8_t* a = array.data();
    for (std::size_t i = 0; i < n; ++i) {
        unsigned x = unsigned(p.x[i]), y = unsigned(p.y[i]);
        if (x < 640 && y < 480) a[y * 640 + x] = uint8_t((k + int(i)) & 15);
    }
    clobber(a);
}

// The least a putpixel out of line can cost: a call that does only the
// checked store.
[[gnu::noinline]] void store_call(int x, int y, int colour) {
    if (unsigned(x) < 640 && unsigned(y) < 480) array[std::size_t(y) * 640 + std::size_t(x)] = uint8_t(colour);
}

struct Family {
    const char* name;
    double ns = 0;
    long pixels = 0;
};

// Times `draw` beside as many checked stores as it paints pixels.
Family figure(const char* name, int batch, const std::function<void()>& draw) {
    long px = painted(draw);
    static const Points pts(1 << 20, 99);
    std::size_t n = std::size_t(std::min<long>(px, long(pts.x.size())));
    int k = 0;
    Pair p = measure(301, batch, draw, [&] { stores(pts, n, ++k); });
    char what[96];
    std::snprintf(what, sizeof what, "%ld checked stores", px);
    report((std::string(name) + "-" + host).c_str(), p.subject_ns, what, p.baseline_ns);
    return Family{name, p.subject_ns, px};
}

}  // namespace

int main() {
    host = pc::settings().video;
    int gd = VGA, gm = VGAHI;
    initgraph(&gd, &gm, "");
    if (graphresult() != grOk) {
        std::fprintf(stderr, "bench_families: initgraph failed\n");
        return 1;
    }
    setcolor(WHITE);

    // putpixel: per call, beside one checked store at the same point.
    {
        const std::size_t n = 100000;
        Points pts(n, 7);
        int k = 0;
        Pair p = measure(
            101, 1,
            [&] {
                ++k;
                for (std::size_t i = 0; i < n; ++i) putpixel(pts.x[i], pts.y[i], (k + int(i)) & 15);
            },
            [&] { stores_varying(pts, n, ++k); });
        report(("putpixel-" + host).c_str(), p.subject_ns / double(n), "checked store at the same point",
               p.baseline_ns / double(n));
        Pair f = measure(
            101, 1,
            [&] {
                ++k;
                for (std::size_t i = 0; i < n; ++i) store_call(pts.x[i], pts.y[i], (k + int(i)) & 15);
                clobber(array.data());
            },
            [&] { stores_varying(pts, n, ++k); });
        report(("putpixel-call-floor-" + host).c_str(), f.subject_ns / double(n), "checked store at the same point",
               f.baseline_ns / double(n));
    }

    std::vector<Family> fams;
    std::srand(7);
    struct Seg {
        int x1, y1, x2, y2;
    };
    std::vector<Seg> segs;
    for (int i = 0; i < 100; ++i)
        segs.push_back({std::rand() % 640, std::rand() % 480, std::rand() % 640, std::rand() % 480});
    // Lines cross: count each line's own pixels, as the baseline stores them.
    long line_px = 0;
    for (const Seg& s : segs) line_px += std::max(std::abs(s.x2 - s.x1), std::abs(s.y2 - s.y1)) + 1;
    {
        static const Points pts(1 << 20, 99);
        int k = 0;
        auto lines = [&] { for (const Seg& s : segs) line(s.x1, s.y1, s.x2, s.y2); };
        Pair p = measure(301, 2, lines, [&] { stores(pts, std::size_t(line_px), ++k); });
        char what[96];
        std::snprintf(what, sizeof what, "%ld checked stores", line_px);
        report(("lines-100-" + host).c_str(), p.subject_ns, what, p.baseline_ns);
        fams.push_back(Family{"lines-100", p.subject_ns, line_px});
    }
    fams.push_back(figure("circles-10", 5, [] { for (int r = 20; r < 220; r += 20) circle(320, 240, r); }));
    fams.push_back(figure("ellipses-10", 5, [] { for (int r = 20; r < 220; r += 20) ellipse(320, 240, 0, 360, r, r / 2 + 5); }));
    fams.push_back(figure("arcs-10", 5, [] { for (int r = 20; r < 220; r += 20) arc(320, 240, 30, 250, r); }));
    static const char twenty[] = "The quick brown fox.";
    static_assert(sizeof twenty == 21);
    fams.push_back(figure("outtextxy-triplex4-20", 10, [] {
        settextstyle(TRIPLEX_FONT, HORIZ_DIR, 4);
        outtextxy(10, 200, twenty);
    }));
    fams.push_back(figure("outtextxy-8x8-20", 10, [] {
        settextstyle(DEFAULT_FONT, HORIZ_DIR, 1);
        outtextxy(10, 200, twenty);
    }));
    setfillstyle(SOLID_FILL, GREEN);
    static const int star[] = {320, 40, 500, 420, 120, 160, 520, 160, 140, 420};
    fams.push_back(figure("fillpoly-5", 5, [] { fillpoly(5, star); }));
    fams.push_back(figure("bar-200x150", 5, [] { bar(100, 100, 299, 249); }));
    cleardevice();
    for (int x = 0; x < 200; ++x) {
        setcolor(x % 15 + 1);
        line(x, 0, x, 199);
    }
    std::vector<uint8_t> img(imagesize(0, 0, 199, 199));
    getimage(0, 0, 199, 199, img.data());
    fams.push_back(figure("putimage-200x200", 5, [&] { putimage(300, 200, img.data(), COPY_PUT); }));

    // Per pixel drawn, beside line's.
    double line_per_px = fams[0].ns / double(fams[0].pixels);
    for (std::size_t i = 1; i < fams.size(); ++i) {
        double per = fams[i].pixels ? fams[i].ns / double(fams[i].pixels) : 0;
        std::printf("%s-per-pixel-%s: %.2f ns a pixel (%ld pixels)  baseline line %.2f ns a pixel  ratio %.2fx\n",
                    fams[i].name, host.c_str(), per, fams[i].pixels, line_per_px, per / line_per_px);
    }
    std::fflush(stdout);
    closegraph();
    return 0;
}

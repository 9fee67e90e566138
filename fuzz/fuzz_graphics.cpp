// The graphics library with any arguments, in any order, graphics mode on or
// off: shapes, fills, images (malformed ones too), text, viewports, pages.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/graphics.h"
#include "pc/machine.h"
#include "reader.h"
#include "video.h"

namespace {

using kewofuzz::Reader;

// Aborting is what makes a broken rule count: libFuzzer reports the crash and keeps the input that
// led to it.
void fail(const char* what, int a, int b, int c) {
    std::fprintf(stderr, "fuzz_graphics: %s (%d, %d, %d)\n", what, a, b, c);
    std::abort();
}

// Needed only for its address, as a driver pointer that is not EGAVGA_driver in the
// registerbgidriver case.
void some_driver() {}

void initgraph_any(Reader& in) {
    int driver = in.i16(), mode = in.i16();
    switch (in.u8() % 5) {
    case 0: initgraph(&driver, &mode, ""); break;
    // The cast picks the int* overload; a bare nullptr would fit the int16_t* one just as well and
    // not compile.
    case 1: initgraph(static_cast<int*>(nullptr), nullptr, nullptr); break;
    case 2: initgraph(&driver, static_cast<int*>(nullptr), "C:\\DRIVERS"); break;
    case 3: {
        // The toolkit's own 16-bit variables.
        int16_t d16 = int16_t(driver), m16 = int16_t(mode);
        initgraph(&d16, &m16, "");
        break;
    }
    default: {
        int detect = DETECT;
        initgraph(&detect, &mode, nullptr);
    }
    }
}

// What every drawing call must leave true: pixels are palette indices and
// nothing outside the screen reads as set. getpixel reads the active page,
// relative to the viewport.
void check_pixel(int16_t x, int16_t y) {
    // The comparison goes by the screen, not the viewport: with left = 100, x = -30 lies outside
    // the viewport but is column 70 of the screen, so getpixel must still return what the active
    // page holds there.
    uint16_t c = getpixel(x, y);
    pc::Screen s = pc::screen();
    viewporttype v{};
    getviewsettings(&v);
    long ax = long(x) + v.left, ay = long(y) + v.top;
    if (c > 15) fail("getpixel above 15", x, y, c);
    bool inside = s.on && ax >= 0 && ay >= 0 && ax < s.width && ay < s.height;
    if (!inside && c != 0) fail("getpixel outside the screen not 0", x, y, c);
    // `inside` is tested first because the index is only valid for a point on the screen.
    if (inside && c != pc::video::active()[std::size_t(ay) * s.width + std::size_t(ax)])
        fail("getpixel differs from the active page", x, y, c);
}

// Points from the input for drawpoly and fillpoly.
std::vector<int> points(Reader& in, int& n) {
    n = in.u8() % 24;
    // The spare pair keeps the vector non-empty when n is 0, so data() still points at storage. n
    // runs from 0 to 23 and is the count to pass on; the size of the vector is not.
    std::vector<int> pts(std::size_t(2 * n) + 2);
    for (int& v : pts) v = in.flag() ? in.i32() : in.i16();
    return pts;
}

// An image from the input, exactly as long as its own header says (or
// just the header when that says too much): putimage must read no further.
std::vector<uint8_t> raw_image(Reader& in) {
    uint16_t w1 = in.u16(), h1 = in.u16();
    // The header words act as the right and bottom corners from 0, 0, so they hold width and
    // height less one. 0xFFFF is the answer for an image too big to size.
    unsigned n = imagesize(0, 0, w1, h1);
    // Reading graphresult clears the error an oversized imagesize leaves, so it does not show up
    // in a later call.
    graphresult();
    // The exact length matters: spare bytes would hide a putimage that reads past the end.
    std::vector<uint8_t> img(n == 0xFFFF ? 4 : n);
    // Low byte first, as a 16-bit program stores a word: 0x0127 becomes 27h, 01h.
    img[0] = uint8_t(w1), img[1] = uint8_t(w1 >> 8), img[2] = uint8_t(h1), img[3] = uint8_t(h1 >> 8);
    for (std::size_t i = 4; i < img.size(); ++i) img[i] = in.u8();
    return img;
}

void library_call(Reader& in, uint8_t which) {
    auto any = [&] { return in.flag() ? in.i32() : int(in.i16()); };
    switch (which) {
    // x and y are read before the call because C++ leaves the order of argument evaluation open.
    // With one read left in the call, an input replays alike under every compiler.
    case 0: { int x = any(), y = any(); circle(x, y, any()); break; }
    case 1: { int x = any(), y = any(), a = any(), b = any(); arc(x, y, a, b, any()); break; }
    case 2: { int x = any(), y = any(), a = any(), b = any(), rx = any(); ellipse(x, y, a, b, rx, any()); break; }
    case 3: { int x = any(), y = any(), a = any(), b = any(); pieslice(x, y, a, b, any()); break; }
    case 4: { int x = any(), y = any(), a = any(), b = any(), rx = any(); sector(x, y, a, b, rx, any()); break; }
    case 5: { int x = any(), y = any(), rx = any(); fillellipse(x, y, rx, any()); break; }
    case 6: {
        int n = 0;
        std::vector<int> pts = points(in, n);
        if (in.flag()) fillpoly(n, pts.data());
        else drawpoly(n, pts.data());
        break;
    }
    case 7: { int x = any(), y = any(); floodfill(x, y, any()); break; }
    case 8: { int l = in.i16(), t = in.i16(), r = in.i16(), b = in.i16(); setviewport(l, t, r, b, in.flag()); break; }
    case 9: {
        int style = in.u8() % 6, pattern = in.u16(), width = in.u8() % 4;
        setlinestyle(style, unsigned(pattern), width);
        setwritemode(in.u8() % 3);
        break;
    }
    case 10: {
        // A rectangle saved and put back with any operation, anywhere.
        int l = in.i16(), t = in.i16(), r = in.i16(), b = in.i16();
        unsigned n = imagesize(l, t, r, b);
        // No buffer can be sized for this rectangle, so getimage must not run.
        if (n == 0xFFFF) break;
        std::vector<uint8_t> img(n);
        getimage(l, t, r, b, img.data());
        int x = any(), y = any();
        putimage(x, y, img.data(), in.u8() % 6);
        break;
    }
    case 11: { std::vector<uint8_t> img = raw_image(in); int x = any(), y = any(); putimage(x, y, img.data(), in.u8() % 6); break; }
    case 12: {
        // The ranges step just outside the valid ones: font -1 to 4, direction 0 to 2, size 0 to
        // 11, where 0 selects the size set by setusercharsize.
        int font = in.u8() % 6 - 1, dir = in.u8() % 3, size = in.u8() % 12;
        settextstyle(font, dir, size);
        settextjustify(in.u8() % 4, in.u8() % 4);
        if (in.flag()) setusercharsize(any(), any(), any(), any());
        std::string text = in.text(80);
        if (in.flag()) outtext(text.c_str());
        else outtextxy(any(), any(), text.c_str());
        // The results are dropped; the calls only have to survive the same string, font and size
        // as the drawing.
        textwidth(text.c_str());
        textheight(text.c_str());
        break;
    }
    case 13: { int l = any(), t = any(), r = any(), b = any(), d = any(); bar3d(l, t, r, b, d, in.flag()); break; }
    case 14: if (in.flag()) setactivepage(in.u8() % 6 - 1); else setvisualpage(in.u8() % 6 - 1); break;
    case 15: {
        switch (in.u8() % 4) {
        // One step past each end: entries -1 to 16 of a 16-entry palette, colours -1 to 64 where
        // EGA has 0 to 63.
        case 0: { int i = in.u8() % 18 - 1; setpalette(i, in.u8() % 66 - 1); break; }
        case 1: { int i = in.u16() % 260; int r = in.u8(), g = in.u8(); setrgbpalette(i, r, g, in.u8()); break; }
        case 2: setbkcolor(in.u8() % 18 - 1); break;
        default: {
            palettetype p{};
            p.size = 16;
            for (signed char& c : p.colors) c = static_cast<signed char>(in.u8());
            // Bytes above 127 turn negative; 255 becomes -1, which in the BGI leaves that entry as
            // it is.
            setallpalette(&p);
        }
        }
        break;
    }
    case 16: {
        switch (in.u8() % 5) {
        case 0: graphdefaults(); break;
        case 1: clearviewport(); break;
        case 2: cleardevice(); break;
        case 3: setgraphmode(in.u8() % 5 - 1); break;
        default: restorecrtmode(); break;
        }
        break;
    }
    default: {
        int x = any(), y = any();
        if (in.flag()) moveto(x, y), lineto(any(), any());
        else moverel(x, y), linerel(any(), any());
        break;
    }
    }
}

}  // namespace

// libFuzzer calls this once, before the first input, so the quiet host is in place when pc::reset
// first runs.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kewofuzz::use_quiet_host();
    return 0;
}

// Runs each input as a little program: an operation byte, then whatever arguments that operation
// reads. Inputs share one process, so the reset comes first, to keep a failure reproducible from
// its own input. The consistency checks are operations too (9, 11 and 14), so they fall between
// arbitrary calls.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pc::reset();
    Reader in(data, size);
    bool logging = in.flag();
    if (logging) pc::oplog_start();
    // Lives across operations, so compose can be handed a buffer filled under an earlier screen
    // mode.
    std::vector<uint8_t> composed;
    while (!in.empty()) {
        // 0 to 15 are handled below, and 16 to 33 become library_call's 0 to 17. A byte of 60
        // gives 60 % 34 = 26, hence case 10, the image save and restore.
        uint8_t op = in.u8() % 34;
        if (op >= 16) {
            library_call(in, uint8_t(op - 16));
            continue;
        }
        switch (op) {
        case 0: initgraph_any(in); break;
        case 1: closegraph(); break;
        case 2: setcolor(in.i16()); break;
        case 3: { int16_t p = in.i16(); setfillstyle(p, in.i16()); break; }
        case 4: { int16_t a = in.i16(), b = in.i16(), c = in.i16(); bar(a, b, c, in.i16()); break; }
        case 5: { int16_t a = in.i16(), b = in.i16(), c = in.i16(); rectangle(a, b, c, in.i16()); break; }
        case 6: { int16_t a = in.i16(), b = in.i16(), c = in.i16(); line(a, b, c, in.i16()); break; }
        case 7: {
            int16_t x = in.i16(), y = in.i16();
            std::string s = in.text();
            outtextxy(x, y, in.flag() ? nullptr : s.c_str());
            break;
        }
        case 8: { int16_t x = in.i16(), y = in.i16(); putpixel(x, y, in.i16()); break; }
        case 9: { int16_t x = in.i16(); check_pixel(x, in.i16()); break; }
        case 10: graphresult(); break;
        case 11: {
            int16_t mx = getmaxx(), my = getmaxy();
            pc::Screen s = pc::screen();
            // With graphics off both must be 0; with it on, a 640-wide screen must give 639.
            if (s.on ? (mx != s.width - 1 || my != s.height - 1) : (mx != 0 || my != 0))
                fail("getmaxx/getmaxy disagree with the screen", mx, my, s.on);
            break;
        }
        case 12: {
            uint8_t which = in.u8() % 3;
            registerbgidriver(which == 0 ? EGAVGA_driver : which == 1 ? some_driver : nullptr);
            break;
        }
        case 13: pc::compose(composed, in.flag()); break;
        case 14: {
            // Random pixel probes near the edges, where clipping mistakes show.
            pc::Screen s = pc::screen();
            int16_t w = int16_t(s.width), h = int16_t(s.height);
            // From one inside the last column and row to one beyond: at width 640, x is 638, 639
            // or 640. check_pixel adds the viewport's offset to these.
            check_pixel(int16_t(w - 1 + in.u8() % 3 - 1), int16_t(h - 1 + in.u8() % 3 - 1));
            check_pixel(int16_t(in.u8() % 3 - 1), int16_t(in.u8() % 3 - 1));
            break;
        }
        default:
            // Clearing the flag keeps the stop after the loop from running a second time.
            if (logging) pc::oplog_stop(), logging = false;
            break;
        }
    }
    if (logging) pc::oplog_stop();
    return 0;
}

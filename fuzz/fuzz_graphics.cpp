// The graphics layer with any arguments, in any order, graphics mode on or off.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/graphics.h"
#include "pc/machine.h"
#include "reader.h"

namespace {

using kewofuzz::Reader;

void fail(const char* what, int a, int b, int c) {
    std::fprintf(stderr, "fuzz_graphics: %s (%d, %d, %d)\n", what, a, b, c);
    std::abort();
}

void some_driver() {}

void initgraph_any(Reader& in) {
    int16_t driver = in.i16(), mode = in.i16();
    switch (in.u8() % 4) {
    case 0: initgraph(&driver, &mode, ""); break;
    case 1: initgraph(nullptr, nullptr, nullptr); break;
    case 2: initgraph(&driver, nullptr, "C:\\DRIVERS"); break;
    default: {
        int16_t detect = DETECT;
        initgraph(&detect, &mode, nullptr);
    }
    }
}

// What every drawing call must leave true: pixels are palette indices and
// nothing outside the screen reads as set.
void check_pixel(int16_t x, int16_t y) {
    uint16_t c = getpixel(x, y);
    pc::Screen s = pc::screen();
    if (c > 15) fail("getpixel above 15", x, y, c);
    bool inside = s.on && x >= 0 && y >= 0 && x < s.width && y < s.height;
    if (!inside && c != 0) fail("getpixel outside the screen not 0", x, y, c);
    if (inside && c != s.pixels[std::size_t(y) * s.width + x]) fail("getpixel differs from the screen", x, y, c);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kewofuzz::use_quiet_host();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pc::reset();
    Reader in(data, size);
    bool logging = in.flag();
    if (logging) pc::oplog_start();
    std::vector<uint8_t> composed;
    while (!in.empty()) {
        switch (in.u8() % 16) {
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
            check_pixel(int16_t(w - 1 + in.u8() % 3 - 1), int16_t(h - 1 + in.u8() % 3 - 1));
            check_pixel(int16_t(in.u8() % 3 - 1), int16_t(in.u8() % 3 - 1));
            break;
        }
        default:
            if (logging) pc::oplog_stop(), logging = false;
            break;
        }
    }
    if (logging) pc::oplog_stop();
    return 0;
}

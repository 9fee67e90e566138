// What the modules of the graphics library share: its state, the clip
// rectangle, and the pixel writers every shape goes through. Coordinates
// inside are absolute screen pixels as 64-bit integers, so that no argument
// a program passes can overflow on the way to clipping.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "pc/graphics.h"
#include "pc/machine.h"
#include "video.h"

namespace pc::bgi {

using i64 = long long;

struct Clip {
    i64 x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive
    bool in(i64 x, i64 y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

struct State {
    bool init = false;      // between initgraph and closegraph
    bool on = false;        // graphics mode shown (not after restorecrtmode)
    int driver = VGA, mode = VGAHI;
    int w = 0, h = 0;
    int result = grNoInitGraph;
    uint64_t generation = 0;
    bool logging = false;
    std::vector<GraphOp> log;

    uint8_t colour = WHITE;
    int bkcolour = BLACK;
    palettetype pal{};
    int line_style = SOLID_LINE;
    unsigned line_pattern = 0xFFFF, user_line = 0xFFFF;
    int thickness = NORM_WIDTH;
    int write_mode = COPY_PUT;
    int fill_style = SOLID_FILL;
    uint8_t fill_colour = WHITE;
    uint8_t user_fill[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    viewporttype vp{};      // set through set_viewport; putpixel's view of it is in kewo_pixel_path
    int cpx = 0, cpy = 0;  // viewport-relative
    int xasp = 10000, yasp = 10000;
    arccoordstype arc{};
    textsettingstype text{DEFAULT_FONT, HORIZ_DIR, 1, LEFT_TEXT, TOP_TEXT};
    int multx = 1, divx = 1, multy = 1, divy = 1;

    // Scratch kept for the mode's lifetime: a stamp per pixel (a pixel is
    // "seen" by the operation whose number it holds) and the fill's stack.
    std::vector<uint32_t> stamp;
    uint32_t stamp_gen = 0;
    std::vector<uint32_t> seeds;
    std::vector<uint8_t> image_row;  // a row of putimage's pixels, one a byte
    std::vector<i64> widths;         // an ellipse's half-width per row
    std::vector<double> columns;     // an arc's columns in its own frame
};

// One, built before any code runs (no guard on the way to it).
extern constinit State state;
inline State& st() { return state; }

inline void set_viewport(State& s, const viewporttype& v) {
    s.vp = v;
    bool c = v.clip != 0;
    uint32_t x0 = c ? uint32_t(v.left) : 0u, y0 = c ? uint32_t(v.top) : 0u;
    uint32_t wide = uint32_t(c ? v.right - v.left : s.w - 1), high = uint32_t(c ? v.bottom - v.top : s.h - 1);
    kewo_pixel_target& p = kewo_pixel_path;
    p.clip_x = uint64_t(wide) << 32 | uint32_t(x0 - uint32_t(v.left));
    p.clip_y = uint64_t(high) << 32 | uint32_t(y0 - uint32_t(v.top));
    p.origin = uint64_t(uint32_t(v.top)) << 32 | uint32_t(v.left);
    video::aim_pixel_path();
}
// putpixel's inline path after the state it depends on changed: graphics on
// or off, the log.
void sync_pixel_path();

// The page drawn on; null when graphics mode is not shown.
inline uint8_t* fb() { return st().on ? video::target.page : nullptr; }
// Where drawing may land: the viewport when it clips, else the screen.
inline Clip clip() {
    const State& s = st();
    if (s.vp.clip) return Clip{s.vp.left, s.vp.top, s.vp.right, s.vp.bottom};
    return Clip{0, 0, s.w - 1, s.h - 1};
}
// Viewport-relative to absolute.
inline i64 ax(i64 x) { return x + st().vp.left; }
inline i64 ay(i64 y) { return y + st().vp.top; }
// Drawing calls do nothing outside graphics mode.
inline bool drawing() { return st().on && fb() != nullptr; }

// Logs an operation when the log is on.
void note(const char* name, std::initializer_list<int> args, const char* text = nullptr);
// Sets graphresult.
inline void fail(int code) { st().result = code; }
// After an operation: the hosts learn of the change in [x0,x1]x[y0,y1] (absolute).
void drew(i64 x0, i64 y0, i64 x1, i64 y1);
// After an operation whose every pixel went through plot() or the line
// walker, which mark the change record themselves.
inline void drew_marked() {
    ++st().generation;
    video::drawn();
    video::maybe_publish();
}

// A fresh stamp: every pixel counts as not yet seen by this operation.
uint32_t new_stamp();

// Pixel writers, all clipped to `c` (which lies inside the page). plot()
// marks what it changed; the others leave that to drew().
inline void plot(const Clip& c, i64 x, i64 y, uint8_t colour) {
    if (!c.in(x, y)) return;
    const video::Target& t = video::target;
    t.page[std::size_t(y) * std::size_t(t.w) + std::size_t(x)] = colour;
    t.changes->mark(int(x), int(y));
}
// `n` bytes of `colour`: the few of an outline's side or a glyph's run as a
// couple of overlapping stores, not a call.
inline void fill_bytes(uint8_t* p, uint8_t colour, std::size_t n) {
    if (n > 16) {
        std::memset(p, colour, n);
        return;
    }
    uint64_t eight = 0x0101010101010101ull * colour;
    if (n >= 8) {
        std::memcpy(p, &eight, 8);
        std::memcpy(p + n - 8, &eight, 8);
    } else if (n >= 4) {
        uint32_t four = uint32_t(eight);
        std::memcpy(p, &four, 4);
        std::memcpy(p + n - 4, &four, 4);
    } else if (n > 0) {
        p[0] = colour;
        p[n / 2] = colour;
        p[n - 1] = colour;
    }
}
// Fills columns [x0, x1] of row y (x0 <= x1) with `colour`.
void span(const Clip& c, i64 y, i64 x0, i64 x1, uint8_t colour);
// Fills columns [x0, x1] of row y with the fill pattern over the background.
void pattern_span(const Clip& c, i64 y, i64 x0, i64 x1);
void pattern_rect(const Clip& c, i64 l, i64 t, i64 r, i64 b);

// A line in the current colour, style, thickness and write mode; pixels
// already stamped with `once` (when nonzero) are not drawn again.
void styled_line(const Clip& c, i64 x1, i64 y1, i64 x2, i64 y2, uint32_t once);
// A solid one-pixel line in `colour`, copied (stroked text).
void plain_line(const Clip& c, i64 x1, i64 y1, i64 x2, i64 y2, uint8_t colour);
// A solid line in the current colour and thickness, copied (a slice's radii).
void solid_line(const Clip& c, i64 x1, i64 y1, i64 x2, i64 y2);
// The outline of `n` points in viewport coordinates in the line style,
// closed back to the first when `close`.
void poly_outline(int n, const int* pts, bool close);

// Mode table of the EGA/VGA driver.
struct ModeInfo {
    int w, h, pages;
    const char* name;
};
const ModeInfo* mode_info(int driver, int mode);
void start_mode(int driver, int mode);  // the screen cleared, defaults set
void reset_text_state();                // text settings at their defaults

}  // namespace pc::bgi

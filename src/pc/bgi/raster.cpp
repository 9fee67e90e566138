// Pixels and lines: putpixel/getpixel, the current position, line styles and
// widths, the write mode, rectangles and polylines. A line is walked only
// over the columns (or rows) of its longer axis that the clip rectangle
// holds, so its length costs nothing beyond the screen.
// The inline path of pc/graphics.h stays out of the file that defines the call.
#define KEWO_NO_INLINE_PUTPIXEL 1

#include <algorithm>
#include <climits>
#include <cstring>

#include "bgi.h"
#include "devices.h"

extern "C" void kewo_putpixel_call(int x, int y, int color);

namespace pc::bgi {
namespace {

constexpr unsigned style_bits[] = {0xFFFF, 0xCCCC, 0xFC78, 0xF8F8};

struct Pen {
    uint8_t colour;
    unsigned pattern;  // bit 15 first
    bool thick, xr;
    uint32_t once;     // stamp of pixels already drawn by this operation, 0: none
    // Looked up once a line rather than once a pixel.
    uint8_t* page = nullptr;
    uint32_t* stamp = nullptr;
    video::Changes* changes = nullptr;
    std::size_t w = 0;
};

inline void put(const Clip& c, const Pen& p, i64 x, i64 y) {
    if (!c.in(x, y)) return;
    std::size_t at = std::size_t(y) * p.w + std::size_t(x);
    if (p.once) {
        if (p.stamp[at] == p.once) return;
        p.stamp[at] = p.once;
    }
    uint8_t* px = p.page + at;
    *px = p.xr ? uint8_t(*px ^ p.colour) : p.colour;
    p.changes->mark(int(x), int(y));
}

// Step i of a line with longer axis `d` and shorter `e` sits e*i/d, rounded
// half up, from its start along the shorter axis; lines are walked from the
// end with the smaller coordinate of the longer axis, so both directions
// give the same pixels.
// `Plain`: a solid one-pixel line, copied, no stamps: the strokes of text
// and most lines, without the per-pixel questions.
template <bool Plain>
void walk_as(const Clip& c, const Pen& pen, i64 x1, i64 y1, i64 x2, i64 y2) {
    // The caller's pen read field by field: a copy of the whole would wait
    // on the stores that just built it.
    const uint8_t colour = pen.colour;
    uint8_t* const page = fb();
    video::Changes* const changes = video::target.changes;
    const std::size_t w = std::size_t(st().w);
    i64 dx = x2 > x1 ? x2 - x1 : x1 - x2, dy = y2 > y1 ? y2 - y1 : y1 - y2;
    bool xmajor = dx >= dy;
    if (xmajor ? x1 > x2 : y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
    i64 d = xmajor ? dx : dy, e = xmajor ? dy : dx;
    i64 step = xmajor ? (y2 >= y1 ? 1 : -1) : (x2 >= x1 ? 1 : -1);
    i64 lo = xmajor ? c.x0 - x1 : c.y0 - y1, hi = xmajor ? c.x1 - x1 : c.y1 - y1;
    i64 i0 = std::max<i64>(0, lo), i1 = std::min(d, hi);
    if (i0 > i1) return;
    i64 q = 0, r = 0, twod = 2 * d;
    if (i0 == 0) {
        // From its first pixel (a stroke's, most lines'): 2 * 0 * e + d over 2d.
        r = d;
    } else if (d > 0 && d < (i64(1) << 30)) {
        // The usual case fits 64 bits, whose division is many times cheaper.
        i64 num = 2 * i0 * e + d;
        q = num / twod;
        r = num % twod;
    } else if (d > 0) {
        __int128 num = __int128(2) * i0 * e + d;
        q = i64(num / twod);
        r = i64(num % twod);
    }
    if constexpr (Plain) {
        // One loop per axis, written out: the default build's optimiser
        // does not split the loop on `xmajor` itself.
        auto store = [&](i64 x, i64 y) {
            if (c.in(x, y)) {
                page[std::size_t(y) * w + std::size_t(x)] = colour;
                changes->mark(int(x), int(y));
            }
        };
        if (xmajor) {
            for (i64 i = i0; i <= i1; ++i) {
                store(x1 + i, y1 + step * q);
                r += 2 * e;
                if (r >= twod) r -= twod, ++q;
            }
        } else {
            for (i64 i = i0; i <= i1; ++i) {
                store(x1 + step * q, y1 + i);
                r += 2 * e;
                if (r >= twod) r -= twod, ++q;
            }
        }
        return;
    }
    Pen p = pen;
    p.page = page;
    p.stamp = st().stamp.data();
    p.changes = changes;
    p.w = w;
    for (i64 i = i0; i <= i1; ++i) {
        if (p.pattern & (0x8000u >> (i & 15))) {
            i64 x = xmajor ? x1 + i : x1 + step * q;
            i64 y = xmajor ? y1 + step * q : y1 + i;
            put(c, p, x, y);
            if (p.thick) {
                if (xmajor) put(c, p, x, y - 1), put(c, p, x, y + 1);
                else put(c, p, x - 1, y), put(c, p, x + 1, y);
            }
        }
        r += 2 * e;
        if (r >= twod) r -= twod, ++q;
    }
}

void walk(const Clip& c, const Pen& p, i64 x1, i64 y1, i64 x2, i64 y2) {
    if (p.pattern == 0xFFFF && !p.thick && !p.xr && !p.once) walk_as<true>(c, p, x1, y1, x2, y2);
    else walk_as<false>(c, p, x1, y1, x2, y2);
}



Pen current_pen(uint32_t once) {
    const State& s = st();
    return Pen{s.colour, s.line_pattern & 0xFFFF, s.thickness == THICK_WIDTH,
               s.write_mode == XOR_PUT, once};
}

// A stamp for operations that must touch each pixel once: XOR lines.
uint32_t once_if_xor() { return st().write_mode == XOR_PUT ? new_stamp() : 0; }

int clamp_int(i64 v) { return int(std::clamp<i64>(v, INT_MIN, INT_MAX)); }

void draw_segment(i64 x1, i64 y1, i64 x2, i64 y2) {
    Clip c = clip();
    styled_line(c, ax(x1), ay(y1), ax(x2), ay(y2), once_if_xor());
    drew_marked();
}

// What putpixel leaves for after its stores: the log, a publish asked for,
// interrupts that came meanwhile (at the end of its guard).
[[gnu::noinline, gnu::cold]] void after_pixel(int x, int y, int color) {
    Call in;
    note("putpixel", {x, y, color});
    video::maybe_publish();
}

// The stop word's bytes that ask for after_pixel (byte i is bits 8i to 8i + 7).
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
constexpr uint64_t stop_byte(int i) { return uint64_t(0xFF) << (8 * i); }
constexpr uint64_t after_mask =
    stop_byte(KEWO_STOP_LOG) | stop_byte(KEWO_STOP_PUBLISH) | stop_byte(KEWO_STOP_PENDING) | stop_byte(KEWO_STOP_WATCHED);

}  // namespace

void span(const Clip& c, i64 y, i64 x0, i64 x1, uint8_t colour) {
    if (y < c.y0 || y > c.y1) return;
    x0 = std::max(x0, c.x0);
    x1 = std::min(x1, c.x1);
    if (x0 > x1) return;
    fill_bytes(fb() + std::size_t(y) * st().w + std::size_t(x0), colour, std::size_t(x1 - x0 + 1));
}

void styled_line(const Clip& c, i64 x1, i64 y1, i64 x2, i64 y2, uint32_t once) {
    walk(c, current_pen(once), x1, y1, x2, y2);
}

void plain_line(const Clip& c, i64 x1, i64 y1, i64 x2, i64 y2, uint8_t colour) {
    walk_as<true>(c, Pen{colour, 0xFFFF, false, false, 0}, x1, y1, x2, y2);
}

// A solid line in the current colour and thickness, copied: the radii of a slice.
void solid_line(const Clip& c, i64 x1, i64 y1, i64 x2, i64 y2) {
    walk(c, Pen{st().colour, 0xFFFF, st().thickness == THICK_WIDTH, false, 0}, x1, y1, x2, y2);
}

// The outline of a polygon given in viewport coordinates, in the line style.
void poly_outline(int n, const int* pts, bool close) {
    Clip c = clip();
    uint32_t once = once_if_xor();
    for (int i = 0; i + 1 < n; ++i)
        styled_line(c, ax(pts[2 * i]), ay(pts[2 * i + 1]), ax(pts[2 * i + 2]), ay(pts[2 * i + 3]), once);
    if (close && n > 1)
        styled_line(c, ax(pts[2 * n - 2]), ay(pts[2 * n - 1]), ax(pts[0]), ay(pts[1]), once);
}

}  // namespace pc::bgi

using namespace pc;
using namespace pc::bgi;

extern "C" {

// The state of every party in one place, before any code runs.
struct kewo_pixel_target kewo_pixel_path = {{.why = {1, 1, 0, 0, 0, 0, 0, 0}}, 0, 0, 0, nullptr, 0, nullptr, nullptr};
__thread unsigned char kewo_pixel_quick = 0;

// A checked store: the clip, the pixel, its mark in the change record. It
// calls nothing on its way, so a quick guard holds interrupts off instead of
// the counted one; what is left (the log, a publish asked for, interrupts
// that came meanwhile) is asked for by one branch and done out of line.
// putpixel's inline path (pc/graphics.h) does the same while nothing is
// asked for, and calls this otherwise.
void kewo_putpixel_call(int x, int y, int color) {
    const State& s = st();
    {
        QuickCall in;
        const video::Target& t = video::target;
        if (s.on && t.page) {
            const kewo_pixel_target& p = kewo_pixel_path;
            // In 32 bits: an int plus an offset inside the page lands in
            // [x0, x0 + wide] modulo 2^32 only where it does in whole numbers.
            unsigned px = unsigned(x) + uint32_t(p.origin), py = unsigned(y) + uint32_t(p.origin >> 32);
            // The page may be smaller than the library's clip (a mode set through the BIOS).
            if (unsigned(x) - uint32_t(p.clip_x) <= uint32_t(p.clip_x >> 32) &&
                unsigned(y) - uint32_t(p.clip_y) <= uint32_t(p.clip_y >> 32) && px < unsigned(t.w) && py < unsigned(t.h)) {
                // Everything read before the stores, which the compiler cannot tell apart from it.
                uint8_t* at = t.page + std::size_t(py) * std::size_t(t.w) + px;
                t.changes->mark(int(px), int(py));
                *at = uint8_t(color & 0x0F);
            }
            in.out = 2;
        }
    }
    if (__atomic_load_n(&kewo_pixel_path.stop.any, __ATOMIC_RELAXED) & after_mask) [[unlikely]]
        after_pixel(x, y, color);
}
// The name programs call, weak so that a program's own takes it.
void putpixel(int x, int y, int color) __attribute__((weak, alias("kewo_putpixel_call")));

// The inline path's store saw a frame or an interrupt asked for meanwhile.
void kewo_pixel_after(void) {
    Call in;
    video::maybe_publish();
}

KEWO_WEAK unsigned getpixel(int x, int y) {
    const State& s = st();
    if (!drawing()) return 0;
    i64 px = ax(x), py = ay(y);
    if (px < 0 || py < 0 || px >= s.w || py >= s.h) return 0;
    return fb()[std::size_t(py) * s.w + std::size_t(px)];
}

KEWO_WEAK void moveto(int x, int y) {
    Call in;
    st().cpx = x;
    st().cpy = y;
}

KEWO_WEAK void moverel(int dx, int dy) {
    Call in;
    st().cpx = clamp_int(i64(st().cpx) + dx);
    st().cpy = clamp_int(i64(st().cpy) + dy);
}

KEWO_WEAK int getx(void) { return st().cpx; }
KEWO_WEAK int gety(void) { return st().cpy; }

KEWO_WEAK void line(int x1, int y1, int x2, int y2) {
    Call in;
    note("line", {x1, y1, x2, y2});
    if (!drawing()) return;
    draw_segment(x1, y1, x2, y2);
}

KEWO_WEAK void lineto(int x, int y) {
    Call in;
    note("lineto", {x, y});
    State& s = st();
    int x0 = s.cpx, y0 = s.cpy;
    s.cpx = x;
    s.cpy = y;
    if (drawing()) draw_segment(x0, y0, x, y);
}

KEWO_WEAK void linerel(int dx, int dy) {
    Call in;
    note("linerel", {dx, dy});
    State& s = st();
    int x0 = s.cpx, y0 = s.cpy;
    s.cpx = clamp_int(i64(x0) + dx);
    s.cpy = clamp_int(i64(y0) + dy);
    if (drawing()) draw_segment(x0, y0, s.cpx, s.cpy);
}

KEWO_WEAK void rectangle(int left, int top, int right, int bottom) {
    Call in;
    note("rectangle", {left, top, right, bottom});
    if (!drawing()) return;
    int pts[] = {left, top, right, top, right, bottom, left, bottom};
    poly_outline(4, pts, true);
    drew_marked();
}

KEWO_WEAK void drawpoly(int numpoints, const int* polypoints) {
    Call in;
    note("drawpoly", {numpoints});
    if (!drawing() || numpoints <= 0 || !polypoints) return;
    poly_outline(numpoints, polypoints, false);
    drew_marked();
}

KEWO_WEAK void setlinestyle(int linestyle, unsigned upattern, int thickness) {
    Call in;
    note("setlinestyle", {linestyle, int(upattern & 0xFFFF), thickness});
    State& s = st();
    if (linestyle < SOLID_LINE || linestyle > USERBIT_LINE ||
        (thickness != NORM_WIDTH && thickness != THICK_WIDTH))
        return fail(grError);
    s.line_style = linestyle;
    if (linestyle == USERBIT_LINE) s.user_line = upattern & 0xFFFF;
    s.line_pattern = linestyle == USERBIT_LINE ? s.user_line : style_bits[linestyle];
    s.thickness = thickness;
}

KEWO_WEAK void getlinesettings(struct linesettingstype* info) {
    if (!info) return;
    const State& s = st();
    info->linestyle = s.line_style;
    info->upattern = s.line_pattern;
    info->thickness = s.thickness;
}

KEWO_WEAK void setwritemode(int mode) {
    Call in;
    note("setwritemode", {mode});
    if (mode != COPY_PUT && mode != XOR_PUT) return fail(grError);
    st().write_mode = mode;
}

}  // extern "C"

namespace pc::bgi {

void sync_pixel_path() {
    const State& s = st();
    // A program's own putpixel takes the name from the library's, which is
    // then reached only under its other name: the inline path calls it.
    bool own = reinterpret_cast<void*>(&putpixel) != reinterpret_cast<void*>(&kewo_putpixel_call);
    StopFlag(KEWO_STOP_OFF).store(!s.on || own);
    StopFlag(KEWO_STOP_LOG).store(s.logging);
}

}  // namespace pc::bgi

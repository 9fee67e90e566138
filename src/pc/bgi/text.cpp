// Text: the 8x8 bitmap font scaled by whole numbers, the stroked fonts scaled
// by the size (4 is a font's own size) or by setusercharsize, both across or
// turned a quarter for vertical text, with the nine justifications.
//
// The text's box is textwidth x textheight. Across, LEFT_TEXT puts its left
// column at x, RIGHT_TEXT its right column, CENTER_TEXT its middle
// (x - width / 2 on the left); TOP_TEXT puts its top row at y, BOTTOM_TEXT
// its bottom row, CENTER_TEXT y - height / 2 on top. Vertical text reads
// upwards: the same box turned, its height across the screen (placed by the
// horizontal justification) and its run up the screen (BOTTOM_TEXT: starting
// at y going up, TOP_TEXT: ending at y, CENTER_TEXT: centred on y).
// A stroked font's box holds its capitals, top to baseline; descenders
// hang below it.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "bgi.h"
#include "bgi/strokes.h"
#include "devices.h"
#include "font.h"

namespace pc::bgi {
namespace {

// Stroked fonts at size 4 draw one font unit a pixel; the small font half that.
constexpr double base_scale[4] = {1.0, 0.5, 1.0, 1.0};

struct Scale {
    double sx, sy;
};

Scale stroke_scale() {
    const State& s = st();
    double base = base_scale[s.text.font - 1];
    if (s.text.charsize == USER_CHAR_SIZE)
        return {base * s.multx / s.divx, base * s.multy / s.divy};
    return {base * s.text.charsize / 4.0, base * s.text.charsize / 4.0};
}

// Whole-number scale of the bitmap font.
void bitmap_scale(int& sx, int& sy) {
    const State& s = st();
    if (s.text.charsize == USER_CHAR_SIZE) {
        sx = int(std::max<i64>(1, (i64(s.multx) + s.divx / 2) / s.divx));
        sy = int(std::max<i64>(1, (i64(s.multy) + s.divy / 2) / s.divy));
    } else {
        sx = sy = s.text.charsize;
    }
}

i64 advance(const StrokeGlyph* g, double sx) { return i64(std::llround((g->right - g->left) * sx)); }

// A font's strokes scaled to one size, prepared once and kept while the
// size is in use: per glyph its advance and its points as offsets in pixels
// (along the run from the glyph's start, across from the box's top).
struct Prepared {
    int font = 0;
    double sx = 0, sy = 0;
    struct Glyph {
        i64 advance;
        uint32_t first, count;
    };
    Glyph glyphs[stroke_count];
    struct Point {
        i64 u, v;
        bool up;   // lifts the pen: the next point starts a stroke
    };
    std::vector<Point> points;
    // Each glyph's pixels along the run as (u, v) from its origin, walked
    // once from its strokes when first drawn across the screen: a line's
    // pixels move with its ends, so drawing is a store per pixel.
    struct Pixel {
        int32_t u, v;
    };
    struct Raster {
        bool made = false;
        uint32_t first = 0, count = 0;
        i64 u0 = 0, v0 = 0, u1 = -1, v1 = -1;   // the box they fill
    };
    Raster rasters[stroke_count];
    std::vector<Pixel> pixels;
};

Prepared& prepared(int font, Scale k) {
    // A few sizes at once: programs switch between a heading's and a body's.
    static Prepared cache[4];
    static unsigned next = 0;
    for (Prepared& p : cache)
        if (p.font == font && p.sx == k.sx && p.sy == k.sy) return p;
    Prepared& p = cache[next++ % 4];
    p.font = font;
    p.sx = k.sx;
    p.sy = k.sy;
    p.points.clear();
    p.pixels.clear();
    for (Prepared::Raster& r : p.rasters) r = Prepared::Raster{};
    const StrokeFont& f = stroke_fonts[font - 1];
    for (int i = 0; i < stroke_count; ++i) {
        const StrokeGlyph* g = &f.glyphs[i];
        const i64 adv = advance(g, k.sx);
        p.glyphs[i] = Prepared::Glyph{adv, uint32_t(p.points.size()), 0};
        const int8_t* pt = f.points + 2 * g->first;
        for (unsigned j = 0; j < g->count; ++j, pt += 2) {
            if (pt[0] == pen_up) {
                p.points.push_back(Prepared::Point{0, 0, true});
                continue;
            }
            // At tiny sizes rounding could carry a stroke past its advance: keep it in the box.
            i64 du = std::clamp<i64>(i64(std::llround(pt[0] * k.sx)), 0, std::max<i64>(adv - 1, 0));
            p.points.push_back(Prepared::Point{du, i64(std::llround((pt[1] - f.top) * k.sy)), false});
        }
        p.glyphs[i].count = uint32_t(p.points.size()) - p.glyphs[i].first;
    }
    return p;
}

const Prepared::Glyph& prepared_glyph(const Prepared& p, unsigned char ch) {
    if (ch < stroke_first || ch >= stroke_first + stroke_count) ch = '?';
    return p.glyphs[ch - stroke_first];
}

i64 width_of(const char* text) {
    if (!text) return 0;
    const State& s = st();
    i64 n = i64(std::strlen(text));
    if (s.text.font == DEFAULT_FONT) {
        int sx, sy;
        bitmap_scale(sx, sy);
        return n * 8 * sx;
    }
    const Prepared& pre = prepared(s.text.font, stroke_scale());
    i64 w = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) w += prepared_glyph(pre, *p).advance;
    return w;
}

i64 height_of() {
    const State& s = st();
    if (s.text.font == DEFAULT_FONT) {
        int sx, sy;
        bitmap_scale(sx, sy);
        return 8 * sy;
    }
    const StrokeFont& f = stroke_fonts[s.text.font - 1];
    return i64(std::llround((f.baseline - f.top) * stroke_scale().sy)) + 1;
}

// Where (u along the run, v across it, from the box's top-left as the text
// reads) lands on the screen.
struct Place {
    i64 x0, y0;  // screen position of (0, 0)
    bool vertical;
    i64 x(i64 u, i64 v) const { return vertical ? x0 + v : x0 + u; }
    i64 y(i64 u, i64 v) const { return vertical ? y0 - u : y0 + v; }
};

// The part of the run [u0, u1] that can land inside `c`.
void visible_run(const Place& p, const Clip& c, i64& u0, i64& u1) {
    u0 = p.vertical ? p.y0 - c.y1 : c.x0 - p.x0;
    u1 = p.vertical ? p.y0 - c.y0 : c.x1 - p.x0;
}

Place place(i64 x, i64 y, i64 w, i64 h) {
    const State& s = st();
    const int hj = s.text.horiz, vj = s.text.vert;
    Place p{0, 0, s.text.direction == VERT_DIR};
    if (!p.vertical) {
        p.x0 = hj == LEFT_TEXT ? x : hj == CENTER_TEXT ? x - w / 2 : x - w + 1;
        p.y0 = vj == TOP_TEXT ? y : vj == CENTER_TEXT ? y - h / 2 : y - h + 1;
    } else {
        p.x0 = hj == LEFT_TEXT ? x : hj == CENTER_TEXT ? x - h / 2 : x - h + 1;
        // y0 is the run's first row, at the bottom.
        p.y0 = vj == BOTTOM_TEXT ? y : vj == CENTER_TEXT ? y + w / 2 : y + w - 1;
    }
    return p;
}

struct Extent {
    i64 x0 = 1, y0 = 1, x1 = 0, y1 = 0;
    void add(i64 x, i64 y) {
        if (x0 > x1) {
            x0 = x1 = x, y0 = y1 = y;
            return;
        }
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
};

// Each row byte of a glyph as eight bytes, FFh where its bit is set (bit 7
// the leftmost pixel).
struct RowMasks {
    uint8_t bytes[256][8];
    constexpr RowMasks() : bytes{} {
        for (int b = 0; b < 256; ++b)
            for (int i = 0; i < 8; ++i) bytes[b][i] = (b & (0x80 >> i)) ? 0xFF : 0x00;
    }
};
constexpr RowMasks row_masks;

void draw_bitmap(const Clip& c, const Place& p, const char* text, uint8_t colour, Extent& ext) {
    int sx, sy;
    bitmap_scale(sx, sy);
    // Only the characters that can show are walked: a long text runs far off.
    i64 first, last;
    visible_run(p, c, first, last);
    const i64 skip = std::max<i64>(0, first / (8 * sx));
    i64 u0 = skip * 8 * sx;
    text += std::min<i64>(skip, i64(std::strlen(text)));
    for (const unsigned char* ch = reinterpret_cast<const unsigned char*>(text); *ch && u0 <= last; ++ch, u0 += 8 * sx) {
        // Skip characters wholly off the clip rectangle along the run.
        i64 ua = p.x(u0, 0), ub = p.x(u0 + 8 * sx - 1, 0), va = p.y(u0, 0), vb = p.y(u0 + 8 * sx - 1, 0);
        // Past the clip rectangle along the run, so is the rest of the text.
        if (!p.vertical && std::min(ua, ub) > c.x1) break;
        if (p.vertical && std::max(va, vb) < c.y0) break;
        if (!p.vertical && std::max(ua, ub) < c.x0) continue;
        if (p.vertical && std::min(va, vb) > c.y1) continue;
        const uint8_t* g = font8x8[*ch];
        ext.add(p.x(u0, 0), p.y(u0, 0));
        ext.add(p.x(u0 + 8 * sx - 1, 8 * sy - 1), p.y(u0 + 8 * sx - 1, 8 * sy - 1));
        if (!p.vertical && ua >= c.x0 && ub <= c.x1 && p.y0 >= c.y0 && p.y0 + 8 * sy - 1 <= c.y1) {
            // The whole cell inside: its rows straight into the page.
            uint8_t* page = fb();
            const std::size_t w = std::size_t(st().w);
            if (sx == 1) {
                // A row of the cell as one 8-byte blend: the glyph's pixels
                // take the colour, the others keep what they show.
                uint64_t fill = 0x0101010101010101ull * colour;
                for (int row = 0; row < 8; ++row) {
                    if (!g[row]) continue;
                    uint64_t m;
                    std::memcpy(&m, row_masks.bytes[g[row]], 8);
                    for (int j = 0; j < sy; ++j) {
                        uint8_t* out = page + std::size_t(p.y0 + i64(row) * sy + j) * w + std::size_t(ua);
                        uint64_t v;
                        std::memcpy(&v, out, 8);
                        v = (v & ~m) | (fill & m);
                        std::memcpy(out, &v, 8);
                    }
                }
                continue;
            }
            for (int row = 0; row < 8; ++row) {
                const unsigned bits = g[row];
                if (!bits) continue;
                for (int j = 0; j < sy; ++j) {
                    uint8_t* out = page + std::size_t(p.y0 + i64(row) * sy + j) * w + std::size_t(ua);
                    for (int col = 0; col < 8; ++col)
                        if (bits & (0x80u >> col)) fill_bytes(out + col * sx, colour, std::size_t(sx));
                }
            }
            continue;
        }
        for (int row = 0; row < 8; ++row) {
            if (!g[row]) continue;
            for (int col = 0; col < 8; ++col) {
                if (!(g[row] & (0x80 >> col))) continue;
                for (int j = 0; j < sy; ++j) {
                    i64 v = i64(row) * sy + j, u = u0 + i64(col) * sx;
                    if (!p.vertical) {
                        span(c, p.y(u, v), p.x(u, v), p.x(u + sx - 1, v), colour);
                    } else {
                        for (int i = 0; i < sx; ++i) plot(c, p.x(u + i, v), p.y(u + i, v), colour);
                    }
                }
            }
        }
    }
}

// The pixels the line walker gives a solid line from (x1, y1) to (x2, y2),
// unclipped, to fn(x, y): the same steps and rounding.
template <class Fn>
void line_pixels(i64 x1, i64 y1, i64 x2, i64 y2, Fn&& fn) {
    i64 dx = x2 > x1 ? x2 - x1 : x1 - x2, dy = y2 > y1 ? y2 - y1 : y1 - y2;
    bool xmajor = dx >= dy;
    if (xmajor ? x1 > x2 : y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
    i64 d = xmajor ? dx : dy, e = xmajor ? dy : dx;
    i64 step = xmajor ? (y2 >= y1 ? 1 : -1) : (x2 >= x1 ? 1 : -1);
    i64 q = 0, r = d, twod = 2 * d;
    for (i64 i = 0; i <= d; ++i) {
        if (xmajor) fn(x1 + i, y1 + step * q);
        else fn(x1 + step * q, y1 + i);
        r += 2 * e;
        if (r >= twod) r -= twod, ++q;
    }
}

const Prepared::Raster& raster_of(Prepared& pre, const Prepared::Glyph& g) {
    Prepared::Raster& r = pre.rasters[&g - pre.glyphs];
    if (r.made) return r;
    r.made = true;
    r.first = uint32_t(pre.pixels.size());
    auto add = [&](i64 u, i64 v) {
        pre.pixels.push_back(Prepared::Pixel{int32_t(u), int32_t(v)});
        if (r.u0 > r.u1) r.u0 = r.u1 = u, r.v0 = r.v1 = v;
        r.u0 = std::min(r.u0, u), r.u1 = std::max(r.u1, u), r.v0 = std::min(r.v0, v), r.v1 = std::max(r.v1, v);
    };
    bool down = false;
    i64 lu = 0, lv = 0;
    for (const Prepared::Point *pt = pre.points.data() + g.first, *end = pt + g.count; pt != end; ++pt) {
        if (pt->up) {
            down = false;
            continue;
        }
        if (down) line_pixels(lu, lv, pt->u, pt->v, add);
        else add(pt->u, pt->v);
        lu = pt->u, lv = pt->v, down = true;
    }
    // Once each, row by row: strokes meet and cross.
    auto b = pre.pixels.begin() + r.first;
    std::sort(b, pre.pixels.end(), [](const Prepared::Pixel& a, const Prepared::Pixel& z) {
        return a.v != z.v ? a.v < z.v : a.u < z.u;
    });
    pre.pixels.erase(std::unique(b, pre.pixels.end(), [](const Prepared::Pixel& a, const Prepared::Pixel& z) {
        return a.u == z.u && a.v == z.v;
    }), pre.pixels.end());
    r.count = uint32_t(pre.pixels.size()) - r.first;
    return r;
}

// Strokes through the line walker and plot(), which mark what they change;
// across the screen from each glyph's pixels, walked once.
void draw_strokes(const Clip& c, const Place& p, const char* text, uint8_t colour) {
    Prepared& pre = prepared(st().text.font, stroke_scale());
    const Prepared::Point* points = pre.points.data();
    i64 first, last;
    visible_run(p, c, first, last);
    i64 u0 = 0;
    for (const unsigned char* ch = reinterpret_cast<const unsigned char*>(text); *ch; ++ch) {
        const Prepared::Glyph& g = prepared_glyph(pre, *ch);
        // Nothing further along the run can land in the clip rectangle.
        if (p.vertical ? p.y(u0, 0) < c.y0 : p.x(u0, 0) > c.x1) break;
        // Wholly before what can show (a glyph may reach past its advance,
        // not past two): only its advance counts.
        if (u0 + 2 * i64(g.advance) < first) {
            u0 += g.advance;
            continue;
        }
        if (!p.vertical) {
            const Prepared::Raster& r = raster_of(pre, g);
            const Prepared::Pixel* px = pre.pixels.data() + r.first;
            const i64 x = p.x0 + u0, y = p.y0;
            const video::Target& t = video::target;
            if (x + r.u0 >= c.x0 && x + r.u1 <= c.x1 && y + r.v0 >= c.y0 && y + r.v1 <= c.y1) {
                // All inside: no clip per pixel.
                // An offset, not a pointer: the glyph's origin may lie off the page.
                const i64 at = y * i64(t.w) + x;
                for (uint32_t i = 0; i < r.count; ++i) {
                    t.page[at + i64(px[i].v) * t.w + px[i].u] = colour;
                    t.changes->mark(int(x + px[i].u), int(y + px[i].v));
                }
            } else {
                for (uint32_t i = 0; i < r.count; ++i) plot(c, x + px[i].u, y + px[i].v, colour);
            }
            u0 += g.advance;
            continue;
        }
        bool down = false;
        i64 lu = 0, lv = 0;
        for (const Prepared::Point* pt = points + g.first, *end = pt + g.count; pt != end; ++pt) {
            if (pt->up) {
                down = false;
                continue;
            }
            i64 u = u0 + pt->u, v = pt->v;
            if (down) plain_line(c, p.x(lu, lv), p.y(lu, lv), p.x(u, v), p.y(u, v), colour);
            else plot(c, p.x(u, v), p.y(u, v), colour);
            lu = u, lv = v, down = true;
        }
        u0 += g.advance;
    }
}

void draw_text(i64 x, i64 y, const char* text) {
    Clip c = clip();
    const i64 w = width_of(text), h = height_of();
    Place p = place(ax(x), ay(y), w, h);
    // Across the run, the box (with room for descenders, as tall again
    // below it) must meet the clip rectangle, or nothing can show.
    const i64 a0 = p.vertical ? p.x0 : p.y0, a1 = a0 + 2 * h;
    if (p.vertical ? (a1 < c.x0 || a0 > c.x1) : (a1 < c.y0 || a0 > c.y1)) {
        drew(0, 0, -1, -1);
        return;
    }
    Extent ext;
    if (st().text.font != DEFAULT_FONT) {
        draw_strokes(c, p, text, st().colour);
        drew_marked();
        return;
    }
    draw_bitmap(c, p, text, st().colour, ext);
    if (ext.x0 <= ext.x1) drew(ext.x0, ext.y0, ext.x1, ext.y1);
    else drew(0, 0, -1, -1);
}

}  // namespace
}  // namespace pc::bgi

using namespace pc;
using namespace pc::bgi;

extern "C" {

KEWO_WEAK void triplex_font(void) {}
KEWO_WEAK void small_font(void) {}
KEWO_WEAK void sansserif_font(void) {}
KEWO_WEAK void gothic_font(void) {}
int triplex_font_far[1];
int small_font_far[1];
int sansserif_font_far[1];
int gothic_font_far[1];

namespace {
int font_number(const void* f) {
    const void* code[] = {reinterpret_cast<const void*>(triplex_font), reinterpret_cast<const void*>(small_font),
                          reinterpret_cast<const void*>(sansserif_font), reinterpret_cast<const void*>(gothic_font)};
    const void* far[] = {triplex_font_far, small_font_far, sansserif_font_far, gothic_font_far};
    for (int i = 0; i < 4; ++i)
        if (f && (f == code[i] || f == far[i])) return TRIPLEX_FONT + i;
    fail(grInvalidFont);
    return grInvalidFont;
}
}  // namespace

// The stroked fonts are built in: registering one only names it.
KEWO_WEAK int registerbgifont(void (*font)(void)) {
    Call in;
    return font_number(reinterpret_cast<const void*>(font));
}

KEWO_WEAK int registerfarbgifont(void* font) {
    Call in;
    return font_number(font);
}

KEWO_WEAK void outtextxy(int x, int y, const char* textstring) {
    Call in;
    note("outtextxy", {x, y}, textstring);
    if (!drawing() || !textstring) return;
    draw_text(x, y, textstring);
}

KEWO_WEAK void outtext(const char* textstring) {
    Call in;
    note("outtext", {}, textstring);
    State& s = st();
    if (!s.init || !textstring) return;
    if (drawing()) draw_text(s.cpx, s.cpy, textstring);
    // Only text read across from the left moves the current position.
    if (s.text.direction == HORIZ_DIR && s.text.horiz == LEFT_TEXT)
        s.cpx = int(std::clamp<i64>(i64(s.cpx) + width_of(textstring), INT32_MIN, INT32_MAX));
}

KEWO_WEAK void settextjustify(int horiz, int vert) {
    Call in;
    note("settextjustify", {horiz, vert});
    if (horiz < LEFT_TEXT || horiz > RIGHT_TEXT || vert < BOTTOM_TEXT || vert > TOP_TEXT) return fail(grError);
    st().text.horiz = horiz;
    st().text.vert = vert;
}

KEWO_WEAK void settextstyle(int font, int direction, int charsize) {
    Call in;
    note("settextstyle", {font, direction, charsize});
    State& s = st();
    if (font < DEFAULT_FONT || font > GOTHIC_FONT) return fail(grInvalidFontNum);
    if (direction != HORIZ_DIR && direction != VERT_DIR) return fail(grError);
    s.text.font = font;
    s.text.direction = direction;
    s.text.charsize = charsize == USER_CHAR_SIZE ? USER_CHAR_SIZE : std::clamp(charsize, 1, 10);
}

KEWO_WEAK void setusercharsize(int multx, int divx, int multy, int divy) {
    Call in;
    note("setusercharsize", {multx, divx, multy, divy});
    if (multx <= 0 || divx <= 0 || multy <= 0 || divy <= 0) return fail(grError);
    // Beyond 100 times a font's size nothing fits on the screen anyway.
    State& s = st();
    s.multx = int(std::min<i64>(multx, 100LL * divx));
    s.divx = divx;
    s.multy = int(std::min<i64>(multy, 100LL * divy));
    s.divy = divy;
}

KEWO_WEAK void gettextsettings(struct textsettingstype* info) {
    if (info) *info = st().text;
}

KEWO_WEAK int textwidth(const char* textstring) {
    return int(std::clamp<i64>(width_of(textstring), 0, INT32_MAX));
}

KEWO_WEAK int textheight(const char*) { return int(height_of()); }

}  // extern "C"

// The 16-colour graphics layer: a framebuffer of palette indices and the
// drawing operations, every one clipped to the screen.
#include "pc/graphics.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "devices.h"
#include "font.h"
#include "pc/machine.h"
#include "video.h"

namespace pc {

// Draws lines, bars, text and pixels as one-byte palette indices and hands the result to the
// hosts. A drawing call first notes itself in the operation log, returns if graphics are off,
// writes through the clipping helpers into the active page, and ends in drew, which reports the
// change. screen and compose read the visual page instead, which may be a different one. All calls
// share one Gfx state, which initgraph must switch on before anything is drawn; it also sets both
// colours back to white.
const uint32_t palette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

namespace {

struct Gfx {
    bool on = false;
    // Both keep their last values after closegraph, so test on before trusting them.
    int w = 0, h = 0;
    uint8_t colour = WHITE;
    uint8_t fill = WHITE;
    int16_t result = grNoInitGraph;
    // Goes up with each drawing operation and mode change, so a reader of screen() can tell that
    // the picture changed; graphics_reset takes it back to 0.
    uint64_t generation = 0;
    bool logging = false;
    std::vector<GraphOp> log;
};

Gfx& gfx() {
    static Gfx g;
    return g;
}

// The page drawing goes to.
uint8_t* fb() { return video::active(); }

// After an operation: the hosts learn of the change.
void drew(int x0, int y0, int x1, int y1) {
    // The corners are passed on as the caller gave them: unclipped, and from bar and line perhaps
    // in reverse order.
    ++gfx().generation;
    video::touch_active(x0, y0, x1, y1);
    video::maybe_publish();
}

// Callers note themselves before testing whether graphics are on, so the log also holds calls that
// drew nothing, with their arguments as given.
void note(const char* name, std::initializer_list<int> args, const char* text = nullptr) {
    Gfx& g = gfx();
    if (g.logging) g.log.push_back(GraphOp{name, std::vector<int>(args), text ? text : ""});
}

// Fills columns [x0, x1] of row y, already normalised; clips.
void span(int y, int x0, int x1, uint8_t c) {
    Gfx& g = gfx();
    if (y < 0 || y >= g.h) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, g.w - 1);
    // A span wholly off one side ends up reversed here: on a 640-wide screen 650 to 700 becomes
    // 650 to 639. Without this test the length would turn into a huge size_t.
    if (x0 > x1) return;
    std::memset(fb() + std::size_t(y) * g.w + x0, c, std::size_t(x1 - x0 + 1));
}

void plot(int x, int y, uint8_t c) {
    Gfx& g = gfx();
    if (x >= 0 && y >= 0 && x < g.w && y < g.h) fb()[std::size_t(y) * g.w + x] = c;
}

void fill_rect(int l, int t, int r, int b, uint8_t c) {
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    Gfx& g = gfx();
    // Rows are clipped here to keep the loop short; span clips the columns.
    for (int y = std::max(t, 0); y <= std::min(b, g.h - 1); ++y) span(y, l, r, c);
}

void draw_line(int x1, int y1, int x2, int y2, uint8_t c) {
    if (y1 == y2) {
        span(y1, std::min(x1, x2), std::max(x1, x2), c);
        return;
    }
    if (x1 == x2) {
        // fill_rect sorts the two ends, so y1 may be the larger.
        fill_rect(x1, y1, x2, y2, c);
        return;
    }
    // Bresenham over the longer axis; both end points are drawn.
    int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        plot(x1, y1, c);
        if (x1 == x2 && y1 == y2) break;
        // e2 is taken once because the first step changes err before the second test. From (0,0)
        // to (3,1), dx is 3, dy -1 and err starts at 2; the points are (0,0), (1,0), (2,1), (3,1).
        // Points off the screen are stepped through too, which keeps the slope exact.
        int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x1 += sx; }
        if (e2 <= dx) { err += dx; y1 += sy; }
    }
}

}  // namespace

Screen screen() {
    Gfx& g = gfx();
    // The pixel pointer leads to the live page, not a copy, and is null while graphics are off.
    return Screen{g.on, g.w, g.h, g.on ? video::page(video::visual_page()) : nullptr, g.generation};
}

void compose(std::vector<uint8_t>& out, bool with_cursor) {
    Gfx& g = gfx();
    const uint8_t* shown = g.on ? video::page(video::visual_page()) : nullptr;
    if (!shown) {
        out.clear();
        return;
    }
    // The cursor goes into this copy, so getpixel and later drawing never meet it.
    out.assign(shown, shown + std::size_t(g.w) * g.h);
    if (!with_cursor) return;
    mouse::Cursor c = mouse::cursor();
    if (!c.shown) return;
    for (int row = 0; row < 16; ++row) {
        int y = c.y - c.hoty + row;
        if (y < 0 || y >= g.h) continue;
        for (int col = 0; col < 16; ++col) {
            int x = c.x - c.hotx + col;
            if (x < 0 || x >= g.w) continue;
            uint16_t bit = uint16_t(0x8000 >> col);
            uint8_t& p = out[std::size_t(y) * g.w + x];
            // The screen mask keeps or clears the pixel, then the cursor mask flips it. Bits 1 and
            // 0 leave it alone, 0 and 0 give black, 0 and 1 give white, and 1 and 1 invert it, so
            // colour 1 becomes 14.
            p = uint8_t((p & ((c.screen_mask[row] & bit) ? 0x0F : 0)) ^
                        ((c.cursor_mask[row] & bit) ? 0x0F : 0));
        }
    }
}

void oplog_start() {
    gfx().log.clear();
    gfx().logging = true;
}

std::vector<GraphOp> oplog_stop() {
    gfx().logging = false;
    // Hands the log to the caller and leaves an empty one behind.
    return std::exchange(gfx().log, {});
}

void oplog_note(const std::string& name, std::vector<int> args) {
    Gfx& g = gfx();
    if (g.logging) g.log.push_back(GraphOp{name, std::move(args), ""});
}

namespace dev {
void graphics_reset() {
    Gfx& g = gfx();
    // The log outlives the reset, so a recording already under way goes on across it.
    bool logging = g.logging;
    std::vector<GraphOp> log = std::move(g.log);
    g = Gfx{};
    g.logging = logging;
    g.log = std::move(log);
}
}  // namespace dev

}  // namespace pc

using namespace pc;

extern "C" {

// Does nothing when called; registerbgidriver only compares its address.
void EGAVGA_driver(void) {}

int16_t registerbgidriver(void (*driver)(void)) {
    boot();
    note("registerbgidriver", {});
    return driver == EGAVGA_driver ? 0 : grInvalidDriver;
}

// A null driver counts as DETECT, and the incoming mode is not read. On failure the error goes to
// graphresult and *driver, while *mode and any graphics mode already on stay as they were.
void initgraph(int16_t* driver, int16_t* mode, const char* path) {
    boot();
    (void)path;
    note("initgraph", {driver ? *driver : 0});
    Gfx& g = gfx();
    bool vga = settings().adapter == Adapter::vga;
    int16_t want = driver ? *driver : int16_t(DETECT);
    if (want == DETECT) want = vga ? int16_t(VGA) : int16_t(EGA);
    if (want != VGA && want != EGA) {
        g.result = grInvalidDriver;
    } else if (want == VGA && !vga) {
        g.result = grNotDetected;
    } else {
        // A second initgraph closes the host's old screen before opening the new one.
        if (g.on) host().close();
        g.on = true;
        g.w = 640;
        g.h = want == VGA ? 480 : 350;
        video::set_mode(video::Kind::graphics, g.w, g.h, 1);
        video::want_window();
        g.colour = WHITE;
        g.fill = WHITE;
        g.result = grOk;
        ++g.generation;
        if (driver) *driver = want;
        if (mode) *mode = want == VGA ? int16_t(VGAHI) : int16_t(EGAHI);
        video::publish();
        host().open(g.w, g.h);
        return;
    }
    if (driver) *driver = g.result;
}

void closegraph(void) {
    boot();
    note("closegraph", {});
    Gfx& g = gfx();
    // A repeated call stops here, so the host is closed once for each time it was opened.
    if (!g.on) return;
    g.on = false;
    ++g.generation;
    video::set_mode(video::Kind::text);
    video::publish();
    host().close();
}

int16_t graphresult(void) {
    int16_t r = gfx().result;
    // Reading an error clears it, so a caller must keep the value. Only grNoInitGraph stays, until
    // initgraph is called.
    if (r != grNoInitGraph || gfx().on) gfx().result = grOk;
    return r;
}

void setcolor(int16_t colour) {
    note("setcolor", {colour});
    // Only the low four bits count: 17 becomes 1.
    gfx().colour = uint8_t(colour & 0x0F);
}

void setfillstyle(int16_t pattern, int16_t colour) {
    note("setfillstyle", {pattern, colour});
    // Only solid and empty fills exist here; empty fills with the background.
    gfx().fill = pattern == EMPTY_FILL ? uint8_t(BLACK) : uint8_t(colour & 0x0F);
}

void bar(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    note("bar", {left, top, right, bottom});
    Gfx& g = gfx();
    if (!g.on) return;
    fill_rect(left, top, right, bottom, g.fill);
    drew(left, top, right, bottom);
}

void rectangle(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    note("rectangle", {left, top, right, bottom});
    Gfx& g = gfx();
    if (!g.on) return;
    // span needs its left end first, so the corners are sorted here.
    int l = std::min(left, right), r = std::max(left, right);
    int t = std::min(top, bottom), b = std::max(top, bottom);
    span(t, l, r, g.colour);
    span(b, l, r, g.colour);
    fill_rect(l, t, l, b, g.colour);
    fill_rect(r, t, r, b, g.colour);
    drew(l, t, r, b);
}

void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    note("line", {x1, y1, x2, y2});
    Gfx& g = gfx();
    if (!g.on) return;
    draw_line(x1, y1, x2, y2, g.colour);
    drew(x1, y1, x2, y2);
}

void outtextxy(int16_t x, int16_t y, const char* text) {
    note("outtextxy", {x, y}, text);
    Gfx& g = gfx();
    if (!g.on || !text) return;
    int cx = x;
    // Read as unsigned, since a signed char above 127 would index before the font.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p, cx += 8) {
        if (cx >= g.w) break;
        // Text starting left of the screen may still run into it, so these glyphs are skipped,
        // whereas past the right edge the loop can stop. At x = -3 the first glyph still shows
        // five columns.
        if (cx + 8 <= 0) continue;
        const uint8_t* glyph = font8x8[*p];
        for (int row = 0; row < 8; ++row) {
            int py = y + row;
            if (py < 0 || py >= g.h || glyph[row] == 0) continue;
            for (int col = 0; col < 8; ++col)
                if (glyph[row] & (0x80 >> col)) plot(cx + col, py, g.colour);
        }
    }
    drew(x, y, cx - 1, y + 7);
}

void putpixel(int16_t x, int16_t y, int16_t colour) {
    note("putpixel", {x, y, colour});
    Gfx& g = gfx();
    if (!g.on) return;
    plot(x, y, uint8_t(colour & 0x0F));
    drew(x, y, x, y);
}

uint16_t getpixel(int16_t x, int16_t y) {
    Gfx& g = gfx();
    // Outside the screen the answer is 0, the same as a black pixel.
    if (!g.on || x < 0 || y < 0 || x >= g.w || y >= g.h) return 0;
    return fb()[std::size_t(y) * g.w + x];
}

// The largest valid coordinate, 639 on a 640-wide screen, or 0 while graphics are off.
int16_t getmaxx(void) { return int16_t(gfx().on ? gfx().w - 1 : 0); }
int16_t getmaxy(void) { return int16_t(gfx().on ? gfx().h - 1 : 0); }

}  // extern "C"

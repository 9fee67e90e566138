// The video hardware: mode, pages, text screen, palette, and publishing what
// changed to the hosts through one shared record.
#include "video.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <vector>

#include <sys/mman.h>

#include "devices.h"
#include "font.h"
#include "font16.h"

namespace pc::video {
namespace {

// The EGA's 64 colours: bits 0-2 primary blue, green, red at 2/3, bits 3-5
// secondary at 1/3, as 6-bit DAC values.
void ega_colour(int c, uint8_t& r, uint8_t& g, uint8_t& b) {
    r = uint8_t(((c >> 2) & 1) * 42 + ((c >> 5) & 1) * 21);
    g = uint8_t(((c >> 1) & 1) * 42 + ((c >> 4) & 1) * 21);
    b = uint8_t((c & 1) * 42 + ((c >> 3) & 1) * 21);
}

constexpr uint8_t default_registers[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

// The VGA's 256-colour DAC at a mode 13h set: the 16 colours, 16 greys,
// then 24 hues (blue, magenta, red, yellow, green, cyan, back to blue) at
// three saturations for each of three intensities, and 8 blacks.
void vga256_colour(int i, uint8_t& r, uint8_t& g, uint8_t& b) {
    static const uint8_t greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    // Per intensity and saturation: the five steps from a hue's floor to its top.
    static const uint8_t steps[3][3][5] = {
        {{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63}},
        {{0, 7, 14, 21, 28}, {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28}},
        {{0, 4, 8, 12, 16}, {8, 10, 12, 14, 16}, {11, 12, 13, 15, 16}},
    };
    if (i < 16) {
        ega_colour(default_registers[i], r, g, b);
        return;
    }
    if (i < 32) {
        r = g = b = greys[i - 16];
        return;
    }
    if (i >= 248) {
        r = g = b = 0;
        return;
    }
    int n = i - 32, intensity = n / 72, saturation = (n % 72) / 24, hue = n % 24;
    const uint8_t* st = steps[intensity][saturation];
    // Which step each of red, green, blue is at around the wheel.
    auto level = [](int h, int start) {
        h = (h - start + 24) % 24;          // 0 at the component's rise
        if (h < 4) return h;                // rising
        if (h < 12) return 4;               // full
        if (h < 16) return 16 - h;          // falling
        return 0;
    };
    r = st[level(hue, 0)];
    g = st[level(hue, 8)];
    b = st[level(hue, 16)];
}

uint32_t six_to_rgb(uint8_t r, uint8_t g, uint8_t b) {
    auto up = [](uint8_t v) { return uint32_t((v & 63) * 255 / 63); };
    return up(r) << 16 | up(g) << 8 | up(b);
}

// The mouse driver's text cursor: the cell it is on and how it is drawn.
struct MouseCell {
    bool on = false;
    int col = 0, row = 0;
    bool hardware = false;
    uint16_t and_mask = 0xFFFF, xor_mask = 0;
    int start = 0, end = 0;
    bool operator==(const MouseCell&) const = default;
};

constexpr int max_text_cells = 80 * 50;

struct Video {
    Kind kind = Kind::text;
    // The text screen's shape: columns, and the cell's height in the
    // 640x400 picture (16: 25 lines, 14: 28, 8: 50); 40 columns are 16 wide.
    // The EGA's picture is 640x350 (14: 25 lines, 8: 43).
    int cols = text_cols, cell_height = cell_h, text_height = 400;
    int w = 640, h = 400, npages = 1;
    bool chunky = false;        // 256 colours, a byte a pixel at A000:0000
    std::array<std::vector<uint8_t>, max_pages> pages;
    int active = 0, visual = 0;
    std::array<uint8_t, text_bytes> text{};
    TextCursor cursor{true, 0, 0, 14, 15};
    uint8_t regs[16] = {};
    uint8_t dacs[256][3] = {};
    bool wanted = false;

    // Program side of publishing: what changed since the last publish.
    Changes dirty;              // on the visual page
    Changes elsewhere;          // marked by writers on a page not shown; never read
    bool full = true;           // mode, page or palette changed
    std::vector<uint8_t> shown_text;   // the cells as last drawn
    std::array<bool, max_text_cells> stale{};   // to be drawn again whatever they hold
    std::vector<uint8_t> text_pixels;  // the text screen drawn, 640x400
    MouseCell mouse;                   // as drawn
    // The colours of the 256 indices, made again only after the palette
    // changed: every poll publishes.
    uint32_t colours[256] = {};
    bool colours_stale = true;
};

Video& vid() {
    static Video v;
    return v;
}

int tcols() { return vid().cols; }
int trows() { return vid().text_height / vid().cell_height; }
int tcw() { return 640 / vid().cols; }
int tch() { return vid().cell_height; }

// Mode 13h's 64 KB, where a program's pointers reach it: A000:0000 for
// MK_FP, and, where the address space allows it, the flat address
// 0xA0000000 too, which is what `(char far *)0xA0000000L` becomes here.
constexpr uint16_t chunky_segment = 0xA000;
constexpr std::size_t chunky_bytes = 0x10000;
uint8_t* chunky_memory() {
    static uint8_t* mem = [] {
        void* want = reinterpret_cast<void*>(uintptr_t(chunky_segment) << 16);
        void* p = mmap(want, chunky_bytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        if (p == MAP_FAILED || p != want) {
            if (p != MAP_FAILED) munmap(p, chunky_bytes);
            p = mmap(nullptr, chunky_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        }
        return p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
    }();
    return mem;
}

// Shared with the hosts; everything in it is guarded by `lock`.
struct Shared {
    std::mutex lock;
    Frame frame;
    Changes dirty;
    bool full = true;
};

Shared& shared() {
    static Shared s;
    return s;
}

std::atomic<void (*)()> listener{nullptr};
uint64_t last_serial = 0;   // program thread: the serial of the last publish

MouseCell mouse_cell() {
    mouse::Cursor c = mouse::cursor();
    MouseCell m;
    if (!c.shown) return m;
    m.on = true;
    m.col = std::clamp(c.x / tcw(), 0, tcols() - 1);
    m.row = std::clamp(c.y / 8, 0, trows() - 1);   // the driver's cells are 8x8
    m.hardware = c.text_hardware;
    if (m.hardware) {
        m.start = c.text_start;
        m.end = c.text_end;
    } else {
        m.and_mask = c.text_and;
        m.xor_mask = c.text_xor;
    }
    return m;
}

void invalidate(const MouseCell& m) {
    if (m.on) text_invalidate_cell(m.col, m.row);
}

// The mouse cursor's cell as it is now; the cells it left and entered are
// drawn again.
void follow_mouse(Video& v) {
    MouseCell m = mouse_cell();
    if (m == v.mouse) return;
    invalidate(v.mouse);
    v.mouse = m;
    invalidate(m);
}

// A cell as shown: under the software mouse cursor its word masked. The
// driver draws into the picture, not into the program's video memory, so a
// program that reads the screen back never finds the cursor in it.
void shown_cell(const Video& v, int col, int row, uint8_t& ch, uint8_t& attr) {
    std::size_t at = (std::size_t(row) * tcols() + col) * 2;
    ch = v.text[at];
    attr = v.text[at + 1];
    const MouseCell& m = v.mouse;
    if (!m.on || m.hardware || m.col != col || m.row != row) return;
    uint16_t word = uint16_t((ch | attr << 8) & m.and_mask) ^ m.xor_mask;
    ch = uint8_t(word);
    attr = uint8_t(word >> 8);
}

// The text screen drawn into text_pixels; the rectangle of cells that changed.
// Draws the cells that changed and marks them in v.dirty.
void draw_text(Video& v, bool all) {
    std::size_t n = std::size_t(tcols()) * trows() * 2;
    if (v.shown_text.size() != n) {
        v.shown_text.assign(n, 0);
        all = true;
    }
    follow_mouse(v);
    v.text_pixels.resize(std::size_t(640) * v.text_height);
    for (int row = 0; row < trows(); ++row)
        for (int col = 0; col < tcols(); ++col) {
            std::size_t at = (std::size_t(row) * tcols() + col) * 2;
            uint8_t ch = 0, attr = 0;
            shown_cell(v, col, row, ch, attr);
            bool& stale = v.stale[std::size_t(row) * tcols() + col];
            if (!all && !stale && v.shown_text[at] == ch && v.shown_text[at + 1] == attr) continue;
            stale = false;
            v.shown_text[at] = ch;
            v.shown_text[at + 1] = attr;
            draw_cell(v.text_pixels.data(), col, row, ch, attr);
            v.dirty.mark(col * tcw(), row * tch(), col * tcw() + tcw() - 1, row * tch() + tch() - 1);
        }
}

}  // namespace

// Blink phases of the text screen: the cursor every 16 frames and blinking
// characters every 32 at 70 Hz, from the clock, so every publish agrees.
namespace {
struct Blink {
    bool chars_on = true, cursor_on = true;
    bool forced_on = false;   // snapshots: both phases on
};
Blink& blink() {
    static Blink b;
    return b;
}
}  // namespace

void draw_cell(uint8_t* out, int col, int row, uint8_t ch, uint8_t attr) {
    const Blink& b = blink();
    uint8_t fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
    if ((attr & 0x80) && !b.chars_on && !b.forced_on) fg = bg;
    TextCursor c = vid().cursor;
    bool cursor_here = c.shown && c.col == col && c.row == row && (b.cursor_on || b.forced_on);
    // The mouse driver's hardware cursor blinks with the BIOS's.
    const MouseCell& m = vid().mouse;
    bool mouse_here = m.on && m.hardware && m.col == col && m.row == row && (b.cursor_on || b.forced_on);
    const uint8_t* glyph = tch() == 16 ? font8x16[ch] : tch() == 14 ? font8x14[ch] : font8x8[ch];
    int cw = tcw();
    for (int y = 0; y < tch(); ++y) {
        uint8_t bits = glyph[y];
        bool line = (cursor_here && y >= c.start && y <= c.end) || (mouse_here && y >= m.start && y <= m.end);
        if (line) bits = 0xFF;
        uint8_t colour = line ? (attr & 0x0F) : fg;
        uint8_t* p = out + std::size_t(row * tch() + y) * 640 + col * tcw();
        // 40 columns: each dot twice as wide.
        for (int x = 0; x < cw; ++x) p[x] = (bits & (0x80 >> (x * 8 / cw))) ? colour : bg;
    }
}

void retarget();

void set_mode(Kind kind, int width, int height, int npages, int colours) {
    Video& v = vid();
    if (v.chunky) unmap_segment(chunky_segment);
    v.kind = kind;
    v.chunky = kind == Kind::graphics && colours == 256 && chunky_memory();
    if (v.chunky) {
        width = 320;
        height = 200;
        npages = 1;
    }
    if (kind == Kind::text) {
        bool ega = settings().adapter == Adapter::ega;
        v.text_height = ega ? 350 : 400;
        width = 640;
        height = v.text_height;
        npages = 1;
        v.cols = text_cols;
        v.cell_height = ega ? 14 : cell_h;
        for (uint32_t i = 0; i < text_bytes; i += 2) {
            v.text[i] = ' ';
            v.text[i + 1] = 0x07;
        }
        v.cursor = TextCursor{true, 0, 0, v.cell_height - 2, v.cell_height - 1};
    }
    v.w = std::max(width, 1);
    v.h = std::max(height, 1);
    v.npages = std::clamp(npages, 1, max_pages);
    for (int i = 0; i < max_pages; ++i) {
        if (kind == Kind::graphics && !v.chunky && i < v.npages) v.pages[i].assign(std::size_t(v.w) * v.h, 0);
        else std::vector<uint8_t>().swap(v.pages[i]);
    }
    if (v.chunky) {
        std::memset(chunky_memory(), 0, chunky_bytes);
        map_segment(chunky_segment, chunky_memory(), chunky_bytes);
    }
    v.active = v.visual = 0;
    default_palette();
    v.shown_text.clear();
    v.dirty.resize(v.w, v.h);
    v.elsewhere.resize(v.w, v.h);
    v.full = true;
    retarget();
}

void set_text_shape(int columns, int cell_height) {
    Video& v = vid();
    if (v.kind != Kind::text) return;
    columns = columns == 40 ? 40 : 80;
    if (cell_height != 8 && cell_height != 14) cell_height = 16;
    if (cell_height == 16 && v.text_height < 400) cell_height = 14;   // the EGA has no 8x16 font
    if (columns == v.cols && cell_height == v.cell_height) return;
    v.cols = columns;
    v.cell_height = cell_height;
    // The cursor keeps its place on the new screen and its lines at the
    // cell's foot.
    v.cursor.col = std::min(v.cursor.col, tcols() - 1);
    v.cursor.row = std::min(v.cursor.row, trows() - 1);
    v.cursor.start = cell_height - 2;
    v.cursor.end = cell_height - 1;
    std::fill(v.text_pixels.begin(), v.text_pixels.end(), 0);
    v.shown_text.clear();
    v.full = true;
}

int text_columns() { return tcols(); }
int text_lines() { return trows(); }
int text_cell_height() { return tch(); }

Kind kind() { return vid().kind; }
int width() { return vid().w; }
int height() { return vid().h; }
int pages() { return vid().kind == Kind::graphics ? vid().npages : 0; }

// Drawing's view of the active page, after any change of mode or page.
void retarget() {
    Video& v = vid();
    target.page = page(v.active);
    target.w = target.page ? v.w : 0;
    target.h = target.page ? v.h : 0;
    target.shown = target.page && v.active == v.visual;
    target.changes = target.shown ? &v.dirty : &v.elsewhere;
}

uint8_t* page(int n) {
    Video& v = vid();
    if (v.kind != Kind::graphics || n < 0 || n >= v.npages) return nullptr;
    return v.chunky ? chunky_memory() : v.pages[n].data();
}

int active_page() { return vid().active; }
int visual_page() { return vid().visual; }

void set_active_page(int n) {
    if (page(n)) vid().active = n;
    retarget();
}

void set_visual_page(int n) {
    Video& v = vid();
    if (!page(n) || n == v.visual) return;
    v.visual = n;
    v.full = true;
    retarget();
}

Target target;
std::atomic<bool> publish_wanted{false};

uint64_t touched() { return target.touches; }

void touch(int n, int x0, int y0, int x1, int y1) {
    Video& v = vid();
    if (v.kind != Kind::graphics || n != v.visual) return;
    ++target.touches;
    v.dirty.mark(x0, y0, x1, y1);
}

uint8_t* text_cells() { return vid().text.data(); }
TextCursor text_cursor() { return vid().cursor; }
void set_text_cursor(const TextCursor& c) { vid().cursor = c; }

uint8_t palette_register(int i) { return vid().regs[i & 15]; }

void set_palette_register(int i, uint8_t value) {
    Video& v = vid();
    if (v.regs[i & 15] == (value & 63)) return;
    v.regs[i & 15] = value & 63;
    v.colours_stale = true;
    v.full = true;
}

void dac(int i, uint8_t& r, uint8_t& g, uint8_t& b) {
    const uint8_t* d = vid().dacs[i & 255];
    r = d[0];
    g = d[1];
    b = d[2];
}

void set_dac(int i, uint8_t r, uint8_t g, uint8_t b) {
    Video& v = vid();
    uint8_t* d = v.dacs[i & 255];
    d[0] = r & 63;
    d[1] = g & 63;
    d[2] = b & 63;
    v.colours_stale = true;
    v.full = true;
}

void default_palette() {
    Video& v = vid();
    // In mode 13h the registers pass the 16 colours straight to the DAC.
    for (int i = 0; i < 16; ++i) v.regs[i] = v.chunky ? uint8_t(i) : default_registers[i];
    for (int i = 0; i < 256; ++i) {
        if (v.chunky) vga256_colour(i, v.dacs[i][0], v.dacs[i][1], v.dacs[i][2]);
        else if (i < 64) ega_colour(i, v.dacs[i][0], v.dacs[i][1], v.dacs[i][2]);
        else v.dacs[i][0] = v.dacs[i][1] = v.dacs[i][2] = 0;
    }
    v.colours_stale = true;
    v.full = true;
}

int colours() { return vid().chunky ? 256 : 16; }

uint32_t rgb(int i) {
    const Video& v = vid();
    const uint8_t* d = v.chunky ? v.dacs[i & 255] : v.dacs[v.regs[i & 15]];
    return six_to_rgb(d[0], d[1], d[2]);
}

void want_window() { vid().wanted = true; }
bool window_wanted() { return vid().wanted; }

void request_publish() { publish_wanted.store(true, std::memory_order_relaxed); }


void publish() {
    publish_wanted.store(false, std::memory_order_relaxed);
    Video& v = vid();
    bool graphics = v.kind == Kind::graphics;
    if (!graphics) draw_text(v, v.full);
    const Changes& changed = v.dirty;
    const uint8_t* src = graphics ? page(v.visual) : v.text_pixels.data();
    mouse::Cursor mc = mouse::cursor();
    if (v.colours_stale) {
        for (int i = 0; i < 256; ++i) v.colours[i] = rgb(i);
        v.colours_stale = false;
    }
    const uint32_t (&colours)[256] = v.colours;

    Shared& s = shared();
    std::unique_lock<std::mutex> hold(s.lock);
    Frame& f = s.frame;
    bool any = false;
    std::size_t n = std::size_t(v.w) * v.h;
    if (v.full || f.graphics != graphics || f.width != v.w || f.height != v.h || f.pixels.size() != n) {
        f.graphics = graphics;
        f.width = v.w;
        f.height = v.h;
        f.pixels.assign(src, src + n);
        if (s.dirty.width() != v.w || s.dirty.height() != v.h) s.dirty.resize(v.w, v.h);
        s.full = true;
        any = true;
    } else if (v.chunky) {
        // Programs write mode 13h's memory directly: the rows that differ.
        for (int y = 0; y < v.h;) {
            std::size_t row = std::size_t(y) * v.w;
            if (std::memcmp(f.pixels.data() + row, src + row, std::size_t(v.w)) == 0) {
                ++y;
                continue;
            }
            int y0 = y;
            while (y < v.h && std::memcmp(f.pixels.data() + std::size_t(y) * v.w, src + std::size_t(y) * v.w,
                                          std::size_t(v.w)) != 0)
                ++y;
            std::memcpy(f.pixels.data() + row, src + row, std::size_t(y - y0) * v.w);
            if (!s.full) s.dirty.mark(0, y0, v.w - 1, y - 1);
            any = true;
        }
    } else if (!changed.empty()) {
        changed.runs([&](const Rect& r) {
            for (int y = r.y0; y <= r.y1; ++y) {
                std::size_t at = std::size_t(y) * v.w + r.x0;
                std::memcpy(f.pixels.data() + at, src + at, std::size_t(r.x1 - r.x0 + 1));
            }
        });
        if (!s.full) s.dirty.join(changed);
        any = true;
    }
    if (std::memcmp(f.rgb, colours, sizeof colours) != 0) {
        std::memcpy(f.rgb, colours, sizeof colours);
        s.full = true;
        any = true;
    }
    TextCursor tc = graphics ? TextCursor{} : v.cursor;
    bool mouse_same = f.mouse_shown == mc.shown && f.mouse_x == mc.shown_x && f.mouse_y == mc.shown_y &&
                      f.hotx == mc.hotx && f.hoty == mc.hoty &&
                      std::memcmp(f.screen_mask, mc.screen_mask, sizeof f.screen_mask) == 0 &&
                      std::memcmp(f.cursor_mask, mc.cursor_mask, sizeof f.cursor_mask) == 0;
    if (!mouse_same) {
        f.mouse_shown = mc.shown;
        f.mouse_x = mc.shown_x;
        f.mouse_y = mc.shown_y;
        f.hotx = mc.hotx;
        f.hoty = mc.hoty;
        std::memcpy(f.screen_mask, mc.screen_mask, sizeof f.screen_mask);
        std::memcpy(f.cursor_mask, mc.cursor_mask, sizeof f.cursor_mask);
        any = true;
    }
    if (!(f.text == tc) || f.wanted != v.wanted) {
        f.text = tc;
        f.wanted = v.wanted;
        any = true;
    }
    if (any) ++f.serial;
    uint64_t serial = f.serial;
    hold.unlock();
    v.dirty.clear();
    v.full = false;
    if (serial != last_serial) {
        last_serial = serial;
        if (auto fn = listener.load(std::memory_order_acquire)) fn();
    }
}

void set_listener(void (*fn)()) { listener.store(fn, std::memory_order_release); }
uint64_t published() { return last_serial; }

bool take(Frame& out, std::vector<Rect>& changed, bool& full) {
    Shared& s = shared();
    std::lock_guard<std::mutex> hold(s.lock);
    const Frame& f = s.frame;
    full = false;
    if (out.serial == f.serial && out.width == f.width && out.height == f.height) return false;
    full = s.full || out.pixels.size() != f.pixels.size() || out.width != f.width ||
           out.height != f.height;
    if (full) {
        out.pixels = f.pixels;
        changed.push_back(Rect{0, 0, f.width - 1, f.height - 1});
    } else {
        std::size_t from = changed.size();
        s.dirty.rects(changed);
        for (std::size_t i = from; i < changed.size(); ++i) {
            const Rect& r = changed[i];
            for (int y = r.y0; y <= r.y1; ++y) {
                std::size_t at = std::size_t(y) * f.width + r.x0;
                std::memcpy(out.pixels.data() + at, f.pixels.data() + at, std::size_t(r.x1 - r.x0 + 1));
            }
        }
    }
    out.wanted = f.wanted;
    out.graphics = f.graphics;
    out.width = f.width;
    out.height = f.height;
    std::memcpy(out.rgb, f.rgb, sizeof out.rgb);
    out.mouse_shown = f.mouse_shown;
    out.mouse_x = f.mouse_x;
    out.mouse_y = f.mouse_y;
    out.hotx = f.hotx;
    out.hoty = f.hoty;
    std::memcpy(out.screen_mask, f.screen_mask, sizeof out.screen_mask);
    std::memcpy(out.cursor_mask, f.cursor_mask, sizeof out.cursor_mask);
    out.text = f.text;
    out.serial = f.serial;
    s.dirty.clear();
    s.full = false;
    return true;
}

void reset() {
    Video& v = vid();
    v.wanted = false;
    set_mode(Kind::text);
    // The text screen is memory a program may write through a far pointer.
    map_segment(text_segment, v.text.data(), text_bytes);
    std::lock_guard<std::mutex> hold(shared().lock);
    shared().frame = Frame{};
    shared().dirty.clear();
    shared().full = true;
    last_serial = 0;
}

}  // namespace pc::video

namespace pc {
void current_rgb(uint32_t out[16]) {
    for (int i = 0; i < 16; ++i) out[i] = video::rgb(i);
}
}  // namespace pc

namespace pc::video {

void text_invalidate_cell(int col, int row) {
    Video& v = vid();
    if (col < 0 || row < 0 || col >= tcols() || row >= trows()) return;
    v.stale[std::size_t(row) * tcols() + col] = true;
}

bool text_blink_update() {
    Video& v = vid();
    auto frames = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now().time_since_epoch()).count() * 70 / 1000000;
    Blink& b = blink();
    bool chars = (frames / 32) % 2 == 0, cur = (frames / 16) % 2 == 0;
    if (chars == b.chars_on && cur == b.cursor_on) return false;
    bool chars_flip = chars != b.chars_on;
    b.chars_on = chars;
    b.cursor_on = cur;
    if (v.kind != Kind::text) return false;
    if (chars_flip)
        for (int i = 0; i < tcols() * trows(); ++i)
            if (v.text[std::size_t(i) * 2 + 1] & 0x80) text_invalidate_cell(i % tcols(), i / tcols());
    if (v.cursor.shown) text_invalidate_cell(v.cursor.col, v.cursor.row);
    if (v.mouse.hardware) invalidate(v.mouse);
    return true;
}

const uint8_t* shown_pixels(int& width, int& height) {
    Video& v = vid();
    width = v.w;
    height = v.h;
    if (v.kind == Kind::graphics) return page(v.visual);
    static std::vector<uint8_t> drawn;
    drawn.resize(std::size_t(640) * v.text_height);
    Blink& b = blink();
    b.forced_on = true;
    follow_mouse(v);
    for (int row = 0; row < trows(); ++row)
        for (int col = 0; col < tcols(); ++col) {
            uint8_t ch = 0, attr = 0;
            shown_cell(v, col, row, ch, attr);
            draw_cell(drawn.data(), col, row, ch, attr);
        }
    b.forced_on = false;
    return drawn.data();
}

}  // namespace pc::video

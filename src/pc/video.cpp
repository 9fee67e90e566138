// The video hardware: modes, pages and their memory, and publishing what
// changed to the hosts through one shared record. The text screen, the
// palette and the change record have files of their own beside this one.
#include "video.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <vector>


#include "devices.h"
#include "video_state.h"

namespace pc::video {
namespace hw {

Video& vid() {
    static Video v;
    return v;
}

// ------------------------------------------------------------ video memory
// The buffers a program's far pointers reach, allocated here and only here.

// The text screen at B800:0000.
uint8_t* text_memory() { return vid().text; }

// Mode 13h's 64 KB, the PC's memory at A000:0000 (and 0xA0000000).
constexpr uint16_t chunky_segment = 0xA000;
constexpr std::size_t chunky_bytes = 0x10000;
uint8_t* chunky_memory() { return memory::at(uint32_t(chunky_segment) << 4); }

}  // namespace hw

using namespace hw;

namespace {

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

}  // namespace

void retarget();

void set_mode(Kind kind, int width, int height, int npages, int colours) {
    Video& v = vid();
    if (v.chunky) unmap_segment(chunky_segment);
    v.paint = nullptr;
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
    // A publish may run in the timer's signal handler: the scrolled picture's room is made here.
    if (kind == Kind::graphics && !v.chunky) v.composed.assign(std::size_t(v.w) * v.h, 0);
    else std::vector<uint8_t>().swap(v.composed);
    v.composing = false;
    default_palette();
    v.shown_text.clear();
    v.dirty.resize(v.w, v.h);
    v.elsewhere.resize(v.w, v.h);
    v.full = true;
    retarget();
}

void set_card_mode(int width, int height, void (*paint)(uint8_t*, int, int)) {
    set_mode(Kind::graphics, width, height, 1);
    vid().paint = paint;
    std::vector<uint8_t>().swap(vid().composed);   // the card paints the picture itself
    default_palette();
}

void set_publish_hook(void (*fn)()) { vid().publish_hook = fn; }

Kind kind() { return vid().kind; }
int width() { return vid().w; }
int height() { return vid().h; }
int pages() { return vid().kind == Kind::graphics ? vid().npages : 0; }

namespace {
// What putpixel's inline path drew since the last look counts against the
// target it drew on.
void count_pixel_draws() {
    if (kewo_pixel_quick != 2) return;
    kewo_pixel_quick = 0;
    ++target.pixel_draws;
    target.touches += target.shown;
}
}  // namespace

// Drawing's view of the active page, after any change of mode or page.
void retarget() {
    count_pixel_draws();
    Video& v = vid();
    target.page = page(v.active);
    target.w = target.page ? v.w : 0;
    target.h = target.page ? v.h : 0;
    target.shown = target.page && v.active == v.visual;
    target.changes = target.shown ? &v.dirty : &v.elsewhere;
    aim_pixel_path();
}

void aim_pixel_path() {
    kewo_pixel_target& p = kewo_pixel_path;
    p.page = target.page;
    p.width = target.w;
    p.tiles = target.changes->map();
    // The clip as absolute columns and rows: the graphics library's, which
    // a mode set through the BIOS leaves larger than the page it makes.
    const uint32_t left = uint32_t(p.origin), top = uint32_t(p.origin >> 32);
    const uint64_t x1 = uint64_t(uint32_t(left + uint32_t(p.clip_x))) + (p.clip_x >> 32);
    const uint64_t y1 = uint64_t(uint32_t(top + uint32_t(p.clip_y))) + (p.clip_y >> 32);
    const bool fits = target.page && left < uint32_t(target.w) && top < uint32_t(target.h) &&
                      x1 < uint64_t(target.w) && y1 < uint64_t(target.h);
    // Never used but through the page: the stop word sends the path to the call first.
    static uint8_t none;
    p.at_origin = fits ? target.page + std::size_t(top) * std::size_t(target.w) + std::size_t(left) : &none;
    // The path marks 16 x 16 tiles, 64 a row.
    StopFlag(KEWO_STOP_NO_PAGE).store(!fits || target.changes->shift() != 4);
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

uint64_t touched() {
    count_pixel_draws();
    return target.touches;
}

uint64_t pixel_draws() {
    count_pixel_draws();
    return target.pixel_draws;
}

void touch(int n, int x0, int y0, int x1, int y1) {
    Video& v = vid();
    if (v.kind != Kind::graphics || n != v.visual) return;
    ++target.touches;
    v.dirty.mark(x0, y0, x1, y1);
}

void want_window() { vid().wanted = true; }
bool window_wanted() { return vid().wanted; }

void request_publish() { publish_wanted.store(true, std::memory_order_relaxed); }


void publish() {
    publish_wanted.store(false, std::memory_order_relaxed);
    Video& v = vid();
    if (v.publish_hook) v.publish_hook();
    if (v.paint) v.paint(v.pages[0].data(), v.w, v.h);
    bool graphics = v.kind == Kind::graphics;
    if (!graphics) draw_text(v, v.full);
    const Changes& changed = v.dirty;
    // A scrolled 16-colour picture is composed whole and sent by the rows that differ.
    const uint8_t* composed = graphics ? planar_picture(v) : nullptr;
    if (v.composing && !composed) v.full = true;   // the frame held another picture
    v.composing = composed != nullptr;
    const uint8_t* src = composed ? composed : graphics ? page(v.visual) : v.text_pixels.data();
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
    } else if (v.chunky || composed) {
        // Programs write mode 13h's memory directly, and a scrolled picture
        // moves under the pages: the rows that differ.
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
    map_segment(text_segment, text_memory(), text_bytes);
    std::lock_guard<std::mutex> hold(shared().lock);
    shared().frame = Frame{};
    shared().dirty.clear();
    shared().full = true;
    last_serial = 0;
}

}  // namespace pc::video


// The page's host: the program runs on a worker and publishes its screen as
// RGBA into memory the page's main thread shares; the page presents it on
// its next animation frame and hands keys and the mouse to the input queue.
// Input, rests and the script are the shared program's half (program_side.h).
#include <emscripten.h>
#include <emscripten/threading.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

#include "../../pc/video.h"
#include "../hosts.h"
#include "../program_side.h"

namespace pc::hosts {
namespace {

constexpr int most_pixels = 640 * 480;

// What the page reads: the last published frame, taken under the lock.
struct Published {
    std::mutex lock;
    int width = 0, height = 0;
    uint32_t back[most_pixels];     // ABGR in memory: RGBA bytes for ImageData
    uint32_t front[most_pixels];
    std::atomic<uint32_t> seq{0};   // the page waits on this
};
Published published;
PointerQueue pointer_queue;

void publish() {
    static std::vector<uint8_t> indices;
    int w = 0, h = 0;
    shown_screen(indices, w, h, true);
    if (w <= 0 || h <= 0 || w * h > most_pixels || indices.size() != std::size_t(w) * h) return;
    uint32_t lut[256];
    int n = std::min(256, std::max(16, video::colours()));
    for (int i = 0; i < 256; ++i) {
        uint32_t rgb = i < n ? video::rgb(i) : 0;
        lut[i] = 0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
    }
    {
        std::lock_guard<std::mutex> g(published.lock);
        published.width = w;
        published.height = h;
        for (std::size_t i = 0; i < indices.size(); ++i) published.back[i] = lut[indices[i]];
    }
    published.seq.fetch_add(1);
    emscripten_futex_wake(&published.seq, 1 << 30);
}

// The PC's own publish sees what the drawing calls' count does not: a page
// flipped, the palette, stores straight into video memory. Its serial
// changes with any of them; `now` for a rest or a wait, else at most at the
// display's rate.
uint64_t frames_seen(bool now) {
    static std::chrono::steady_clock::time_point last{};
    auto t = std::chrono::steady_clock::now();
    if (now || t - last >= std::chrono::milliseconds(15)) {
        last = t;
        video::publish();
    }
    return video::published();
}

// What the frame shows: the screen's drawing, the mouse cursor and the text
// cursor; a change of any is a frame to publish.
uint64_t look(bool now = true) {
    uint64_t h = (video::touched() ^ frames_seen(now) << 40) * 0x9E3779B97F4A7C15ull;
    mouse::Cursor c = mouse::cursor();
    video::TextCursor t = video::text_cursor();
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 0x100000001B3ull; };
    mix(c.shown);
    mix(uint64_t(uint32_t(c.shown_x)) << 32 | uint32_t(c.shown_y));
    mix(uint64_t(uint32_t(c.hotx)) << 32 | uint32_t(c.hoty));
    for (int i = 0; i < 16; ++i) mix(uint64_t(c.screen_mask[i]) << 16 | c.cursor_mask[i]);
    mix(uint64_t(uint32_t(t.col)) << 32 | uint32_t(t.row));
    mix(uint64_t(uint32_t(t.start)) << 32 | uint32_t(t.end));
    mix(t.shown);
    return h;
}

// The page as the program's half sees it: the program publishes at its
// looks, at most at the display's rate, and the page takes the frame.
class Page final : public Viewer {
public:
    void opened() override { publish(); }
    void closed() override { publish(); }
    PointerQueue* pointer() override { return &pointer_queue; }
    bool looked(Poll kind, bool waiting) override {
        uint64_t drawn = look(kind == Poll::rest || waiting);
        bool changed = drawn != seen_drawn_ || first_;
        seen_drawn_ = drawn;
        first_ = false;
        // A program waiting for a key shows what it drew at once.
        if (waiting || !changed) {
            if (changed || dirty_) publish();
            dirty_ = false;
            return false;
        }
        // At most the display's rate; the last change is published at a later look.
        auto now = Clock::now();
        if (now - last_publish_ >= std::chrono::milliseconds(15)) {
            publish();
            last_publish_ = now;
            dirty_ = false;
        } else {
            dirty_ = true;
        }
        return true;
    }

private:
    using Clock = std::chrono::steady_clock;

    Clock::time_point last_publish_{};
    uint64_t seen_drawn_ = 0;
    bool first_ = true, dirty_ = false;
};

}  // namespace

// The selection asks for a window; in the page, the page is the window.
void start_display() {}
bool sdl_available(std::string&) { return true; }
std::unique_ptr<Host> make_sdl(const Settings&, std::string&) {
    return std::make_unique<ProgramSide>("page", std::make_unique<Page>(), Pace::quiet);
}
bool end_unpolled_by_display() { return false; }

}  // namespace pc::hosts

// Called by the page's main thread.
extern "C" {
EMSCRIPTEN_KEEPALIVE uint32_t* kewo_web_seq() {
    return reinterpret_cast<uint32_t*>(&pc::hosts::published.seq);
}
// Copies the last frame to the front buffer: its address; its size in *wh.
EMSCRIPTEN_KEEPALIVE uint32_t* kewo_web_take(int* wh) {
    auto& p = pc::hosts::published;
    std::lock_guard<std::mutex> g(p.lock);
    wh[0] = p.width;
    wh[1] = p.height;
    std::copy(p.back, p.back + std::size_t(p.width) * p.height, p.front);
    return p.front;
}
EMSCRIPTEN_KEEPALIVE void kewo_web_key(int make, int e0, int bios, int down) {
    pc::input::key(pc::input::Key{uint8_t(make), e0 != 0, uint16_t(bios), down != 0});
}
// In the canvas's pixels, which are the screen's; a button at the last move's spot.
EMSCRIPTEN_KEEPALIVE void kewo_web_mouse(int x, int y, int button, int down) {
    static int at_x = 0, at_y = 0;   // the page's main thread alone calls this
    if (button < 0) {
        at_x = x;
        at_y = y;
        pc::hosts::pointer_queue.push(pc::hosts::PointerEvent{false, x, y, 0, false});
    } else {
        pc::hosts::pointer_queue.push(pc::hosts::PointerEvent{true, at_x, at_y, button, down != 0});
    }
}
}

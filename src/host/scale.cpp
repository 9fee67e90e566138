// CPU scaling of the screen into the window, and the cursors drawn over it.
#include "scale.h"

#include <algorithm>
#include <cstring>

namespace pc::hosts {

// Fills one axis's tables both ways. Each window pixel gets a tap: screen pixel a, plus pixel a +
// 1 with a weight w in 256ths. Each screen pixel gets the inclusive range of window pixels that
// read it. Scaler::line and convert draw from the taps, and convert uses the ranges to find what a
// changed rectangle touches. An empty axis keeps its ranges empty and no taps are computed.
void Axis::build(int src, int out) {
    taps.assign(std::size_t(std::max(out, 0)), Tap{});
    first.assign(std::size_t(std::max(src, 0)), 0);
    last.assign(std::size_t(std::max(src, 0)), -1);
    if (src <= 0 || out <= 0) return;
    for (int o = 0; o < out; ++o) {
        // Window pixel o covers [o * src, (o + 1) * src) in units of 1 / out.
        long a = long(o) * src, b = a + src;
        Tap t;
        if (src <= out) {
            // Growing: o spans at most one boundary; weights by the overlap.
            t.a = int(a / out);
            long edge = long(t.a + 1) * out;
            // The weight is the share of the span past the boundary, rounded. With 2 pixels grown
            // to 3, window pixel 1 covers 2 to 4 with the edge at 3, so w is (256 + 1) / 2 = 128,
            // half of each neighbour.
            if (b > edge && t.a + 1 < src) t.w = int(((b - edge) * 256 + src / 2) / src);
        } else {
            // Shrinking: the two pixels nearest the middle of the span.
            long mid = (a + b) / 2 - out / 2;
            // With 4 pixels shrunk to 2, window pixel 0 has mid = 2 - 1 = 1, so a is 0 and w is
            // 128, the mean of pixels 0 and 1.
            t.a = int(std::max(0L, mid) / out);
            long frac = std::max(0L, mid) - long(t.a) * out;
            if (t.a + 1 < src) t.w = int((frac * 256 + out / 2) / out);
        }
        // The last pixel has no right neighbour. Its zero weight keeps readers of a + 1 inside the
        // row.
        if (t.a >= src - 1) {
            t.a = src - 1;
            t.w = 0;
        }
        taps[std::size_t(o)] = t;
    }
    // Which window pixels each screen pixel reaches; a pixel that reaches
    // none gets an empty range placed between its neighbours'.
    std::vector<int> lo(std::size_t(src), out), hi(std::size_t(src), -1);
    for (int o = 0; o < out; ++o) {
        const Tap& t = taps[std::size_t(o)];
        lo[std::size_t(t.a)] = std::min(lo[std::size_t(t.a)], o);
        hi[std::size_t(t.a)] = std::max(hi[std::size_t(t.a)], o);
        if (t.w > 0) {
            lo[std::size_t(t.a + 1)] = std::min(lo[std::size_t(t.a + 1)], o);
            hi[std::size_t(t.a + 1)] = std::max(hi[std::size_t(t.a + 1)], o);
        }
    }
    // An unreached pixel takes first from its right neighbour and last from its left one.
    // Shrinking 6 to 2 reads only pixels 1 and 4, so pixel 2 gets first 1 and last 0. A rectangle
    // may then start or end on such a pixel and still map correctly.
    int next = out;
    for (int s = src - 1; s >= 0; --s) {
        if (hi[std::size_t(s)] >= 0) next = lo[std::size_t(s)];
        first[std::size_t(s)] = hi[std::size_t(s)] >= 0 ? lo[std::size_t(s)] : next;
    }
    int prev = -1;
    for (int s = 0; s < src; ++s) {
        if (hi[std::size_t(s)] >= 0) prev = hi[std::size_t(s)];
        last[std::size_t(s)] = hi[std::size_t(s)] >= 0 ? hi[std::size_t(s)] : prev;
    }
    sharp = std::all_of(taps.begin(), taps.end(), [](const Tap& t) { return t.w == 0; });
}

// Must run before convert, which relies on these sizes and tables. The tables are rebuilt only
// when a size changes, so calling it every frame is cheap.
void Scaler::layout(int sw, int sh, int ow, int oh) {
    if (sw == sw_ && sh == sh_ && ow == ow_ && oh == oh_) return;
    sw_ = sw;
    sh_ = sh;
    ow_ = ow;
    oh_ = oh;
    shown_ = fit(ow, oh);
    cols_.build(sw, shown_.w);
    rows_.build(sh, shown_.h);
    below_.assign(std::size_t(std::max(shown_.w, 0)), 0);
}

// Converts columns ox0 to ox1, both included, of one screen row. Here out points at the picture's
// column 0, not at ox0.
void Scaler::line(const uint8_t* src, const uint32_t lut[256], int ox0, int ox1, uint32_t* out) const {
    const Tap* t = cols_.taps.data();
    if (cols_.sharp) {
        // Four at a time, written out: the default build does not unroll.
        int ox = ox0;
        for (; ox + 3 <= ox1; ox += 4) {
            uint32_t a = lut[src[t[ox].a]], b = lut[src[t[ox + 1].a]];
            uint32_t c = lut[src[t[ox + 2].a]], d = lut[src[t[ox + 3].a]];
            out[ox] = a, out[ox + 1] = b, out[ox + 2] = c, out[ox + 3] = d;
        }
        for (; ox <= ox1; ++ox) out[ox] = lut[src[t[ox].a]];
        return;
    }
    for (int ox = ox0; ox <= ox1; ++ox) {
        const Tap& c = t[ox];
        uint32_t p = lut[src[c.a]];
        out[ox] = c.w ? blend(p, lut[src[c.a + 1]], c.w) : p;
    }
}

// Redraws only the window pixels that the screen rectangle r0 reaches, and returns them as
// position and size in the window, empty if there are none. At 320 to 640, columns 10 to 11 become
// 20 to 23, a width of 4.
Rect Scaler::convert(const uint8_t* indices, const uint32_t lut[256], const video::Rect& r0,
                     uint8_t* dst, int pitch) {
    video::Rect r{std::max(r0.x0, 0), std::max(r0.y0, 0), std::min(r0.x1, sw_ - 1),
                  std::min(r0.y1, sh_ - 1)};
    if (r.empty() || shown_.w <= 0 || shown_.h <= 0) return {};
    int ox0 = cols_.first[std::size_t(r.x0)], ox1 = cols_.last[std::size_t(r.x1)];
    int oy0 = rows_.first[std::size_t(r.y0)], oy1 = rows_.last[std::size_t(r.y1)];
    if (ox0 > ox1 || oy0 > oy1) return {};
    Tap prev{-1, 0};
    uint32_t* prev_out = nullptr;
    for (int oy = oy0; oy <= oy1; ++oy) {
        const Tap& t = rows_.taps[std::size_t(oy)];
        auto* out = reinterpret_cast<uint32_t*>(dst + std::size_t(shown_.y + oy) * std::size_t(pitch)) +
                    shown_.x;
        // Blended rows with equal taps are copied too. Only ox0 to ox1 is valid in the previous
        // row, as the rest was not drawn in this call.
        if (prev_out && t == prev) {
            // Whole scales: the row again.
            std::memcpy(out + ox0, prev_out + ox0, std::size_t(ox1 - ox0 + 1) * 4);
        } else {
            line(indices + std::size_t(t.a) * std::size_t(sw_), lut, ox0, ox1, out);
            // Columns are blended first, then the two finished rows, so below_ needs room for just
            // one row.
            if (t.w) {
                line(indices + std::size_t(t.a + 1) * std::size_t(sw_), lut, ox0, ox1, below_.data());
                for (int ox = ox0; ox <= ox1; ++ox) out[ox] = blend(out[ox], below_[std::size_t(ox)], t.w);
            }
        }
        prev = t;
        prev_out = out;
    }
    return Rect{shown_.x + ox0, shown_.y + oy0, ox1 - ox0 + 1, oy1 - oy0 + 1};
}

namespace {

// Corners are inclusive. A rectangle wholly outside comes back empty, so callers test for that
// before using it.
video::Rect clip(video::Rect r, int w, int h) {
    r.x0 = std::max(r.x0, 0);
    r.y0 = std::max(r.y0, 0);
    r.x1 = std::min(r.x1, w - 1);
    r.y1 = std::min(r.y1, h - 1);
    return r;
}

void copy_rect(std::vector<uint8_t>& to, const std::vector<uint8_t>& from, int w, const video::Rect& r) {
    for (int y = r.y0; y <= r.y1; ++y) {
        std::size_t at = std::size_t(y) * std::size_t(w) + std::size_t(r.x0);
        std::memcpy(to.data() + at, from.data() + at, std::size_t(r.x1 - r.x0 + 1));
    }
}

}  // namespace

// Keeps view_ as the frame with the cursor drawn in, and appends to dirty each area that must be
// scaled again. drawn_ remembers where the cursor was put, so the next call can restore those
// pixels from the frame.
void Composer::apply(const video::Frame& f, const std::vector<video::Rect>& changed, bool full,
                     std::vector<video::Rect>& dirty) {
    int w = f.width, h = f.height;
    std::size_t n = std::size_t(std::max(w, 0)) * std::size_t(std::max(h, 0));
    if (full || view_.size() != n || f.pixels.size() != n) {
        view_ = f.pixels;
        view_.resize(n);
        drawn_.clear();
        dirty.push_back(video::Rect{0, 0, w - 1, h - 1});
    } else {
        for (const video::Rect& r0 : changed) {
            video::Rect r = clip(r0, w, h);
            if (r.empty()) continue;
            copy_rect(view_, f.pixels, w, r);
            dirty.push_back(r);
        }
        // The old cursor is erased before the new one is drawn. Otherwise a cursor moved by a few
        // pixels would be partly wiped, or masked over its own image.
        for (const video::Rect& r : drawn_) {
            copy_rect(view_, f.pixels, w, r);
            dirty.push_back(r);
        }
        drawn_.clear();
    }
    if (n == 0) return;
    if (f.graphics && f.mouse_shown) {
        // Screen mask AND, cursor mask XOR, as the driver's cursor is drawn.
        int x0 = f.mouse_x - f.hotx, y0 = f.mouse_y - f.hoty;
        video::Rect r = clip(video::Rect{x0, y0, x0 + 15, y0 + 15}, w, h);
        if (!r.empty()) {
            for (int y = r.y0; y <= r.y1; ++y)
                for (int x = r.x0; x <= r.x1; ++x) {
                    // The bit counts from the unclipped corner, so a cursor cut by the left edge
                    // keeps its shape: with x0 at -3, column 0 uses bit 0x1000.
                    uint16_t bit = uint16_t(0x8000 >> (x - x0));
                    uint8_t& p = view_[std::size_t(y) * std::size_t(w) + std::size_t(x)];
                    // A set screen bit keeps the pixel and a clear one blacks it to 0; a set
                    // cursor bit then inverts the low four bits. Colour 5 with both bits set
                    // becomes 10.
                    p = uint8_t((p & ((f.screen_mask[y - y0] & bit) ? 0x0F : 0)) ^
                                ((f.cursor_mask[y - y0] & bit) ? 0x0F : 0));
                }
            drawn_.push_back(r);
            dirty.push_back(r);
        }
    }
}

}  // namespace pc::hosts

// What changed on the page shown since it was last handed on, as a map of
// tiles: a write marks its tile with one store, whatever the pattern, so a
// pixel costs the same as a fill's row. Whoever reads the record (the publish,
// the display thread's take) turns the marked tiles into rectangles then.
// Fixed size, so that a publish from the timer's signal handler allocates
// nothing.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/machine.h"

namespace pc::video {

class Changes {
public:
    static constexpr int cap = 64;   // tiles across and down at most

    // A page of w x h, nothing marked; tiles of 16 pixels, larger only
    // where the page would need more than `cap` of them.
    void resize(int w, int h);
    // (x, y) inside the page.
    void mark(int x, int y) { tiles_[(unsigned(y) >> shift_) * cap + (unsigned(x) >> shift_)] = 1; }
    // Any corners, clipped to the page.
    void mark(int x0, int y0, int x1, int y1);
    void mark_all() { mark(0, 0, w_ - 1, h_ - 1); }
    void clear();
    bool empty() const;
    // Adds what `o` marked (a record of the same shape; else all).
    void join(const Changes& o);

    // Each horizontal run of marked tiles as a rectangle of pixels, clipped
    // to the page, row of tiles by row of tiles.
    template <class Fn>
    void runs(Fn&& fn) const {
        int size = 1 << shift_;
        for (int ty = 0; ty < th_; ++ty) {
            const uint8_t* row = &tiles_[std::size_t(ty) * cap];
            if (!any_in(row)) continue;
            for (int tx = 0; tx < tw_;) {
                if (!row[tx]) {
                    ++tx;
                    continue;
                }
                int t0 = tx;
                while (tx < tw_ && row[tx]) ++tx;
                int x1 = tx * size - 1, y1 = ty * size + size - 1;
                fn(Rect{t0 * size, ty * size, x1 < w_ ? x1 : w_ - 1, y1 < h_ ? y1 : h_ - 1});
            }
        }
    }
    // The runs appended to `out`, those over the same columns in rows of
    // tiles one under the other made one.
    void rects(std::vector<Rect>& out) const;

    int width() const { return w_; }
    int height() const { return h_; }
    // The map itself, `cap` tiles a row, and the tiles' size as a shift:
    // for a writer that marks inline (putpixel's inline path).
    uint8_t* map() { return tiles_.data(); }
    int shift() const { return shift_; }

private:
    bool any_in(const uint8_t* row) const;
    int shift_ = 4, w_ = 0, h_ = 0, tw_ = 0, th_ = 0;
    alignas(8) std::array<uint8_t, cap * cap> tiles_{};
};

}  // namespace pc::video

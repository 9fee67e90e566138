#include "video_changes.h"

#include <algorithm>
#include <cstring>

namespace pc::video {

void Changes::resize(int w, int h) {
    w_ = std::max(w, 0);
    h_ = std::max(h, 0);
    shift_ = 4;
    while (((w_ + (1 << shift_) - 1) >> shift_) > cap || ((h_ + (1 << shift_) - 1) >> shift_) > cap) ++shift_;
    tw_ = (w_ + (1 << shift_) - 1) >> shift_;
    th_ = (h_ + (1 << shift_) - 1) >> shift_;
    clear();
}

void Changes::mark(int x0, int y0, int x1, int y1) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    x0 = std::max(x0, 0), y0 = std::max(y0, 0);
    x1 = std::min(x1, w_ - 1), y1 = std::min(y1, h_ - 1);
    if (x0 > x1 || y0 > y1) return;
    int a = x0 >> shift_, n = (x1 >> shift_) - a + 1;
    for (int ty = y0 >> shift_; ty <= y1 >> shift_; ++ty) std::memset(&tiles_[std::size_t(ty) * cap + a], 1, std::size_t(n));
}

void Changes::clear() { std::memset(tiles_.data(), 0, std::size_t(th_) * cap); }

bool Changes::any_in(const uint8_t* row) const {
    for (int tx = 0; tx < tw_; tx += 8) {
        uint64_t word;
        std::memcpy(&word, row + tx, 8);   // the rows are `cap` wide: 8 past tw_ is still the row
        if (tx + 8 > tw_) word &= ~uint64_t(0) >> (8 * (tx + 8 - tw_));
        if (word) return true;
    }
    return false;
}

bool Changes::empty() const {
    for (int ty = 0; ty < th_; ++ty)
        if (any_in(&tiles_[std::size_t(ty) * cap])) return false;
    return true;
}

void Changes::join(const Changes& o) {
    if (o.w_ != w_ || o.h_ != h_) {
        mark_all();
        return;
    }
    for (std::size_t i = 0, n = std::size_t(th_) * cap; i < n; ++i) tiles_[i] |= o.tiles_[i];
}

void Changes::rects(std::vector<Rect>& out) const {
    // Indices in `out` of the rectangles that end on the row of tiles above,
    // and of those that end on this one.
    std::array<std::size_t, cap> above{}, here{};
    std::size_t n_above = 0, n_here = 0;
    int last_y0 = -1;
    runs([&](const Rect& r) {
        if (r.y0 != last_y0) {
            // A new row of tiles: only those ending just above may grow.
            bool adjacent = n_here && out[here[0]].y1 + 1 == r.y0;
            above = here;
            n_above = adjacent ? n_here : 0;
            n_here = 0;
            last_y0 = r.y0;
        }
        for (std::size_t i = 0; i < n_above; ++i) {
            Rect& e = out[above[i]];
            if (e.x0 == r.x0 && e.x1 == r.x1) {
                e.y1 = r.y1;
                here[n_here++] = above[i];
                return;
            }
        }
        here[n_here++] = out.size();
        out.push_back(r);
    });
}

}  // namespace pc::video

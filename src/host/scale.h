// The picture in the window, scaled on the CPU: each window pixel a blend of
// at most two screen pixels in each direction (from tables made once per
// window size), so whole scales replicate pixels and 350 or 400 rows shown
// at 4:3 come out every row the same height with sharp edges. Only the
// rectangles that changed are converted.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/machine.h"
#include "view.h"

namespace pc::hosts {

struct Tap {
    int a = 0;   // the screen pixel
    int w = 0;   // 0..256: weight of pixel a + 1, the rest is a's
    bool operator==(const Tap&) const = default;
};

// One direction: screen pixels 0..src-1 onto window pixels 0..out-1.
struct Axis {
    std::vector<Tap> taps;          // per window pixel
    std::vector<int> first, last;   // per screen pixel: the window pixels it reaches
    bool sharp = false;             // every tap takes one pixel: no blends (whole scales)
    void build(int src, int out);
};

class Scaler {
public:
    // The screen is sw x sh; the window ow x oh. The picture is centred 4:3.
    void layout(int sw, int sh, int ow, int oh);
    Rect shown() const { return shown_; }
    int screen_w() const { return sw_; }
    int screen_h() const { return sh_; }
    // Converts screen rectangle `r` of `indices` (sw x sh palette indices)
    // through `lut` (index -> 32-bit pixel) into `dst`, a window-sized buffer
    // of `pitch` bytes a row. Returns the window rectangle written (w 0: none).
    Rect convert(const uint8_t* indices, const uint32_t lut[256], const video::Rect& r, uint8_t* dst,
                 int pitch);

private:
    void line(const uint8_t* src, const uint32_t lut[256], int ox0, int ox1, uint32_t* out) const;
    int sw_ = 0, sh_ = 0, ow_ = 0, oh_ = 0;
    Rect shown_;
    Axis cols_, rows_;
    std::vector<uint32_t> below_;
};

// Two 8-bit-a-channel pixels mixed, w/256 of q.
inline uint32_t blend(uint32_t p, uint32_t q, int w) {
    uint32_t v = uint32_t(256 - w), u = uint32_t(w);
    uint32_t rb = (((p & 0xFF00FFu) * v + (q & 0xFF00FFu) * u) >> 8) & 0xFF00FFu;
    uint32_t ga = (((p >> 8) & 0xFF00FFu) * v + ((q >> 8) & 0xFF00FFu) * u) & 0xFF00FF00u;
    return rb | ga;
}

// The screen as the window shows it: the published frame with the mouse
// cursor (graphics) or the text cursor drawn over it. Keeps where it drew
// them, so the next update restores those pixels.
class Composer {
public:
    // Brings `view` up to date with `f`; `changed`/`full` as video::take gave
    // them. `dirty` gets every screen rectangle whose shown pixels changed.
    void apply(const video::Frame& f, const std::vector<video::Rect>& changed, bool full,
               std::vector<video::Rect>& dirty);
    const std::vector<uint8_t>& view() const { return view_; }

private:
    std::vector<uint8_t> view_;
    std::vector<video::Rect> drawn_;   // cursor rectangles drawn into view_
};

}  // namespace pc::hosts

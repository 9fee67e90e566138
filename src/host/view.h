// Where the PC's screen sits in a window: a 4:3 picture, centred, and the
// mapping between window points and screen pixels both ways.
#pragma once

#include <algorithm>

namespace pc::hosts {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Rect&) const = default;
};

// A PC monitor shows every 16-colour mode in the same 4:3 shape.
constexpr int shape_w = 4, shape_h = 3;

// The largest 4:3 rectangle inside an output of ow x oh, centred.
inline Rect fit(int ow, int oh) {
    if (ow <= 0 || oh <= 0) return {};
    Rect r;
    if (ow * shape_h <= oh * shape_w) {
        r.w = ow;
        r.h = std::max(1, (ow * shape_h + shape_w / 2) / shape_w);
    } else {
        r.h = oh;
        r.w = std::max(1, (oh * shape_w + shape_h / 2) / shape_h);
    }
    r.x = (ow - r.w) / 2;
    r.y = (oh - r.h) / 2;
    return r;
}

inline int floor_div(long a, long b) { return int(a >= 0 ? a / b : -((-a + b - 1) / b)); }

// The screen pixel under the middle of a window pixel; outside the screen
// when the point is in the border around the picture (the driver clamps it).
inline void to_screen(Rect shown, int sw, int sh, int wx, int wy, int& sx, int& sy) {
    sx = shown.w > 0 ? floor_div((2L * (wx - shown.x) + 1) * sw, 2L * shown.w) : 0;
    sy = shown.h > 0 ? floor_div((2L * (wy - shown.y) + 1) * sh, 2L * shown.h) : 0;
}

// The window point at the middle of a screen pixel.
inline void to_window(Rect shown, int sw, int sh, int sx, int sy, int& wx, int& wy) {
    wx = sw > 0 ? shown.x + int((long(2 * sx + 1) * shown.w) / (2L * sw)) : shown.x;
    wy = sh > 0 ? shown.y + int((long(2 * sy + 1) * shown.h) / (2L * sh)) : shown.y;
}

}  // namespace pc::hosts

// How many pixels a drawing sets: the benchmarks' baselines write as many.
#pragma once

#include <functional>

#include "pc/graphics.h"
#include "pc/machine.h"

namespace kewobench {

// Pixels `draw` sets on a black screen.
inline long painted(const std::function<void()>& draw) {
    cleardevice();
    draw();
    pc::Screen s = pc::screen();
    long n = 0;
    for (long i = 0; i < long(s.width) * s.height; ++i) n += s.pixels[i] != 0;
    return n;
}

}  // namespace kewobench

// The stroked fonts, generated at build time from Hershey fonts by
// kewo_hershey: for each of the characters 32-127 its left and right edge
// and its strokes as points (x from the left edge, y in the font's units
// growing downwards), a pen_up pair between strokes.
#pragma once

#include <cstdint>

namespace pc::bgi {

constexpr int8_t pen_up = -128;
constexpr int stroke_first = 32, stroke_count = 96;

struct StrokeGlyph {
    int8_t left, right;      // advance = right - left
    uint16_t first, count;   // points[2 * first ...], `count` (x, y) pairs
};

struct StrokeFont {
    const char* source;      // the Hershey font it came from
    int top, baseline;       // the capitals' top and the baseline, in font units
    const StrokeGlyph* glyphs;
    const int8_t* points;
};

// TRIPLEX_FONT, SMALL_FONT, SANS_SERIF_FONT, GOTHIC_FONT in that order.
extern const StrokeFont stroke_fonts[4];

}  // namespace pc::bgi

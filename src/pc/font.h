// The 8x8 font of the graphics layer, generated at build time from a console
// font: 256 glyphs in code page 437 order, 8 rows each, bit 7 the left pixel.
#pragma once

#include <cstdint>

namespace pc {
extern const uint8_t font8x8[256][8];
}

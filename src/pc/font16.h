// The ROM fonts of the text screen and of 350- and 480-line graphics modes,
// generated at build time like font8x8: code page 437 order, bit 7 the left pixel.
#pragma once

#include <cstdint>

namespace pc {
extern const uint8_t font8x16[256][16];
extern const uint8_t font8x14[256][14];
}

// Indexed PNG files of any picture, for a host that holds its own copy of
// the screen (the window's display thread).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc {
// `pixels`, width x height palette indices below `colours` (16: 4 bits a
// pixel, else 8), with `rgb` their 0xRRGGBB; false on failure, leaving no
// file under `path`.
bool save_indexed_png(const std::string& path, const std::vector<uint8_t>& pixels, int width, int height,
                      int colours, const uint32_t* rgb);
}  // namespace pc

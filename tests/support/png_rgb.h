// Reads a PNG back as 0xRRGGBB pixels, for comparing snapshots with windows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kewotest {
// Empty when the file cannot be read.
std::vector<uint32_t> read_png_rgb(const std::string& path, int& w, int& h);
}

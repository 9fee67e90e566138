// The snapshot of the screen as shown: its indices and palette handed to the
// PNG writer of the build (libpng natively, the web build's own).
#include <cstdint>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "png_file.h"
#include "video.h"

namespace pc {

bool save_png(const std::string& path, bool with_cursor) {
    if (path.empty()) return false;
    std::vector<uint8_t> pixels;
    Screen s;
    shown_screen(pixels, s.width, s.height, with_cursor);
    int n = video::colours();
    uint32_t rgb[256];
    for (int i = 0; i < n; ++i) rgb[i] = video::rgb(i);
    return save_indexed_png(path, pixels, s.width, s.height, n, rgb);
}

}  // namespace pc

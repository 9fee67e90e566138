// The 16-colour picture as the CRTC scans the planes, when a program has
// moved it off a page's first byte (smooth scrolling, a wider virtual
// screen): each row read from its counter, a byte of each plane eight
// pixels, from the library's pages where they hold that byte.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "video_state.h"

namespace pc::video {
namespace hw {

namespace {

bool (*view_hook)(PlanarView&) = nullptr;

uint32_t plane_address(int addressing, uint32_t counter) {
    counter &= 0xFFFF;
    switch (addressing) {
    case 1: return ((counter << 1) | ((counter >> 13) & 1)) & 0xFFFF;
    case 2: return ((counter << 1) | ((counter >> 15) & 1)) & 0xFFFF;
    case 3: return ((counter << 2) | ((counter >> 14) & 3)) & 0xFFFF;
    default: return counter;
    }
}

// The visual page as it is: the scan starts on its first byte and reads
// it row after row, unmoved, unsplit.
bool plain(const Video& v, const PlanarView& s) {
    const uint32_t first = plane_address(s.addressing, s.start);
    return s.addressing == 0 && s.pan == 0 && s.row_lines == 1 && s.row_step == uint32_t(v.w / 8) &&
           first == uint32_t(v.visual) * s.page_bytes &&
           s.line_compare >= v.h * s.line_step - 1;
}

// The pixels of plane byte a on: the library's page where one holds it,
// with how many bytes from a lie along its row (run), or the planes' 8.
const uint8_t* pixels_at(const Video& v, const PlanarView& s, uint32_t a, uint32_t& run, uint8_t (&spare)[8]) {
    const uint32_t row_bytes = uint32_t(v.w / 8);
    const uint32_t n = a / s.page_bytes, in = a % s.page_bytes;
    const uint32_t y = in / row_bytes, x = in % row_bytes;
    run = 1;
    if (n < uint32_t(v.npages) && y < uint32_t(v.h) && !v.pages[n].empty()) {
        if (s.addressing == 0) run = row_bytes - x;
        return v.pages[n].data() + std::size_t(y) * std::size_t(v.w) + x * 8;
    }
    for (int i = 0; i < 8; ++i) {
        int c = 0;
        for (int p = 0; p < 4; ++p)
            if (s.planes[p]) c |= ((s.planes[p][a] >> (7 - i)) & 1) << p;
        spare[i] = uint8_t(c);
    }
    return spare;
}

}  // namespace

const uint8_t* planar_picture(Video& v) {
    PlanarView s;
    if (!view_hook || v.kind != Kind::graphics || v.chunky || v.paint || v.w % 8 || !view_hook(s) ||
        !s.page_bytes || plain(v, s))
        return nullptr;
    const int w = v.w, h = v.h;
    const int row_lines = std::max(s.row_lines, 1), line_step = std::max(s.line_step, 1);
    if (v.composed.size() != std::size_t(w) * std::size_t(h)) return nullptr;   // made by set_mode
    uint8_t spare[8];
    for (int y = 0; y < h; ++y) {
        uint8_t* o = v.composed.data() + std::size_t(y) * std::size_t(w);
        const int line = y * line_step;
        uint32_t counter;
        int pan = s.pan;
        if (line > s.line_compare) {
            counter = uint32_t((line - s.line_compare - 1) / line_step / row_lines) * s.row_step;
            if (s.split_unpanned) pan = 0;
        } else {
            counter = s.start + uint32_t((y + s.first_line) / row_lines) * s.row_step;
        }
        // Byte k's 8 pixels land at x = 8k - pan; a page row's bytes in one copy.
        int x = -pan;
        for (uint32_t k = 0; x < w;) {
            uint32_t run = 1;
            const uint8_t* px = pixels_at(v, s, plane_address(s.addressing, counter + k), run, spare);
            const int from = std::max(0, -x), to = int(std::min<int64_t>(int64_t(run) * 8, w - x));
            std::memcpy(o + x + from, px + from, std::size_t(to - from));
            x += int(run) * 8;
            k += run;
        }
    }
    return v.composed.data();
}

}  // namespace hw

void set_planar_view_hook(bool (*fn)(PlanarView&)) { hw::view_hook = fn; }

}  // namespace pc::video

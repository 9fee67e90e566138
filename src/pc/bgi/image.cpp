// Images: imagesize, getimage and putimage. A saved image is two 16-bit
// words, its width and height less one, then for each row the four colour
// planes (bit 0 of the index first), each ceil(width / 8) bytes with bit 7
// the leftmost pixel: the size the EGA/VGA driver always gave.
#include <algorithm>
#include <cstring>

#include "bgi.h"
#include "devices.h"

namespace pc::bgi {
namespace {

constexpr i64 too_large = 0xFFFF;  // the 16-bit limit: sizes from here on are refused

i64 plane_bytes(i64 w) { return (w + 7) / 8; }
i64 bytes_for(i64 w, i64 h) { return 4 + 4 * plane_bytes(w) * h; }

uint16_t word(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void set_word(uint8_t* p, i64 v) {
    p[0] = uint8_t(v & 0xFF);
    p[1] = uint8_t((v >> 8) & 0xFF);
}

}  // namespace
}  // namespace pc::bgi

using namespace pc;
using namespace pc::bgi;

extern "C" {

unsigned imagesize(int left, int top, int right, int bottom) {
    Call in;
    i64 w = (i64(right) > left ? i64(right) - left : i64(left) - right) + 1;
    i64 h = (i64(bottom) > top ? i64(bottom) - top : i64(top) - bottom) + 1;
    i64 n = bytes_for(w, h);
    if (n >= too_large) {
        fail(grError);
        return 0xFFFF;
    }
    return unsigned(n);
}

void getimage(int left, int top, int right, int bottom, void* bitmap) {
    Call in;
    note("getimage", {left, top, right, bottom});
    if (!drawing() || !bitmap) return;
    i64 l = ax(std::min(left, right)), r = ax(std::max(left, right));
    i64 t = ay(std::min(top, bottom)), b = ay(std::max(top, bottom));
    i64 w = r - l + 1, h = b - t + 1;
    if (bytes_for(w, h) >= too_large) return fail(grError);
    const State& s = st();
    uint8_t* out = static_cast<uint8_t*>(bitmap);
    set_word(out, w - 1);
    set_word(out + 2, h - 1);
    const i64 pb = plane_bytes(w);
    uint8_t* row = out + 4;
    std::memset(row, 0, std::size_t(4 * pb * h));
    const uint8_t* px = fb();
    for (i64 y = t; y <= b; ++y, row += 4 * pb) {
        if (y < 0 || y >= s.h) continue;  // off the screen reads as 0
        for (i64 x = std::max<i64>(l, 0); x <= std::min<i64>(r, s.w - 1); ++x) {
            uint8_t c = px[std::size_t(y) * s.w + std::size_t(x)];
            i64 i = x - l;
            uint8_t bit = uint8_t(0x80 >> (i & 7));
            for (int p = 0; p < 4; ++p)
                if (c & (1 << p)) row[p * pb + i / 8] |= bit;
        }
    }
}

void putimage(int left, int top, const void* bitmap, int op) {
    Call in;
    note("putimage", {left, top, op});
    if (!drawing() || !bitmap) return;
    if (op < COPY_PUT || op > NOT_PUT) return fail(grError);
    const uint8_t* in_bytes = static_cast<const uint8_t*>(bitmap);
    i64 w = i64(word(in_bytes)) + 1, h = i64(word(in_bytes + 2)) + 1;
    // Nothing imagesize could have sized: draw nothing rather than read past it.
    if (bytes_for(w, h) >= too_large) return fail(grError);
    const State& s = st();
    Clip c = clip();
    i64 x0 = ax(left), y0 = ay(top);
    i64 ylo = std::max(y0, c.y0), yhi = std::min(y0 + h - 1, c.y1);
    i64 xlo = std::max(x0, c.x0), xhi = std::min(x0 + w - 1, c.x1);
    const i64 pb = plane_bytes(w);
    uint8_t* px = fb();
    for (i64 y = ylo; y <= yhi; ++y) {
        const uint8_t* row = in_bytes + 4 + (y - y0) * 4 * pb;
        uint8_t* dst = px + std::size_t(y) * s.w;
        for (i64 x = xlo; x <= xhi; ++x) {
            i64 i = x - x0;
            uint8_t bit = uint8_t(0x80 >> (i & 7)), src = 0;
            for (int p = 0; p < 4; ++p)
                if (row[p * pb + i / 8] & bit) src |= uint8_t(1 << p);
            uint8_t& d = dst[x];
            switch (op) {
            case COPY_PUT: d = src; break;
            case XOR_PUT: d ^= src; break;
            case OR_PUT: d |= src; break;
            case AND_PUT: d &= src; break;
            default: d = uint8_t(~src & 0x0F); break;
            }
        }
    }
    if (ylo <= yhi && xlo <= xhi) drew(xlo, ylo, xhi, yhi);
    else drew(0, 0, -1, -1);
}

}  // extern "C"

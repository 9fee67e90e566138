// Images: imagesize, getimage and putimage. A saved image is two 16-bit
// words, its width and height less one, then for each row the four colour
// planes (bit 0 of the index first), each ceil(width / 8) bytes with bit 7
// the leftmost pixel: the size the EGA/VGA driver always gave.
#include <algorithm>
#include <cstring>
#include <vector>

#include "bgi.h"
#include "devices.h"

namespace pc::bgi {
namespace {

constexpr i64 too_large = 0xFFFF;  // the 16-bit limit: sizes from here on are refused

i64 plane_bytes(i64 w) { return (w + 7) / 8; }
i64 bytes_for(i64 w, i64 h) {
    // A side its 16-bit word cannot hold never fits, and would overflow below.
    if (w > too_large + 1 || h > too_large + 1) return too_large;
    return 4 + 4 * plane_bytes(w) * h;
}

uint16_t word(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void set_word(uint8_t* p, i64 v) {
    p[0] = uint8_t(v & 0xFF);
    p[1] = uint8_t((v >> 8) & 0xFF);
}

// Eight pixels a plane byte at a time: spread(b) has byte j (pixel j, bit
// 7 - j of b) 0 or 1; gather(v, p) is the plane-p byte of eight pixels
// held one a byte in v.
struct Spread {
    uint64_t t[256];
    constexpr Spread() : t{} {
        for (int b = 0; b < 256; ++b)
            for (int j = 0; j < 8; ++j)
                if (b & (0x80 >> j)) t[b] |= uint64_t(1) << (8 * j);
    }
};
constexpr Spread spread_table;

uint64_t spread(uint8_t b) { return spread_table.t[b]; }
uint8_t gather(uint64_t v, int p) {
    return uint8_t((((v >> p) & 0x0101010101010101ull) * 0x8040201008040201ull) >> 56);
}

uint64_t load8(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

template <int op>
uint8_t put_one(uint8_t d, uint8_t s) {
    if constexpr (op == COPY_PUT) return s;
    else if constexpr (op == XOR_PUT) return d ^ s;
    else if constexpr (op == OR_PUT) return d | s;
    else if constexpr (op == AND_PUT) return d & s;
    else return uint8_t(~s & 0x0F);
}

// Eight pixels a step as one 64-bit word, so the row is as fast whether or
// not the optimiser vectorises loops (the default build does not).
template <int op>
void put_row(uint8_t* dst, const uint8_t* src, i64 n) {
    if constexpr (op == COPY_PUT) {
        std::memcpy(dst, src, std::size_t(n));
        return;
    }
    i64 i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t d = load8(dst + i), s = load8(src + i), v;
        if constexpr (op == XOR_PUT) v = d ^ s;
        else if constexpr (op == OR_PUT) v = d | s;
        else if constexpr (op == AND_PUT) v = d & s;
        else v = ~s & 0x0F0F0F0F0F0F0F0Full;
        std::memcpy(dst + i, &v, 8);
    }
    for (; i < n; ++i) dst[i] = put_one<op>(dst[i], src[i]);
}

}  // namespace
}  // namespace pc::bgi

using namespace pc;
using namespace pc::bgi;

extern "C" {

KEWO_WEAK unsigned imagesize(int left, int top, int right, int bottom) {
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

KEWO_WEAK void getimage(int left, int top, int right, int bottom, void* bitmap) {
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
    const i64 xa = std::max<i64>(l, 0), xb = std::min<i64>(r, s.w - 1);
    for (i64 y = t; y <= b; ++y, row += 4 * pb) {
        if (y < 0 || y >= s.h || xa > xb) continue;  // off the screen reads as 0
        const uint8_t* src = px + std::size_t(y) * s.w;
        for (i64 g = (xa - l) / 8; g <= (xb - l) / 8; ++g) {
            // Eight pixels, those off the screen as 0.
            i64 g0 = l + 8 * g;
            uint8_t eight[8] = {};
            if (g0 >= xa && g0 + 7 <= xb) std::memcpy(eight, src + g0, 8);
            else
                for (int j = 0; j < 8; ++j)
                    if (g0 + j >= xa && g0 + j <= xb) eight[j] = src[g0 + j];
            uint64_t v = load8(eight) & 0x0F0F0F0F0F0F0F0Full;
            for (int p = 0; p < 4; ++p) row[p * pb + g] = gather(v, p);
        }
    }
}

KEWO_WEAK void putimage(int left, int top, const void* bitmap, int op) {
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
    std::vector<uint8_t>& line = st().image_row;
    if (xlo <= xhi && line.size() < std::size_t(8 * ((xhi - x0) / 8 - (xlo - x0) / 8 + 1))) line.resize(std::size_t(8 * ((xhi - x0) / 8 - (xlo - x0) / 8 + 1)));
    for (i64 y = ylo; y <= yhi && xlo <= xhi; ++y) {
        const uint8_t* row = in_bytes + 4 + (y - y0) * 4 * pb;
        // The row's pixels from the byte holding column xlo on, one a byte.
        const i64 g0 = (xlo - x0) / 8, g1 = (xhi - x0) / 8;
        for (i64 g = g0; g <= g1; ++g) {
            uint64_t v = spread(row[g]) | spread(row[pb + g]) << 1 | spread(row[2 * pb + g]) << 2 |
                         spread(row[3 * pb + g]) << 3;
            std::memcpy(line.data() + 8 * (g - g0), &v, 8);
        }
        uint8_t* dst = px + std::size_t(y) * s.w + std::size_t(xlo);
        const uint8_t* src = line.data() + (xlo - x0 - 8 * g0);
        const i64 n = xhi - xlo + 1;
        switch (op) {
        case COPY_PUT: put_row<COPY_PUT>(dst, src, n); break;
        case XOR_PUT: put_row<XOR_PUT>(dst, src, n); break;
        case OR_PUT: put_row<OR_PUT>(dst, src, n); break;
        case AND_PUT: put_row<AND_PUT>(dst, src, n); break;
        default: put_row<NOT_PUT>(dst, src, n); break;
        }
    }
    if (ylo <= yhi && xlo <= xhi) drew(xlo, ylo, xhi, yhi);
    else drew(0, 0, -1, -1);
}

}  // extern "C"

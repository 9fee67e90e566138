// The palette: the 16 registers, the DAC's 256 entries, and their defaults
// on the EGA and in mode 13h.
#include "video_state.h"

namespace pc::video {
using namespace hw;
namespace {

// The EGA's 64 colours: bits 0-2 primary blue, green, red at 2/3, bits 3-5
// secondary at 1/3, as 6-bit DAC values.
void ega_colour(int c, uint8_t& r, uint8_t& g, uint8_t& b) {
    r = uint8_t(((c >> 2) & 1) * 42 + ((c >> 5) & 1) * 21);
    g = uint8_t(((c >> 1) & 1) * 42 + ((c >> 4) & 1) * 21);
    b = uint8_t((c & 1) * 42 + ((c >> 3) & 1) * 21);
}

constexpr uint8_t default_registers[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

// The VGA's 256-colour DAC at a mode 13h set: the 16 colours, 16 greys,
// then 24 hues (blue, magenta, red, yellow, green, cyan, back to blue) at
// three saturations for each of three intensities, and 8 blacks.
void vga256_colour(int i, uint8_t& r, uint8_t& g, uint8_t& b) {
    static const uint8_t greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    // Per intensity and saturation: the five steps from a hue's floor to its top.
    static const uint8_t steps[3][3][5] = {
        {{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63}},
        {{0, 7, 14, 21, 28}, {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28}},
        {{0, 4, 8, 12, 16}, {8, 10, 12, 14, 16}, {11, 12, 13, 15, 16}},
    };
    if (i < 16) {
        ega_colour(default_registers[i], r, g, b);
        return;
    }
    if (i < 32) {
        r = g = b = greys[i - 16];
        return;
    }
    if (i >= 248) {
        r = g = b = 0;
        return;
    }
    int n = i - 32, intensity = n / 72, saturation = (n % 72) / 24, hue = n % 24;
    const uint8_t* st = steps[intensity][saturation];
    // Which step each of red, green, blue is at around the wheel.
    auto level = [](int h, int start) {
        h = (h - start + 24) % 24;          // 0 at the component's rise
        if (h < 4) return h;                // rising
        if (h < 12) return 4;               // full
        if (h < 16) return 16 - h;          // falling
        return 0;
    };
    r = st[level(hue, 0)];
    g = st[level(hue, 8)];
    b = st[level(hue, 16)];
}

uint32_t six_to_rgb(uint8_t r, uint8_t g, uint8_t b) {
    auto up = [](uint8_t v) { return uint32_t((v & 63) * 255 / 63); };
    return up(r) << 16 | up(g) << 8 | up(b);
}

}  // namespace

uint8_t palette_register(int i) { return vid().regs[i & 15]; }

void set_palette_register(int i, uint8_t value) {
    Video& v = vid();
    if (v.regs[i & 15] == (value & 63)) return;
    v.regs[i & 15] = value & 63;
    v.colours_stale = true;
    v.full = true;
}

void dac(int i, uint8_t& r, uint8_t& g, uint8_t& b) {
    const uint8_t* d = vid().dacs[i & 255];
    r = d[0];
    g = d[1];
    b = d[2];
}

void set_dac(int i, uint8_t r, uint8_t g, uint8_t b) {
    Video& v = vid();
    uint8_t* d = v.dacs[i & 255];
    d[0] = r & 63;
    d[1] = g & 63;
    d[2] = b & 63;
    v.colours_stale = true;
    v.full = true;
}

void default_palette() {
    Video& v = vid();
    // In mode 13h the registers pass the 16 colours straight to the DAC.
    const bool deep = v.chunky || v.paint;
    for (int i = 0; i < 16; ++i) v.regs[i] = deep ? uint8_t(i) : default_registers[i];
    for (int i = 0; i < 256; ++i) {
        if (deep) vga256_colour(i, v.dacs[i][0], v.dacs[i][1], v.dacs[i][2]);
        else if (i < 64) ega_colour(i, v.dacs[i][0], v.dacs[i][1], v.dacs[i][2]);
        else v.dacs[i][0] = v.dacs[i][1] = v.dacs[i][2] = 0;
    }
    v.colours_stale = true;
    v.full = true;
}

int colours() { return vid().chunky || vid().paint ? 256 : 16; }

uint32_t rgb(int i) {
    const Video& v = vid();
    const uint8_t* d = v.chunky || v.paint ? v.dacs[i & 255] : v.dacs[v.regs[i & 15]];
    return six_to_rgb(d[0], d[1], d[2]);
}

}  // namespace pc::video

namespace pc {
void current_rgb(uint32_t out[16]) {
    for (int i = 0; i < 16; ++i) out[i] = video::rgb(i);
}
}  // namespace pc


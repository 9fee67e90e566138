// The VGA below the BIOS: its registers through the ports, the planes
// through the graphics controller's write and read modes, the picture the
// CRTC and attribute controller make of them (unchained pages, panning),
// and the extended BIOS's blocks and banked memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "pc/vga/vga.h"

namespace {

using pc::vga::Layout;
using pc::vga::Vbe;
using pc::vga::VbeRegs;
using pc::vga::Vga;

std::vector<uint8_t> picture(const Vga& v) {
    const auto s = v.shape();
    std::vector<uint8_t> out(size_t(s.width) * size_t(s.height), 0xEE);
    v.render(out.data(), s.width, 0, 0, s.width, s.height);
    return out;
}

void set_start(Vga& v, uint16_t start) {
    v.outw(0x3D4, uint16_t((start & 0xFF00) | 0x0C));
    v.outw(0x3D4, uint16_t((start & 0xFF) << 8 | 0x0D));
}

void write_attr(Vga& v, uint8_t index, uint8_t value) {
    v.in(0x3DA);
    v.out(0x3C0, index);
    v.out(0x3C0, value);
    v.out(0x3C0, 0x20);   // the display reads the palette again
}

// The sequence programs use to leave chain 4: 320x200 in four planes, or
// with the vertical timing of 480 lines, 320x240.
void unchain(Vga& v, bool lines240) {
    pc::vga::set_bios_mode(v, 0x13);
    v.outw(0x3C4, 0x0604);   // chain 4 off
    v.outw(0x3D4, 0x0014);   // doubleword addressing off
    v.outw(0x3D4, 0xE317);   // byte mode
    if (!lines240) return;
    v.out(0x3C2, 0xE3);
    v.outw(0x3D4, 0x2C11);   // unprotect 0-7
    for (uint16_t w : {0x0D06, 0x3E07, 0x4109, 0xEA10, 0xAC11, 0xDF12, 0xE715, 0x0616}) v.outw(0x3D4, w);
}

void put_unchained(Vga& v, uint32_t page_base, int x, int y, uint8_t colour) {
    v.outw(0x3C4, uint16_t((1 << (x & 3)) << 8 | 0x02));
    v.write(page_base + uint32_t(y) * 80 + uint32_t(x) / 4, colour);
}

TEST(VgaPorts, RegistersReadBackWhatWasWritten) {
    Vga v;
    struct Case {
        uint16_t index_port;
        uint8_t index, value;
    };
    const Case cases[] = {
        {0x3C4, 0x02, 0x0A}, {0x3C4, 0x04, 0x06}, {0x3CE, 0x00, 0x05}, {0x3CE, 0x03, 0x18},
        {0x3CE, 0x05, 0x0B}, {0x3CE, 0x08, 0x3C}, {0x3D4, 0x0C, 0x12}, {0x3D4, 0x13, 0x2D},
        {0x3D4, 0x09, 0x41}, {0x3D4, 0x06, 0x0D},
    };
    for (const auto& c : cases) {
        v.outw(c.index_port, uint16_t(c.value << 8 | c.index));
        EXPECT_EQ(v.in(c.index_port), c.index) << std::hex << c.index_port;
        EXPECT_EQ(v.in(uint16_t(c.index_port + 1)), c.value) << std::hex << c.index_port << " " << int(c.index);
    }
    v.out(0x3C2, 0xE7);
    EXPECT_EQ(v.in(0x3CC), 0xE7);
    v.out(0x3C6, 0x0F);
    EXPECT_EQ(v.in(0x3C6), 0x0F);

    // The attribute controller: 3DAh puts the flip-flop at the index, 3C1h reads.
    v.out(0x3C0, 0x05);   // left at data: the read below must reset it
    v.in(0x3DA);
    v.out(0x3C0, 0x13);
    v.out(0x3C0, 0x04);
    EXPECT_EQ(v.in(0x3C0), 0x13);
    EXPECT_EQ(v.in(0x3C1), 0x04);
    v.out(0x3C0, 0x14);   // the flip-flop is back at the index
    v.out(0x3C0, 0x0C);
    EXPECT_EQ(v.attr[0x14], 0x0C);
    EXPECT_EQ(v.attr[0x13], 0x04);

    // With bit 0 of the miscellaneous output clear the CRTC is at 3B4h.
    v.out(0x3C2, 0x62);
    EXPECT_EQ(v.in(0x3D5), 0xFF);
    v.outw(0x3B4, 0x770C);
    EXPECT_EQ(v.in(0x3B5), 0x77);
    EXPECT_FALSE(Vga::owns(0x3C8));   // the DAC stays the video module's
    EXPECT_EQ(v.in(0x3C8), 0xFF);
}

TEST(VgaPorts, ProtectionAndPaletteLock) {
    Vga v;
    pc::vga::set_bios_mode(v, 0x13);   // vertical retrace end 8Eh: 0-7 protected
    v.outw(0x3D4, 0x0D06);
    EXPECT_EQ(v.crtc[0x06], 0xBF);
    v.outw(0x3D4, 0x0007);             // only the line compare's bit 8 gets through
    EXPECT_EQ(v.crtc[0x07], 0x0F);
    v.outw(0x3D4, 0x0E11);
    v.outw(0x3D4, 0x0D06);
    EXPECT_EQ(v.crtc[0x06], 0x0D);

    // Palette writes count only while the display leaves the palette to the CPU.
    v.in(0x3DA);
    v.out(0x3C0, 0x23);
    v.out(0x3C0, 0x3F);
    EXPECT_EQ(v.attr[3], 0x03);
    write_attr(v, 0x03, 0x3F);
    EXPECT_EQ(v.attr[3], 0x3F);
    // And the picture is blank (the overscan colour) while the palette is the CPU's.
    v.planes[1][0] = 0x2A;   // pixel 1 of mode 13h
    v.attr[0x11] = 0x09;
    v.in(0x3DA);
    v.out(0x3C0, 0x11);
    uint8_t px[2];
    v.render(px, 2, 0, 0, 2, 1);
    EXPECT_EQ(px[1], 0x09);
    v.out(0x3C0, 0x09);
    v.out(0x3C0, 0x20);
    v.render(px, 2, 0, 0, 2, 1);
    EXPECT_EQ(px[1], 0x2A);
}

// The graphics controller's write modes against worked results, with the
// latches loaded from offset 0 and the byte written at offset 1.
TEST(VgaPlanes, WriteModesFollowTheDocumentedPipeline) {
    const uint8_t latches[4] = {0x0F, 0x33, 0x55, 0xF0};
    const uint8_t before[4] = {0x11, 0x22, 0x44, 0x88};
    struct Case {
        const char* what;
        uint8_t mode, rotate, set_reset, enable, bit_mask, map_mask, value;
        uint8_t expect[4];
    };
    const Case cases[] = {
        {"mode 0 plain", 0, 0x00, 0x0, 0x0, 0xFF, 0xF, 0xA5, {0xA5, 0xA5, 0xA5, 0xA5}},
        {"mode 0 set/reset, bit mask", 0, 0x00, 0x5, 0xF, 0xF0, 0xF, 0x00, {0xFF, 0x03, 0xF5, 0x00}},
        {"mode 0 rotate 4, set/reset on 0-1", 0, 0x04, 0x1, 0x3, 0xFF, 0xF, 0x12, {0xFF, 0x00, 0x21, 0x21}},
        {"mode 0 AND", 0, 0x08, 0x0, 0x0, 0xFF, 0xF, 0x3C, {0x0C, 0x30, 0x14, 0x30}},
        {"mode 0 OR", 0, 0x10, 0x0, 0x0, 0xFF, 0xF, 0x81, {0x8F, 0xB3, 0xD5, 0xF1}},
        {"mode 0 XOR, bit mask, map mask", 0, 0x18, 0x0, 0x0, 0x3C, 0x5, 0xFF, {0x33, 0x22, 0x69, 0x88}},
        {"mode 1 copies the latches", 1, 0x18, 0x5, 0xF, 0x0F, 0xF, 0x00, {0x0F, 0x33, 0x55, 0xF0}},
        {"mode 2 colour, bit mask", 2, 0x00, 0x0, 0x0, 0xC3, 0xF, 0x06, {0x0C, 0xF3, 0xD7, 0x30}},
        {"mode 2 AND", 2, 0x08, 0x0, 0x0, 0xFF, 0xF, 0x0C, {0x00, 0x00, 0x55, 0xF0}},
        {"mode 3 set/reset through data and mask", 3, 0x00, 0x9, 0x0, 0xF0, 0xF, 0x3C, {0x3F, 0x03, 0x45, 0xF0}},
        {"mode 3 rotated data", 3, 0x02, 0x6, 0x0, 0xFF, 0xF, 0x0F, {0x0C, 0xF3, 0xD7, 0x30}},
    };
    for (const auto& c : cases) {
        Vga v;
        pc::vga::set_bios_mode(v, 0x12);
        for (int p = 0; p < 4; ++p) {
            v.planes[p][0] = latches[p];
            v.planes[p][1] = before[p];
        }
        v.read(0);
        v.outw(0x3CE, uint16_t(c.mode << 8 | 0x05));
        v.outw(0x3CE, uint16_t(c.rotate << 8 | 0x03));
        v.outw(0x3CE, uint16_t(c.set_reset << 8 | 0x00));
        v.outw(0x3CE, uint16_t(c.enable << 8 | 0x01));
        v.outw(0x3CE, uint16_t(c.bit_mask << 8 | 0x08));
        v.outw(0x3C4, uint16_t(c.map_mask << 8 | 0x02));
        v.write(1, c.value);
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(v.planes[p][1], c.expect[p]) << c.what << ", plane " << p;
    }
}

TEST(VgaPlanes, ReadModesAndLatches) {
    Vga v;
    pc::vga::set_bios_mode(v, 0x12);
    const uint8_t bytes[4] = {0x0F, 0x33, 0x55, 0xF0};
    for (int p = 0; p < 4; ++p) v.planes[p][7] = bytes[p];
    // Read mode 0: the plane read map select names.
    for (int p = 0; p < 4; ++p) {
        v.outw(0x3CE, uint16_t(p << 8 | 0x04));
        EXPECT_EQ(v.read(7), bytes[p]);
    }
    for (int p = 0; p < 4; ++p) EXPECT_EQ(v.latch[p], bytes[p]);
    // Read mode 1: the bits whose colour, in the planes cared about, is the compare colour.
    // The pixels of those bytes, bit 7 to 0: 8, C, A, E, 1, 5, 3, 7.
    struct Case {
        uint8_t compare, care, expect;
    };
    const Case cases[] = {
        {0x5, 0xF, 0x04}, {0xE, 0xF, 0x10}, {0x5, 0x5, 0x05}, {0x2, 0x2, 0x33}, {0x9, 0x0, 0xFF}, {0x6, 0xF, 0x00},
    };
    v.outw(0x3CE, 0x0805);
    for (const auto& c : cases) {
        v.outw(0x3CE, uint16_t(c.compare << 8 | 0x02));
        v.outw(0x3CE, uint16_t(c.care << 8 | 0x07));
        EXPECT_EQ(v.read(7), c.expect) << int(c.compare) << "/" << int(c.care);
    }
}

// Where the CPU's bytes land: the memory map the graphics controller
// decodes, and odd/even addressing (text mode) splitting characters and
// attributes between planes 0 and 1.
TEST(VgaPlanes, MemoryMapAndOddEven) {
    Vga v;
    struct Case {
        uint8_t misc;
        uint32_t physical;
        int offset;
    };
    const Case cases[] = {
        {0x00, 0xA0000, 0}, {0x00, 0xBFFFF, 0x1FFFF}, {0x04, 0xAFFFF, 0xFFFF}, {0x04, 0xB0000, -1},
        {0x08, 0xB7FFF, 0x7FFF}, {0x08, 0xB8000, -1}, {0x0C, 0xB8002, 2}, {0x0C, 0xA0000, -1},
    };
    for (const auto& c : cases) {
        v.outw(0x3CE, uint16_t(c.misc << 8 | 0x06));
        EXPECT_EQ(v.window(c.physical), c.offset) << int(c.misc) << " " << std::hex << c.physical;
    }

    ASSERT_TRUE(pc::vga::set_bios_mode(v, 0x03));
    EXPECT_EQ(v.window(0xB8000 + 3), 3);
    const uint8_t cells[] = {'A', 0x1F, 'B', 0x4E};
    for (uint32_t o = 0; o < 4; ++o) v.write(o, cells[o]);
    EXPECT_EQ(v.planes[0][0], 'A');
    EXPECT_EQ(v.planes[1][0], 0x1F);
    EXPECT_EQ(v.planes[0][2], 'B');
    EXPECT_EQ(v.planes[1][2], 0x4E);
    for (uint32_t o = 0; o < 4; ++o) EXPECT_EQ(v.read(o), cells[o]) << o;
}

TEST(VgaPicture, ShapeFollowsTheRegisters) {
    struct Case {
        const char* what;
        int mode;
        int tweak;   // 0 none, 1 unchained 200, 2 unchained 240, 3 unchained 400, 4 360x480
        Layout layout;
        int width, height;
    };
    const Case cases[] = {
        {"0Dh", 0x0D, 0, Layout::planar16, 320, 200}, {"0Eh", 0x0E, 0, Layout::planar16, 640, 200},
        {"10h", 0x10, 0, Layout::planar16, 640, 350}, {"12h", 0x12, 0, Layout::planar16, 640, 480},
        {"13h", 0x13, 0, Layout::packed256, 320, 200}, {"unchained", 0x13, 1, Layout::packed256, 320, 200},
        {"240", 0x13, 2, Layout::packed256, 320, 240},  {"400", 0x13, 3, Layout::packed256, 320, 400},
        {"360x480", 0x13, 4, Layout::packed256, 360, 480},
    };
    for (const auto& c : cases) {
        Vga v;
        pc::vga::set_bios_mode(v, c.mode);
        if (c.tweak) unchain(v, c.tweak == 2);
        if (c.tweak == 3) v.outw(0x3D4, 0x4009);
        if (c.tweak == 4) {
            v.out(0x3C2, 0xE7);
            v.outw(0x3D4, 0x2C11);
            for (uint16_t w : {0x6B00, 0x5901, 0x5A02, 0x8E03, 0x5E04, 0x8A05, 0x0D06, 0x3E07, 0x4009,
                               0xEA10, 0xAC11, 0xDF12, 0x2D13, 0xE715, 0x0616})
                v.outw(0x3D4, w);
        }
        const auto s = v.shape();
        EXPECT_EQ(s.layout, c.layout) << c.what;
        EXPECT_EQ(s.width, c.width) << c.what;
        EXPECT_EQ(s.height, c.height) << c.what;
    }
    Vga none;
    EXPECT_FALSE(pc::vga::set_bios_mode(none, 0x04));
    EXPECT_EQ(none.crtc[0x01], 0);
}

// Text mode scrolled by the start address, the preset row scan and the pel
// panning, as the module drawing text is to follow it.
TEST(VgaPicture, TextViewFollowsTheCrtc) {
    Vga v;
    ASSERT_TRUE(pc::vga::set_bios_mode(v, 0x03));
    EXPECT_EQ(v.shape().layout, Layout::text);
    EXPECT_EQ(v.shape().width, 720);
    EXPECT_EQ(v.shape().height, 400);
    struct Case {
        uint16_t start;
        uint8_t preset, pan;
        uint32_t first_byte;
        int first_line, pixels;
    };
    const Case cases[] = {
        {0, 0, 0x08, 0, 0, 0},        // as the BIOS leaves it: 8 is no panning in 9-dot cells
        {80, 5, 0x00, 160, 5, 1},     // a row down, 5 lines into it, a pixel left
        {0x1000 + 1, 15, 0x07, 0x2002, 15, 8},
    };
    for (const auto& c : cases) {
        set_start(v, c.start);
        v.outw(0x3D4, uint16_t(c.preset << 8 | 0x08));
        write_attr(v, 0x13, c.pan);
        v.retrace();
        const auto t = v.text_view();
        EXPECT_EQ(t.first_byte, c.first_byte) << c.start;
        EXPECT_EQ(t.row_bytes, 160u);
        EXPECT_EQ(t.cell_height, 16);
        EXPECT_EQ(t.first_line, c.first_line);
        EXPECT_EQ(t.pan, c.pixels);
        EXPECT_EQ(t.columns, 80);
        EXPECT_EQ(t.rows, 25);
    }
    v.outw(0x3C4, 0x0101);   // 8-dot cells: 0-7 as they are
    EXPECT_EQ(v.text_view().pan, 7);
}

TEST(VgaPicture, Chain4IsMode13hBytesInEveryFourthPlaneAddress) {
    Vga v;
    pc::vga::set_bios_mode(v, 0x13);
    for (uint32_t o = 0; o < 64000; ++o) v.write(o, uint8_t(o * 7 + o / 320));
    EXPECT_EQ(v.planes[1][4], uint8_t(5 * 7));   // offset 5: plane 1, address 4
    EXPECT_EQ(v.planes[3][0], uint8_t(3 * 7));
    EXPECT_EQ(v.read(1234), uint8_t(1234 * 7 + 1234 / 320));
    const auto pic = picture(v);
    for (uint32_t o = 0; o < 64000; ++o) ASSERT_EQ(pic[o], uint8_t(o * 7 + o / 320)) << o;
}

// Pages written unchained, shown one by one by the start address, each
// taking effect at the retrace after it was written.
TEST(VgaPicture, UnchainedPagesFlipByStartAddress) {
    struct Case {
        bool lines240;
        int pages, height;
    };
    for (const Case c : {Case{true, 3, 240}, Case{false, 4, 200}}) {
        Vga v;
        unchain(v, c.lines240);
        const uint32_t page_bytes = uint32_t(80 * c.height);
        auto colour = [](int x, int y, int n) { return uint8_t(x + 3 * y + 61 * n); };
        for (int n = 0; n < c.pages; ++n)
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < 320; ++x) put_unchained(v, n * page_bytes, x, y, colour(x, y, n));
        for (int n = c.pages - 1; n >= 0; --n) {
            const auto before = picture(v);
            set_start(v, uint16_t(n * page_bytes));
            EXPECT_EQ(picture(v), before) << "not before the retrace";
            v.retrace();
            const auto pic = picture(v);
            ASSERT_EQ(pic.size(), size_t(320 * c.height));
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < 320; ++x)
                    ASSERT_EQ(pic[size_t(y * 320 + x)], colour(x, y, n)) << "page " << n << " " << x << "," << y;
        }
        // Pel panning moves half pixels in 256 colours: 2 is one pixel.
        write_attr(v, 0x13, 0x02);
        v.retrace();
        uint8_t row[4];
        v.render(row, 4, 0, 5, 4, 1);
        for (int x = 0; x < 4; ++x) EXPECT_EQ(row[x], colour(x + 1, 5, 0));
    }
}

// A split screen: the line compare restarts the address at 0 below it, and
// the mode control's bit 5 keeps the panning above it only.
TEST(VgaPicture, LineCompareSplitsTheScreen) {
    Vga v;
    unchain(v, true);
    auto colour = [](int x, int y, int n) { return uint8_t(x * 3 + y + 101 * n); };
    for (int n = 0; n < 2; ++n)
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) put_unchained(v, uint32_t(n) * 19200, x, y, colour(x, y, n));
    set_start(v, 19200);
    v.outw(0x3D4, 0x8F18);   // scan line 399: bit 8 is already in 07h, bit 9 of 09h cleared
    v.outw(0x3D4, 0x0109);
    write_attr(v, 0x10, 0x61);
    write_attr(v, 0x13, 0x02);
    v.retrace();
    const auto pic = picture(v);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 319; ++x) {
            const uint8_t want = y < 200 ? colour(x + 1, y, 1) : colour(x, y - 200, 0);
            ASSERT_EQ(pic[size_t(y * 320 + x)], want) << x << "," << y;
        }
}

// Mode 12h, scrolled by the start address and the pel panning: the pixel
// shown at (x, y) is that of linear pixel (y + 10) * 640 + 16 + 3 + x.
TEST(VgaPicture, StartAddressAndPelPanningScroll16Colours) {
    Vga v;
    pc::vga::set_bios_mode(v, 0x12);
    auto colour = [](uint32_t i) { return int((i % 13 + i / 640) & 15); };
    for (uint32_t i = 0; i < 640u * 480u; ++i)
        for (int p = 0; p < 4; ++p)
            if ((colour(i) >> p) & 1) v.planes[p][i / 8] |= uint8_t(0x80 >> (i % 8));
    const uint8_t palette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
    set_start(v, 10 * 80 + 2);
    write_attr(v, 0x13, 3);
    v.retrace();
    const auto pic = picture(v);
    for (uint32_t y = 0; y < 469; ++y)
        for (uint32_t x = 0; x < 640; ++x)
            ASSERT_EQ(pic[y * 640 + x], palette[colour((y + 10) * 640 + 19 + x)]) << x << "," << y;

    // A rectangle of the picture is the same pixels as the whole, past it 0.
    uint8_t part[3 * 5];
    v.render(part, 5, 637, 100, 5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(part[y * 5 + x], x < 3 ? pic[size_t(100 + y) * 640 + 637 + size_t(x)] : 0);
}

TEST(VgaPicture, AttributeControllerAndDacMask) {
    struct Case {
        const char* what;
        uint8_t index, value;   // attribute register, or 0xFF: the DAC mask
        uint8_t expect;
    };
    const Case cases[] = {
        {"palette", 0x00, 0x00, 0x39},
        {"palette register", 0x09, 0x2A, 0x2A},
        {"colour plane enable", 0x12, 0x01, 0x01},
        {"colour select 4-5", 0x10, 0x81, 0x29},
        {"colour select 6-7", 0x14, 0x0C, 0xF9},
        {"DAC mask", 0xFF, 0x0F, 0x09},
    };
    for (const auto& c : cases) {
        Vga v;
        pc::vga::set_bios_mode(v, 0x12);
        for (int p : {0, 3}) v.planes[p][0] = 0x80;   // colour 9 at (0, 0)
        if (c.what == std::string("colour select 4-5")) write_attr(v, 0x14, 0x02);
        if (c.index == 0xFF)
            v.out(0x3C6, c.value);
        else if (c.index)
            write_attr(v, c.index, c.value);
        uint8_t px = 0;
        v.render(&px, 1, 0, 0, 1, 1);
        EXPECT_EQ(px, c.expect) << c.what;
    }
}

TEST(VgaPicture, ChangesNameTheRowsWritten) {
    Vga v;
    pc::vga::set_bios_mode(v, 0x13);
    auto all = v.take_changes();
    EXPECT_EQ(all.y0, 0);
    EXPECT_EQ(all.y1, 199);
    EXPECT_TRUE(v.take_changes().empty());
    v.write(50 * 320 + 17, 1);
    v.write(52 * 320 + 300, 1);
    auto rows = v.take_changes();
    EXPECT_LE(rows.y0, 50);
    EXPECT_GE(rows.y0, 49);
    EXPECT_GE(rows.y1, 52);
    EXPECT_LE(rows.y1, 53);

    // Unchained: a page not shown changes nothing, the shown one its rows.
    unchain(v, true);
    v.take_changes();
    put_unchained(v, 19200, 10, 10, 5);
    EXPECT_TRUE(v.take_changes().empty());
    put_unchained(v, 0, 10, 120, 5);
    rows = v.take_changes();
    EXPECT_LE(rows.y0, 120);
    EXPECT_GE(rows.y1, 120);
    EXPECT_LE(rows.y1 - rows.y0, 2);
    write_attr(v, 0x13, 0);
    EXPECT_EQ(v.take_changes().y1, 239);
}

// The graphics library's byte-a-pixel page and the program's own planar
// writes stay one picture: the library's rectangle goes into the planes, the
// program's byte comes back into the page.
TEST(VgaPicture, LibraryPageAndPlanarWritesAreOnePicture) {
    Vga v;
    pc::vga::set_bios_mode(v, 0x12);
    for (int p = 0; p < 4; ++p) std::fill(v.planes[p].begin(), v.planes[p].end(), uint8_t(0xFF));   // colour 15
    std::vector<uint8_t> page(640 * 480, 15);
    for (int y = 10; y <= 20; ++y)
        for (int x = 3; x <= 12; ++x) page[size_t(y) * 640 + size_t(x)] = uint8_t((x + y) & 15);
    pc::vga::planes_from_pixels(v, 0, page.data(), 640, 480, {12, 20, 3, 10});   // corners in any order

    // The program: write mode 2, colour 4 into pixels 1 and 6 of row 15's second byte.
    v.outw(0x3CE, 0x0205);
    v.outw(0x3CE, 0x4208);
    v.read(15 * 80 + 1);
    v.write(15 * 80 + 1, 4);
    pc::vga::pixels_from_planes(v, 0, page.data(), 640, 480, {8, 15, 15, 15});
    EXPECT_EQ(page[15 * 640 + 9], 4);
    EXPECT_EQ(page[15 * 640 + 14], 4);
    EXPECT_EQ(page[15 * 640 + 10], (10 + 15) & 15);

    const uint8_t palette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
    const auto pic = picture(v);
    for (size_t i = 0; i < pic.size(); ++i) ASSERT_EQ(pic[i], palette[page[i]]) << i % 640 << "," << i / 640;

    // Mode 13h's window as plain memory, into the planes and back.
    pc::vga::set_bios_mode(v, 0x13);
    std::vector<uint8_t> window(0x10000);
    for (size_t o = 0; o < window.size(); ++o) window[o] = uint8_t(o * 31 + (o >> 8));
    pc::vga::planes_from_chain4(v, window.data(), 0, 0xFFFFFF);
    const auto shown = picture(v);
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), window.begin()));
    v.outw(0x3C4, 0x0604);
    v.outw(0x3C4, 0x0402);
    v.write(0x1000, 0x77);   // unchained: plane 2, address 1000h is offset 1002h chained
    std::vector<uint8_t> back(0x10000, 0);
    pc::vga::chain4_from_planes(v, back.data(), 0, 0xFFFF);
    EXPECT_EQ(back[0x1002], 0x77);
    back[0x1002] = window[0x1002];
    EXPECT_EQ(back, window);
}

// ---- The extended BIOS ----

uint16_t word(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t dword(const uint8_t* p) { return word(p) | uint32_t(word(p + 2)) << 16; }

TEST(Vbe, ControllerBlockAndModeList) {
    uint8_t block[256];
    std::memset(block, 0xAA, sizeof block);
    ASSERT_TRUE(pc::vga::vbe_controller_info(block, sizeof block, 0xC0001234, 0xC0005678));
    EXPECT_EQ(std::memcmp(block, "VESA", 4), 0);
    EXPECT_EQ(block[4], 0x02);   // minor, then major: 1.2
    EXPECT_EQ(block[5], 0x01);
    EXPECT_EQ(dword(block + 0x06), 0xC0001234u);
    EXPECT_EQ(dword(block + 0x0E), 0xC0005678u);
    EXPECT_EQ(word(block + 0x12), 32);   // 2 MB in 64 KB units
    EXPECT_EQ(block[0xFF], 0);
    EXPECT_FALSE(pc::vga::vbe_controller_info(block, 255, 0, 0));

    uint8_t list[10];
    ASSERT_EQ(pc::vga::vbe_mode_list(list, sizeof list), 10u);
    const uint16_t modes[] = {0x100, 0x101, 0x103, 0x105, 0xFFFF};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(word(list + 2 * i), modes[i]);
    EXPECT_EQ(pc::vga::vbe_mode_list(list, 9), 0u);
}

TEST(Vbe, ModeBlocks) {
    struct Case {
        uint16_t mode;
        int width, height, pages_less_one;
    };
    for (const Case c : {Case{0x100, 640, 400, 7}, Case{0x101, 640, 480, 5}, Case{0x103, 800, 600, 3},
                         Case{0x105, 1024, 768, 1}}) {
        uint8_t b[256];
        std::memset(b, 0xAA, sizeof b);
        ASSERT_TRUE(pc::vga::vbe_mode_info(c.mode, b, sizeof b, 0xC0000040)) << c.mode;
        EXPECT_EQ(word(b + 0x00), 0x1B);
        EXPECT_EQ(b[0x02], 0x07);
        EXPECT_EQ(b[0x03], 0x00);
        EXPECT_EQ(word(b + 0x04), 64);
        EXPECT_EQ(word(b + 0x06), 64);
        EXPECT_EQ(word(b + 0x08), 0xA000);
        EXPECT_EQ(dword(b + 0x0C), 0xC0000040u);
        EXPECT_EQ(word(b + 0x10), c.width);
        EXPECT_EQ(word(b + 0x12), c.width);
        EXPECT_EQ(word(b + 0x14), c.height);
        EXPECT_EQ(b[0x18], 1);
        EXPECT_EQ(b[0x19], 8);
        EXPECT_EQ(b[0x1B], 4);
        EXPECT_EQ(b[0x1D], c.pages_less_one);
        EXPECT_EQ(b[0x80], 0);
    }
    uint8_t b[256];
    EXPECT_FALSE(pc::vga::vbe_mode_info(0x102, b, sizeof b, 0));   // 16 colours: not offered
    EXPECT_FALSE(pc::vga::vbe_mode_info(0x101, b, 100, 0));
}

TEST(Vbe, Calls) {
    Vbe vbe;
    uint8_t buffer[256];
    VbeRegs r;
    r.ax = 0x4F00;
    vbe.call(r, buffer, sizeof buffer, 1, 2, 3);
    EXPECT_EQ(r.ax, 0x004F);
    r = {0x4F01, 0, 0x103, 0};
    vbe.call(r, buffer, sizeof buffer, 1, 2, 3);
    EXPECT_EQ(r.ax, 0x004F);
    EXPECT_EQ(word(buffer + 0x12), 800);
    r = {0x4F03, 0, 0, 0};
    vbe.call(r, nullptr, 0, 0, 0, 0);
    EXPECT_EQ(r.ax, 0x014F) << "no extended mode yet";

    struct Step {
        VbeRegs in;
        VbeRegs out;   // ax always; bx, cx, dx where the call answers them
        bool answers;
    };
    const Step steps[] = {
        {{0x4F02, 0x0101, 0, 0}, {0x004F, 0, 0, 0}, false},
        {{0x4F03, 0, 0, 0}, {0x004F, 0x0101, 0, 0}, true},
        {{0x4F02, 0x0013, 0, 0}, {0x014F, 0, 0, 0}, false},      // a VGA mode is int 10h 00h's
        {{0x4F05, 0x0000, 0, 5}, {0x004F, 0, 0, 0}, false},
        {{0x4F05, 0x0100, 0, 0}, {0x004F, 0x0100, 0, 5}, true},
        {{0x4F05, 0x0000, 0, 32}, {0x014F, 0, 0, 0}, false},     // past 2 MB
        {{0x4F05, 0x0001, 0, 1}, {0x014F, 0, 0, 0}, false},      // no window B
        {{0x4F06, 0x0000, 1000, 0}, {0x004F, 1000, 1000, 2097}, true},
        {{0x4F06, 0x0000, 100, 0}, {0x004F, 640, 640, 3276}, true},   // never below the width
        {{0x4F06, 0x0000, 5000, 0}, {0x014F, 0, 0, 0}, false},   // 480 lines would not fit
        {{0x4F06, 0x0001, 0, 0}, {0x004F, 640, 640, 3276}, true},
        {{0x4F07, 0x0000, 0, 2000}, {0x004F, 0, 0, 0}, false},
        {{0x4F07, 0x0001, 0, 0}, {0x004F, 0, 0, 2000}, true},
        {{0x4F07, 0x0000, 0, 3000}, {0x014F, 0, 0, 0}, false},
        {{0x4F04, 0x0000, 0, 0}, {0x4F04, 0, 0, 0}, false},      // state save: not offered
    };
    for (const auto& s : steps) {
        VbeRegs io = s.in;
        vbe.call(io, buffer, sizeof buffer, 0, 0, 0);
        EXPECT_EQ(io.ax, s.out.ax) << std::hex << s.in.ax << " " << s.in.bx;
        if (s.answers) {
            EXPECT_EQ(io.bx, s.out.bx) << std::hex << s.in.ax;
            EXPECT_EQ(io.cx, s.out.cx) << std::hex << s.in.ax;
            EXPECT_EQ(io.dx, s.out.dx) << std::hex << s.in.ax;
        }
    }
}

// 800x600 written through the 64 KB window bank by bank, shown back, then
// scrolled by the display start; bit 15 of the mode keeps the memory.
TEST(Vbe, BankSwitchedPictureRendersBack) {
    Vbe vbe;
    ASSERT_TRUE(vbe.set_mode(0x103));
    auto colour = [](uint32_t x, uint32_t y) { return uint8_t(x ^ (y * 5)); };
    VbeRegs r;
    for (uint32_t y = 0; y < 600; ++y)
        for (uint32_t x = 0; x < 800; ++x) {
            const uint32_t a = y * 800 + x;
            if (vbe.bank() != a >> 16) {
                r = {0x4F05, 0, 0, uint16_t(a >> 16)};
                vbe.call(r, nullptr, 0, 0, 0, 0);
                ASSERT_EQ(r.ax, 0x004F);
            }
            vbe.write(a & 0xFFFF, colour(x, y));
        }
    EXPECT_EQ(vbe.bank(), 7u);
    std::vector<uint8_t> pic(800 * 600, 0xEE);
    vbe.render(pic.data(), 800, 0, 0, 800, 600);
    for (uint32_t y = 0; y < 600; ++y)
        for (uint32_t x = 0; x < 800; ++x) ASSERT_EQ(pic[y * 800 + x], colour(x, y)) << x << "," << y;

    uint8_t edge[10];
    vbe.render(edge, 10, 795, 599, 10, 1);   // past the right edge: 0
    for (int i = 0; i < 10; ++i) EXPECT_EQ(edge[i], i < 5 ? colour(795u + uint32_t(i), 599) : 0) << i;
    vbe.render(edge, 10, -3, 2, 10, 1);      // before the left edge: 0
    for (int i = 0; i < 10; ++i) EXPECT_EQ(edge[i], i < 3 ? 0 : colour(uint32_t(i - 3), 2)) << i;

    vbe.take_changes();
    vbe.set_bank(0, 3);
    vbe.write(0x1234, 9);   // linear 3 * 65536 + 0x1234: row 251
    auto rows = vbe.take_changes();
    EXPECT_EQ(rows.y0, 251);
    EXPECT_EQ(rows.y1, 251);

    ASSERT_TRUE(vbe.set_display_start(0, 100));
    vbe.render(pic.data(), 800, 0, 0, 800, 2);
    for (uint32_t x = 0; x < 800; ++x) ASSERT_EQ(pic[x], colour(x, 100)) << x;
    EXPECT_EQ(pic[800 + 7], colour(7, 101));

    ASSERT_TRUE(vbe.set_mode(0x8103));
    EXPECT_EQ(vbe.memory()[799], colour(799, 0));
    ASSERT_TRUE(vbe.set_mode(0x103));
    EXPECT_EQ(vbe.memory()[799], 0);
}

// The memory may be the caller's (a mapping the window can show): the
// blocks then count what it holds.
TEST(Vbe, CallersMemory) {
    std::vector<uint8_t> mine(1u << 20, 0);
    Vbe vbe(mine.data(), mine.size());
    uint8_t block[256];
    VbeRegs r{0x4F00, 0, 0, 0};
    vbe.call(r, block, sizeof block, 0, 0, 0);
    EXPECT_EQ(word(block + 0x12), 16);
    r = {0x4F01, 0, 0x105, 0};
    vbe.call(r, block, sizeof block, 0, 0, 0);
    EXPECT_EQ(block[0x1D], 0);   // one 1024x768 page in 1 MB
    ASSERT_TRUE(vbe.set_mode(0x105));
    EXPECT_FALSE(vbe.set_bank(0, 16));
    EXPECT_TRUE(vbe.set_bank(0, 15));
    ASSERT_TRUE(vbe.set_bank(0, 11));   // the picture's last pixel: 12 * 64 KB - 1
    vbe.write(0xFFFF, 0x42);
    EXPECT_EQ(mine[786431], 0x42);
    uint8_t last = 0;
    vbe.render(&last, 1, 1023, 767, 1, 1);
    EXPECT_EQ(last, 0x42);

    Vbe too_small(mine.data(), 4096);   // not used: its own 2 MB instead
    EXPECT_EQ(too_small.memory_size(), size_t(pc::vga::vbe_memory));
    EXPECT_NE(too_small.memory(), mine.data());
}

}  // namespace

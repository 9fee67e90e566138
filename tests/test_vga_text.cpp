// The text screen as the CRTC shows it: pages flipped by int 10h AH=05h and
// by the program's own start address, a row scrolled by the start address,
// and the smooth steps of the preset row scan and the pel panning. Each
// picture is checked against the one shown with the same cells at B800:0000.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "pc/conio.h"
#include "pc/dos.h"
#include "shown_frame.h"

namespace {

uint8_t* b800() { return static_cast<uint8_t*>(MK_FP(0xB800, 0)); }

// Rows of letters in colours: each cell differs from its neighbours.
void fill(uint8_t* at, int rows, char first) {
    for (int i = 0; i < 80 * rows; ++i) {
        at[2 * i] = uint8_t(first + i % 26);
        at[2 * i + 1] = uint8_t(1 + (i / 80 + i) % 15);
    }
}

struct VgaText : kewotest::ShownFrame {
    // The picture with these cells at B800:0000, all else as at power-on.
    std::vector<uint8_t> reference(int rows, char first) {
        REGS r{};
        r.x.ax = 0x0100;   // no cursor: it stays where the screen's first cell is
        r.x.cx = 0x2000;
        int86(0x10, &r, &r);
        std::memset(b800(), 0, 0x8000);
        fill(b800(), rows, first);
        return shot();
    }
    std::vector<uint8_t> shot() {
        const auto& f = frame();
        return f.pixels;
    }
    static void start(unsigned cells) {
        outport(0x3D4, (cells & 0xFF00) | 0x0C);
        outport(0x3D4, (cells & 0xFF) << 8 | 0x0D);
    }
};

TEST_F(VgaText, PagesFlipByTheBiosAndByTheStartAddress) {
    const std::vector<uint8_t> one = reference(25, 'A'), two = reference(25, 'a');
    ASSERT_NE(one, two);
    std::memset(b800(), 0, 0x8000);
    fill(b800() + 0x1000, 25, 'A');   // page 1
    fill(b800() + 0x3000, 25, 'a');   // page 3
    REGS r{};
    r.x.ax = 0x0501;
    int86(0x10, &r, &r);
    EXPECT_EQ(shot(), one);
    EXPECT_EQ(static_cast<uint8_t*>(MK_FP(0x40, 0x62))[0], 1);
    start(0x1800);   // page 3, by the program's own CRTC writes
    EXPECT_EQ(shot(), two);
    r.x.ax = 0x0500;
    int86(0x10, &r, &r);
    outportb(0x3D4, 0x0C);
    EXPECT_EQ(inportb(0x3D5), 0);
    EXPECT_NE(shot(), one);
}

TEST_F(VgaText, StartAddressScrollsByRowsAndPresetRowScanAndPanningByDots) {
    const std::vector<uint8_t> whole = reference(26, 'A');
    const int w = frame_.width, h = frame_.height;
    // One row up: the picture of rows 1-25.
    start(80);
    std::vector<uint8_t> moved = shot();
    for (int y = 0; y < h - 16; y += 7)
        for (int x = 0; x < w; x += 3) ASSERT_EQ(moved[y * w + x], whole[(y + 16) * w + x]) << x << "," << y;
    // A smooth step: three scan lines up and two dots left of that.
    outport(0x3D4, 0x0308);
    inportb(0x3DA);
    outportb(0x3C0, 0x33);   // pel panning, the display kept on
    outportb(0x3C0, 0x02);
    moved = shot();
    const int dots = 3;   // 9-dot cells: panning 2 is a step of 3
    for (int y = 0; y < h - 32; y += 5)
        for (int x = 0; x < w - 8; x += 3)
            ASSERT_EQ(moved[y * w + x], whole[(y + 16 + 3) * w + x + dots]) << x << "," << y;
    // Back to no panning: the row picture again.
    outport(0x3D4, 0x0008);
    inportb(0x3DA);
    outportb(0x3C0, 0x33);
    outportb(0x3C0, 0x08);
    start(0);
    EXPECT_EQ(shot(), whole);
}

}  // namespace

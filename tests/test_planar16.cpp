// The 16-colour modes at the register level: a program's own stores to
// A000 through the map mask, set/reset, bit mask and write modes, and the
// graphics library's drawing, one picture whichever drew it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "pc/conio.h"
#include "pc/dos.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "pc/video.h"
#include "shown_frame.h"

namespace {

volatile uint8_t* a000() { return static_cast<volatile uint8_t*>(MK_FP(0xA000, 0)); }

struct Planar16 : kewotest::ShownFrame {
    // The pixel as shown now: published and taken first.
    uint8_t shown(int x, int y) {
        frame();
        return pixel(x, y);
    }
};

TEST_F(Planar16, LibraryDrawingAndDirectStoresAreOnePicture) {
    int d = VGA, m = VGAHI;
    initgraph(&d, &m, "");
    ASSERT_EQ(graphresult(), grOk);
    setfillstyle(SOLID_FILL, 4);
    bar(0, 0, 63, 15);
    // Set/reset colour 14 into the right half of byte 0 (bit mask 0Fh),
    // after the read that loads the latches.
    outport(0x3C4, 0x0F02);
    outport(0x3CE, 0x0E00);
    outport(0x3CE, 0x0F01);
    outport(0x3CE, 0x0F08);
    (void)a000()[0];
    a000()[0] = 0xFF;
    outport(0x3CE, 0x0001);
    outport(0x3CE, 0xFF08);
    EXPECT_EQ(getpixel(3, 0), 4);
    EXPECT_EQ(getpixel(4, 0), 14);
    EXPECT_EQ(shown(7, 0), 14);
    EXPECT_EQ(shown(3, 0), 4);
    // Plane 0 alone: colour 4 becomes 5 in the bar, 0 becomes 1 below it.
    outport(0x3C4, 0x0102);
    a000()[80 * 1 + 1] = 0xFF;
    a000()[80 * 100 + 1] = 0xFF;
    outport(0x3C4, 0x0F02);
    EXPECT_EQ(getpixel(8, 1), 5);
    EXPECT_EQ(getpixel(15, 100), 1);
    EXPECT_EQ(shown(8, 100), 1);
    // Write mode 2: the byte's colour where the bit mask lets it through.
    outport(0x3CE, 0x0205);
    outport(0x3CE, 0x8008);
    (void)a000()[80 * 200];
    a000()[80 * 200] = 9;
    outport(0x3CE, 0x0005);
    outport(0x3CE, 0xFF08);
    EXPECT_EQ(getpixel(0, 200), 9);
    EXPECT_EQ(getpixel(1, 200), 0);
    // The library draws; the program reads plane 1 of those pixels back.
    putpixel(9, 1, 2);
    outport(0x3CE, 0x0104);   // read map: plane 1
    EXPECT_EQ(a000()[80 * 1 + 1], 0x40);
    EXPECT_EQ(a000()[0], 0x0F);   // colour 14's plane 1 in pixels 4-7, red's none
    closegraph();
}

// The BIOS's mode and nothing but stores: all four planes by default, seen
// at the next publish.
TEST_F(Planar16, StoresAloneAfterTheBiosModeSet) {
    REGS r{};
    r.x.ax = 0x0012;
    int86(0x10, &r, &r);
    std::memset(const_cast<uint8_t*>(a000()) + 80 * 479, 0xFF, 80);
    EXPECT_EQ(shown(0, 479), 15);
    EXPECT_EQ(shown(639, 479), 15);
    EXPECT_EQ(shown(0, 478), 0);
}

}  // namespace

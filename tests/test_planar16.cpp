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

// Every access through memory is the card's: the read before a store
// loads the latches from that byte, and a store of the byte already there
// is a store. Mode 12h, its first two rows.
struct Latched : Planar16 {
    void SetUp() override {
        Planar16::SetUp();
        int d = VGA, m = VGAHI;
        initgraph(&d, &m, "");
        ASSERT_EQ(graphresult(), grOk);
    }
    void TearDown() override {
        outport(0x3CE, 0x0005);
        outport(0x3CE, 0x0001);
        outport(0x3CE, 0xFF08);
        outport(0x3C4, 0x0F02);
        closegraph();
        Planar16::TearDown();
    }
    static std::vector<int> row(int y, int x0, int x1) {
        std::vector<int> v;
        for (int x = x0; x <= x1; ++x) v.push_back(getpixel(x, y));
        return v;
    }
};

TEST_F(Latched, ReadThenTheSameByteBackDrawsThroughSetResetAndBitMask) {
    setfillstyle(SOLID_FILL, 4);
    bar(0, 0, 15, 0);
    // Set/reset colour 14 on all planes, bit mask 0Fh: the idiom rewrites
    // what it read, the card draws pixels 4-7.
    outport(0x3CE, 0x0E00);
    outport(0x3CE, 0x0F01);
    outport(0x3CE, 0x0F08);
    volatile uint8_t* p = a000();
    uint8_t c = p[0];
    p[0] = c;
    c = p[1];
    p[1] = c;
    EXPECT_EQ(row(0, 0, 15), (std::vector<int>{4, 4, 4, 4, 14, 14, 14, 14, 4, 4, 4, 4, 14, 14, 14, 14}));
    EXPECT_EQ(shown(5, 0), 14);
    // All planes in the map mask, write mode 0 plain: FFh onto pixels whose
    // plane 0 is already all ones (colour 1) makes them 15.
    outport(0x3CE, 0x0001);
    outport(0x3CE, 0xFF08);
    setfillstyle(SOLID_FILL, 1);
    bar(0, 1, 7, 1);
    p[80] = 0xFF;
    EXPECT_EQ(getpixel(0, 1), 15);
    EXPECT_EQ(getpixel(7, 1), 15);
    EXPECT_EQ(getpixel(8, 1), 0);
    // A word stored is two byte stores: write mode 2 puts colour 0Ah in
    // byte 160's pixels and 0Ch in byte 161's.
    outport(0x3CE, 0x0205);
    *reinterpret_cast<volatile uint16_t*>(p + 160) = 0x0C0A;
    EXPECT_EQ(row(2, 6, 9), (std::vector<int>{10, 10, 12, 12}));
}

TEST_F(Latched, WriteModeOneCopiesWhatTheReadLatched) {
    const int colours[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (int x = 0; x < 16; ++x) putpixel(x, 0, colours[x % 8] + (x >= 8 ? 6 : 0));
    setfillstyle(SOLID_FILL, 9);
    bar(0, 1, 31, 1);
    // Row 0's two bytes onto row 1's, four planes at a time; what the
    // program stores does not matter.
    outport(0x3CE, 0x0105);
    volatile uint8_t* p = a000();
    for (int i = 0; i < 2; ++i) p[80 + i] = p[i];
    EXPECT_EQ(row(1, 0, 15), row(0, 0, 15));
    EXPECT_EQ(getpixel(16, 1), 9);
    EXPECT_EQ(shown(13, 1), 12);
}

TEST_F(Latched, ReadModeOneComparesThePlanesWithTheColour) {
    putpixel(2, 0, 5);
    putpixel(6, 0, 5);
    putpixel(3, 0, 13);   // 5 but for plane 3
    outport(0x3CE, 0x0805);
    outport(0x3CE, 0x0502);   // colour compare 5
    volatile uint8_t* p = a000();
    struct Case {
        unsigned dont_care;
        uint8_t bits;
    } cases[] = {
        {0x0F00, 0x22},   // every plane compared
        {0x0700, 0x32},   // plane 3 not cared about: 13 matches too
        {0x0000, 0xFF},   // nothing compared: every pixel matches
    };
    for (const Case& c : cases) {
        outport(0x3CE, uint16_t(c.dont_care | 0x07));
        EXPECT_EQ(p[0], c.bits) << std::hex << c.dont_care;
    }
    // Read mode 0 reads the read map's plane of what the library drew,
    // as of now, with no port written since.
    outport(0x3CE, 0x0005);
    outport(0x3CE, 0x0204);   // plane 2
    EXPECT_EQ(p[0], 0x32);
    putpixel(0, 0, 4);
    EXPECT_EQ(p[0], 0xB2);
}

// The page shown is the CRTC's start address and the library's visual page
// alike: 640x350 with two pages at 0 and 8000h, 640x200 with four a
// 4000h apart.
TEST_F(Planar16, StartAddressFlipsThePagesTheLibraryDrew) {
    struct Case {
        int mode;
        int pages;
        unsigned page_bytes;
        int width, height;
    } cases[] = {{VGAMED, 2, 0x8000, 640, 350}, {VGALO, 4, 0x4000, 640, 200}};
    for (const Case& c : cases) {
        int d = VGA, m = c.mode;
        initgraph(&d, &m, "");
        ASSERT_EQ(graphresult(), grOk);
        for (int p = 0; p < c.pages; ++p) {
            setactivepage(p);
            setfillstyle(SOLID_FILL, p + 1);
            bar(0, 0, c.width - 1, c.height - 1);
        }
        setactivepage(0);
        EXPECT_EQ(shown(5, 5), 1) << c.mode;
        for (int p = c.pages - 1; p >= 0; --p) {
            const unsigned start = p * c.page_bytes;
            outport(0x3D4, (start & 0xFF00) | 0x0C);
            outport(0x3D4, (start & 0xFF) << 8 | 0x0D);
            EXPECT_EQ(shown(c.width - 1, c.height - 1), p + 1) << c.mode << " page " << p;
            EXPECT_EQ(pc::video::visual_page(), p);
        }
        // The library's flip programs the start address.
        setvisualpage(1);
        outportb(0x3D4, 0x0C);
        EXPECT_EQ(inportb(0x3D5), c.page_bytes >> 8) << c.mode;
        EXPECT_EQ(shown(0, 0), 2);
        // A start address between pages shows what is there: page 0's bar,
        // the library's visual page left as it was.
        outport(0x3D4, 0x100C);
        EXPECT_EQ(shown(0, 0), 1);
        EXPECT_EQ(pc::video::visual_page(), 1);
        closegraph();
    }
}

}  // namespace

// The VGA's registers as a program reaches them through the PC: its ports,
// int 10h's mode sets and palette functions on the same registers, and the
// start address taken at the retrace port 3DAh shows.
#include <gtest/gtest.h>

#include <cstdint>

#include "pc/conio.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/video.h"
#include "pc/vga/vga.h"

namespace {

REGS bios(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    REGS r{};
    r.x.ax = ax;
    r.x.bx = bx;
    r.x.cx = cx;
    r.x.dx = dx;
    int86(0x10, &r, &r);
    return r;
}

struct VgaPorts : ::testing::Test {
    void SetUp() override { pc::reset(); }
    void TearDown() override { pc::reset(); }
};

void write_attr(uint8_t index, uint8_t value) {
    inportb(0x3DA);
    outportb(0x3C0, index);
    outportb(0x3C0, value);
    outportb(0x3C0, 0x20);
}

uint8_t read_attr(uint8_t index) {
    inportb(0x3DA);
    outportb(0x3C0, uint8_t(index | 0x20));
    uint8_t v = inportb(0x3C1);
    inportb(0x3DA);
    return v;
}

TEST_F(VgaPorts, IndexedRegistersReadBackThroughThePorts) {
    bios(0x0012);
    struct Case {
        uint16_t index_port;
        uint8_t index, value;
    };
    const Case cases[] = {
        {0x3C4, 0x02, 0x05}, {0x3C4, 0x04, 0x06}, {0x3CE, 0x00, 0x0A}, {0x3CE, 0x03, 0x18},
        {0x3CE, 0x05, 0x02}, {0x3CE, 0x08, 0x3C}, {0x3D4, 0x0C, 0x12}, {0x3D4, 0x13, 0x50},
    };
    for (const Case& c : cases) {
        outportb(c.index_port, c.index);
        outportb(c.index_port + 1, c.value);
        outportb(c.index_port, 0);   // another index between
        outportb(c.index_port, c.index);
        EXPECT_EQ(inportb(c.index_port + 1), c.value) << std::hex << c.index_port << " " << int(c.index);
    }
    // A word write is index then data, as programs set the map mask.
    outport(0x3C4, 0x0F02);
    EXPECT_EQ(inportb(0x3C4), 0x02);
    EXPECT_EQ(inportb(0x3C5), 0x0F);
    outportb(0x3C6, 0x7F);
    EXPECT_EQ(inportb(0x3C6), 0x7F);
    write_attr(0x12, 0x07);
    EXPECT_EQ(read_attr(0x12), 0x07);
    // The miscellaneous output reads at 3CCh; the mode set left colour addressing.
    EXPECT_EQ(inportb(0x3CC) & 1, 1);
    // Ports of no device still read FFh.
    EXPECT_EQ(inportb(0x3C3), 0xFF);
}

TEST_F(VgaPorts, StatusReadResetsTheAttributeFlipFlop) {
    bios(0x0012);
    inportb(0x3DA);
    outportb(0x3C0, 0x11);   // an index, its data never written
    inportb(0x3DA);           // back to the index
    outportb(0x3C0, 0x12);
    outportb(0x3C0, 0x03);
    outportb(0x3C0, 0x20);
    EXPECT_EQ(read_attr(0x12), 0x03);
    EXPECT_EQ(read_attr(0x11), 0x00);
}

TEST_F(VgaPorts, ModeSetsLoadTheCardsRegisters) {
    struct Case {
        uint16_t ax;
        pc::vga::Layout layout;
        int width, height;
    };
    const Case cases[] = {
        {0x0012, pc::vga::Layout::planar16, 640, 480},
        {0x0010, pc::vga::Layout::planar16, 640, 350},
        {0x000D, pc::vga::Layout::planar16, 320, 200},
        {0x0013, pc::vga::Layout::packed256, 320, 200},
        {0x0003, pc::vga::Layout::text, 720, 400},
    };
    for (const Case& c : cases) {
        bios(c.ax);
        pc::vga::Shape s = pc::vga::card().shape();
        EXPECT_EQ(s.layout, c.layout) << std::hex << c.ax;
        EXPECT_EQ(s.width, c.width) << std::hex << c.ax;
        EXPECT_EQ(s.height, c.height) << std::hex << c.ax;
    }
}

// The BIOS's palette functions and a program's 3C0h writes are one set of
// registers: what one writes the other reads, and the colours shown follow.
TEST_F(VgaPorts, BiosPaletteAndDirectAttributeWritesAgree) {
    bios(0x0012);
    const uint32_t white = pc::video::rgb(15);
    write_attr(0x01, 0x3F);   // colour 1 straight to white's DAC entry
    EXPECT_EQ(bios(0x1007, 0x0001).h.bh, 0x3F);
    EXPECT_EQ(pc::video::rgb(1), white);

    bios(0x1000, 0x3F02);     // the BIOS puts colour 2 there too
    EXPECT_EQ(read_attr(0x02), 0x3F);
    EXPECT_EQ(pc::video::rgb(2), white);

    // The whole set at once (AX=1002h), read back by 1009h and by the ports.
    uint8_t set[17], got[17] = {};
    for (int i = 0; i < 16; ++i) set[i] = uint8_t(15 - i);
    set[0] = 0x3F;
    set[16] = 0x05;
    uint8_t* low = static_cast<uint8_t*>(MK_FP(0x5000, 0));
    for (int i = 0; i < 17; ++i) low[i] = set[i];
    REGS r{};
    SREGS s{};
    r.x.ax = 0x1002;
    s.es = 0x5000;
    r.x.dx = 0;
    int86x(0x10, &r, &r, &s);
    r.x.ax = 0x1009;
    r.x.dx = 0x0100;
    int86x(0x10, &r, &r, &s);
    for (int i = 0; i < 17; ++i) got[i] = low[0x100 + i];
    for (int i = 0; i < 17; ++i) EXPECT_EQ(got[i], set[i]) << i;
    EXPECT_EQ(read_attr(0x11), 0x05);
    EXPECT_EQ(pc::video::rgb(0), white);   // register 0 now names white's entry
    EXPECT_EQ(bios(0x1008).h.bh, 0x05);

    // Colour select: 16 blocks of 16, block 3.
    bios(0x1013, 0x0100);
    bios(0x1013, 0x0301);
    EXPECT_EQ(read_attr(0x10) & 0x80, 0x80);
    EXPECT_EQ(read_attr(0x14), 0x03);
    REGS page = bios(0x101A);
    EXPECT_EQ(page.h.bl, 1);
    EXPECT_EQ(page.h.bh, 3);
}

// A start address written at any time shows from the next vertical
// retrace that 3DAh reports, not before.
TEST_F(VgaPorts, StartAddressIsTakenAtTheRetrace) {
    bios(0x0013);
    pc::vga::Vga& card = pc::vga::card();
    while (inportb(0x3DA) & 0x08) {
    }
    outport(0x3D4, 0x400C);
    outport(0x3D4, 0x000D);
    EXPECT_EQ(card.shown_start(), 0);
    while (!(inportb(0x3DA) & 0x08)) {
    }
    EXPECT_EQ(card.shown_start(), 0x4000);
}

}  // namespace

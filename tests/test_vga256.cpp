// Mode 13h: 320x200 in 256 colours, a byte a pixel at A000:0000 written by
// the program itself, straight into the DAC, as snapshots and the mouse
// driver see it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/video.h"
#include "png_rgb.h"

namespace {

void bios(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0, int vector = 0x10) {
    REGS r{};
    r.x.ax = ax;
    r.x.bx = bx;
    r.x.cx = cx;
    r.x.dx = dx;
    int86(vector, &r, &r);
}

struct Vga256 : ::testing::Test {
    void SetUp() override {
        pc::reset();
        bios(0x0013);
    }
    void TearDown() override { pc::reset(); }
    bool take() {
        pc::video::publish();
        rects.clear();
        return pc::video::take(frame, rects, full);
    }
    pc::video::Frame frame;
    std::vector<pc::video::Rect> rects;
    bool full = false;
};

TEST_F(Vga256, DirectWritesAreShownInTheDefaultColours) {
    ASSERT_EQ(pc::video::colours(), 256);
    auto* screen = static_cast<uint8_t*>(MK_FP(0xA000, 0));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(take());
    ASSERT_EQ(frame.width, 320);
    ASSERT_EQ(frame.height, 200);
    // The DAC as a mode set leaves it: colours, greys, the hue wheel, black.
    struct Colour {
        int index;
        uint32_t rgb;
    };
    const Colour table[] = {
        {7, 0xAAAAAA},   {14, 0xFFFF55},  {16, 0x000000}, {31, 0xFFFFFF},
        {32, 0x0000FF},  {36, 0xFF00FF},  {40, 0xFF0000}, {44, 0xFFFF00},
        {48, 0x00FF00},  {52, 0x00FFFF},  {104, 0x000071}, {176, 0x000040},
        {248, 0x000000},
    };
    for (const Colour& c : table) EXPECT_EQ(frame.rgb[c.index], c.rgb) << "colour " << c.index;

    // Nothing but the program's own stores: the next publish finds the rows.
    screen[0] = 40;
    screen[199 * 320 + 319] = 200;
    screen[100 * 320 + 7] = 255;
    ASSERT_TRUE(take());
    EXPECT_FALSE(full);
    EXPECT_EQ(frame.pixels[0], 40);
    EXPECT_EQ(frame.pixels[199 * 320 + 319], 200);
    EXPECT_EQ(frame.pixels[100 * 320 + 7], 255);
    int rows = 0;
    for (const pc::video::Rect& r : rects) rows += r.y1 - r.y0 + 1;
    EXPECT_EQ(rows, 16 + 16 + 8) << "only the rows of tiles written";
    EXPECT_FALSE(take()) << "nothing written, nothing new";

    // The DAC's ports set any of the 256.
    outportb(0x3C8, 200);
    outportb(0x3C9, 63);
    outportb(0x3C9, 0);
    outportb(0x3C9, 63);
    ASSERT_TRUE(take());
    EXPECT_EQ(frame.rgb[200], 0xFF00FFu);
}

TEST_F(Vga256, BiosBlockOfColoursAndAnEightBitSnapshot) {
    uint8_t table[3 * 3] = {63, 0, 0, 0, 63, 0, 0, 0, 63};
    REGS r{};
    SREGS s{};
    r.x.ax = 0x1012;
    r.x.bx = 250;
    r.x.cx = 3;
    r.x.dx = FP_OFF(table);
    s.es = FP_SEG(table);
    int86x(0x10, &r, &r, &s);
    uint8_t back[3 * 3] = {};
    r.x.ax = 0x1017;
    r.x.bx = 250;
    r.x.cx = 3;
    r.x.dx = FP_OFF(back);
    s.es = FP_SEG(back);
    int86x(0x10, &r, &r, &s);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 9), std::vector<uint8_t>(table, table + 9));

    auto* screen = static_cast<uint8_t*>(MK_FP(0xA000, 0));
    for (int i = 0; i < 3; ++i) screen[10 * 320 + i] = uint8_t(250 + i);
    screen[20 * 320 + 5] = 100;
    char name[] = "/tmp/kewo-vga256-XXXXXX.png";
    int fd = mkstemps(name, 4);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_TRUE(pc::save_png(name, false));
    int w = 0, h = 0;
    std::vector<uint32_t> px = kewotest::read_png_rgb(name, w, h);
    std::remove(name);
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 200);
    EXPECT_EQ(px[10 * 320 + 0], 0xFF0000u);
    EXPECT_EQ(px[10 * 320 + 1], 0x00FF00u);
    EXPECT_EQ(px[10 * 320 + 2], 0x0000FFu);
    EXPECT_EQ(px[20 * 320 + 5], pc::video::rgb(100)) << "an index past 16 keeps its colour";
}

// The driver counts mode 13h's 320 pixels as 640, in steps of two.
TEST_F(Vga256, MouseCountsTheWidthTwice) {
    bios(0x0000, 0, 0, 0, 0x33);
    REGS r{};
    r.x.ax = 4;
    r.x.cx = 5000;
    r.x.dx = 5000;
    int86(0x33, &r, &r);
    r.x.ax = 3;
    int86(0x33, &r, &r);
    EXPECT_EQ(r.x.cx, 638);
    EXPECT_EQ(r.x.dx, 199);
    pc::mouse::move_shown(160, 100);   // the middle of the picture
    r.x.ax = 3;
    int86(0x33, &r, &r);
    EXPECT_EQ(r.x.cx, 320);
    EXPECT_EQ(r.x.dx, 100);
    EXPECT_EQ(pc::mouse::cursor().shown_x, 160);
}

// A000:0000 is the same memory whatever the mode: a pointer taken before
// mode 13h is set reaches its pixels.
TEST_F(Vga256, TheSegmentIsTheSameMemoryInEveryMode) {
    auto* during = static_cast<uint8_t*>(MK_FP(0xA000, 0));
    bios(0x0003);
    EXPECT_EQ(pc::video::colours(), 16);
    auto* before = static_cast<uint8_t*>(MK_FP(0xA000, 0));
    EXPECT_EQ(before, during);
    bios(0x0013);
    before[3 * 320 + 4] = 9;
    ASSERT_TRUE(take());
    EXPECT_EQ(frame.pixels[3 * 320 + 4], 9);
}

// Old programs take the screen as the flat number `(char far *)0xA0000000L`:
// that address is the same memory wherever the address space has room for it
// (not under the sanitizers, whose shadow memory lies there).
TEST_F(Vga256, TheFlatAddressIsTheSameMemory) {
    auto* flat = reinterpret_cast<uint8_t*>(uintptr_t(0xA0000000u));
    if (static_cast<uint8_t*>(MK_FP(0xA000, 0)) != flat) GTEST_SKIP() << "0xA0000000 was not free here";
    flat[5 * 320 + 6] = 77;
    ASSERT_TRUE(take());
    EXPECT_EQ(frame.pixels[5 * 320 + 6], 77);
}

}  // namespace

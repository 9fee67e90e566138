// The extended video BIOS through int 10h AH=4Fh: the controller and mode
// blocks a program reads, the banked 256-colour modes, the A000 window
// moved bank by bank, and the picture those banks make.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "pc/conio.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/video.h"
#include "shown_frame.h"
// The pseudo-registers a DOS program's far calls pass.
#include <dos/kewo-dos-prelude.h>

namespace {

constexpr uint16_t buf_seg = 0x5000;   // a buffer in low memory, as a program's ES:DI

REGS vesa(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0, uint16_t di = 0) {
    REGS r{};
    SREGS s{};
    r.x.ax = ax;
    r.x.bx = bx;
    r.x.cx = cx;
    r.x.dx = dx;
    r.x.di = di;
    s.es = buf_seg;
    int86x(0x10, &r, &r, &s);
    return r;
}

const uint8_t* buffer() { return static_cast<const uint8_t*>(MK_FP(buf_seg, 0)); }
unsigned word(const uint8_t* p) { return unsigned(p[0] | p[1] << 8); }
const uint8_t* far_ptr(const uint8_t* p) {
    return static_cast<const uint8_t*>(MK_FP(word(p + 2), word(p)));
}

struct Vesa : kewotest::ShownFrame {
    uint8_t shown(int x, int y) const { return pixel(x, y); }
};

// A pixel of a banked mode, through the window moved onto its bank.
void put(int width, int x, int y, uint8_t colour) {
    uint32_t at = uint32_t(y) * uint32_t(width) + uint32_t(x);
    REGS r = vesa(0x4F05, 0x0000, 0, uint16_t(at >> 16));
    ASSERT_EQ(r.x.ax, 0x004F);
    static_cast<uint8_t*>(MK_FP(0xA000, 0))[at & 0xFFFF] = colour;
}

TEST_F(Vesa, ControllerBlock) {
    REGS r = vesa(0x4F00);
    ASSERT_EQ(r.x.ax, 0x004F);
    const uint8_t* b = buffer();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b), 4), "VESA");
    EXPECT_EQ(word(b + 4), 0x0102u);
    EXPECT_STRNE(reinterpret_cast<const char*>(far_ptr(b + 6)), "");
    EXPECT_EQ(word(b + 0x12), 32u);   // 64 KB blocks: 2 MB
    const uint8_t* modes = far_ptr(b + 0x0E);
    std::vector<unsigned> list;
    for (int i = 0; i < 16 && word(modes + 2 * i) != 0xFFFF; ++i) list.push_back(word(modes + 2 * i));
    EXPECT_EQ(list, (std::vector<unsigned>{0x100, 0x101, 0x103, 0x105}));
}

TEST_F(Vesa, ModeBlocks) {
    struct Case {
        uint16_t mode;
        unsigned w, h;
    };
    for (const Case& c : {Case{0x100, 640, 400}, Case{0x101, 640, 480}, Case{0x103, 800, 600},
                          Case{0x105, 1024, 768}}) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(vesa(0x4F01, 0, c.mode).x.ax, 0x004F);
        const uint8_t* b = buffer();
        EXPECT_EQ(word(b) & 0x19u, 0x19u);   // supported, colour, graphics
        EXPECT_EQ(b[2], 0x07);               // window A readable and writable
        EXPECT_EQ(word(b + 4), 64u);         // granularity and size, KB
        EXPECT_EQ(word(b + 6), 64u);
        EXPECT_EQ(word(b + 8), 0xA000u);
        EXPECT_NE(word(b + 0x0C) | word(b + 0x0E), 0u);   // the window function
        EXPECT_EQ(word(b + 0x10), c.w);
        EXPECT_EQ(word(b + 0x12), c.w);
        EXPECT_EQ(word(b + 0x14), c.h);
        EXPECT_EQ(b[0x18], 1);
        EXPECT_EQ(b[0x19], 8);
        EXPECT_EQ(b[0x1B], 4);               // packed pixel
    }
    // Modes it does not have fail, and AH=4Fh's unknown functions leave AL alone.
    EXPECT_EQ(vesa(0x4F01, 0, 0x102).x.ax, 0x014F);
    EXPECT_EQ(vesa(0x4F02, 0x0107).x.ax, 0x014F);
    EXPECT_NE(vesa(0x4F04).h.al, 0x4F);
}

TEST_F(Vesa, BankedModesShowTheirBanks) {
    struct Case {
        uint16_t mode;
        int w, h;
    };
    for (const Case& c : {Case{0x101, 640, 480}, Case{0x103, 800, 600}}) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(vesa(0x4F02, c.mode).x.ax, 0x004F);
        REGS r = vesa(0x4F03);
        EXPECT_EQ(r.x.ax, 0x004F);
        EXPECT_EQ(r.x.bx, c.mode);
        EXPECT_EQ(pc::video::colours(), 256);
        // Corners and a pixel on each side of the first bank's end.
        const uint32_t edge = 0x10000;
        const int ex = int(edge % uint32_t(c.w)), ey = int(edge / uint32_t(c.w));
        put(c.w, 0, 0, 1);
        put(c.w, c.w - 1, c.h - 1, 2);
        put(c.w, ex - 1, ey, 3);
        put(c.w, ex, ey, 4);
        const auto& f = frame();
        ASSERT_EQ(f.width, c.w);
        ASSERT_EQ(f.height, c.h);
        EXPECT_EQ(shown(0, 0), 1);
        EXPECT_EQ(shown(c.w - 1, c.h - 1), 2);
        EXPECT_EQ(shown(ex - 1, ey), 3);
        EXPECT_EQ(shown(ex, ey), 4);
        EXPECT_EQ(shown(1, 0), 0);
        // 4F05h BH=1 says which bank the window shows: the last one chosen.
        EXPECT_EQ(vesa(0x4F05, 0x0100).x.dx, 1);
        EXPECT_EQ(vesa(0x4F05, 0x0000, 0, 32).x.ax, 0x014F);   // past 2 MB
    }
}

TEST_F(Vesa, LineLengthAndDisplayStartMoveThePicture) {
    ASSERT_EQ(vesa(0x4F02, 0x0101).x.ax, 0x004F);
    REGS r = vesa(0x4F06, 0x0000, 1024);
    ASSERT_EQ(r.x.ax, 0x004F);
    EXPECT_EQ(r.x.bx, 1024);
    EXPECT_EQ(r.x.dx, 2048);   // lines of 1024 in 2 MB
    put(1024, 5, 1, 9);        // row 1 of the logical lines
    put(1024, 700, 0, 8);      // past the 640 shown
    frame();
    EXPECT_EQ(shown(5, 1), 9);
    ASSERT_EQ(vesa(0x4F07, 0x0000, 3, 1).x.ax, 0x004F);
    frame();
    EXPECT_EQ(shown(2, 0), 9);
    r = vesa(0x4F07, 0x0001);
    EXPECT_EQ(r.x.cx, 3);
    EXPECT_EQ(r.x.dx, 1);
    EXPECT_EQ(vesa(0x4F06, 0x0000, 320).x.bx, 640);   // never narrower than the mode
    EXPECT_EQ(vesa(0x4F06, 0x0000, 0xFFFF).x.ax, 0x014F);   // 480 lines would not fit
}

// Back in a VGA mode (through 4F02h with its number too), A000 is mode
// 13h's memory again and 4F03h answers the VGA mode.
TEST_F(Vesa, VgaModeAfterABankedOne) {
    ASSERT_EQ(vesa(0x4F02, 0x0103).x.ax, 0x004F);
    put(800, 0, 0x20000 / 800 + 1, 7);   // the window on bank 2
    ASSERT_EQ(vesa(0x4F02, 0x0013).x.ax, 0x004F);
    REGS r = vesa(0x4F03);
    EXPECT_EQ(r.x.ax, 0x004F);
    EXPECT_EQ(r.x.bx, 0x13);
    auto* a000 = static_cast<uint8_t*>(MK_FP(0xA000, 0));
    EXPECT_EQ(a000[(0x20000 / 800 + 1) * 800 & 0xFFFF], 0);   // where the bank showed 7
    a000[321] = 5;
    const auto& f = frame();
    ASSERT_EQ(f.width, 320);
    EXPECT_EQ(shown(1, 1), 5);
    // The banked memory was not that store's.
    ASSERT_EQ(vesa(0x4F02, 0x8103).x.ax, 0x004F);   // memory kept
    frame();
    EXPECT_EQ(shown(0, 0x20000 / 800 + 1), 7);
    EXPECT_EQ(shown(321 % 800, 321 / 800), 0);
}

// The mouse driver's default range is the mode's size once 4F02h set it,
// and a range a program sets (7 and 8) still holds there; unchained
// 320x240 counts its pixels twice across, as mode 13h does.
TEST_F(Vesa, MouseRangeIsTheModesSize) {
    auto mouse = [](uint16_t ax, uint16_t cx = 0, uint16_t dx = 0) {
        REGS r{};
        r.x.ax = ax;
        r.x.cx = cx;
        r.x.dx = dx;
        int86(0x33, &r, &r);
        return r;
    };
    struct Case {
        uint16_t mode;
        int width, height;
    } cases[] = {{0x100, 640, 400}, {0x101, 640, 480}, {0x103, 800, 600}, {0x105, 1024, 768}};
    for (const Case& c : cases) {
        ASSERT_EQ(vesa(0x4F02, c.mode).x.ax, 0x004F);
        ASSERT_EQ(mouse(0).x.ax, 0xFFFF);
        mouse(4, 30000, 30000);
        REGS r = mouse(3);
        EXPECT_EQ(r.x.cx, c.width - 1) << std::hex << c.mode;
        EXPECT_EQ(r.x.dx, c.height - 1) << std::hex << c.mode;
        pc::mouse::move_shown(c.width / 2 + 1, 10);
        EXPECT_EQ(mouse(3).x.cx, c.width / 2 + 1) << "a pixel is a unit";
        mouse(7, 100, 200);
        mouse(8, 50, 60);
        mouse(4, 0, 0);
        r = mouse(3);
        EXPECT_EQ(r.x.cx, 100);
        EXPECT_EQ(r.x.dx, 50);
    }
    REGS r{};
    r.x.ax = 0x0013;
    int86(0x10, &r, &r);
    outport(0x3C4, 0x0604);   // unchained, 480 lines shown doubled: 320x240
    outportb(0x3C2, 0xE3);
    outport(0x3D4, 0x2C11);
    for (unsigned w : {0x0D06, 0x3E07, 0x4109, 0xEA10, 0xAC11, 0xDF12, 0x0014, 0xE715, 0x0616, 0xE317})
        outport(0x3D4, w);
    ASSERT_EQ(pc::video::height(), 240);
    mouse(0);
    mouse(4, 30000, 30000);
    r = mouse(3);
    EXPECT_EQ(r.x.cx, 638);   // steps of two
    EXPECT_EQ(r.x.dx, 239);
}

// The mode block's window function, called as old code did: the DWORD at
// 0Ch cast to a far function pointer, or made into one by MK_FP, with BH
// the function and DX the bank in the pseudo-registers.
TEST_F(Vesa, WindowFunctionPointerSwitchesTheBank) {
    ASSERT_EQ(vesa(0x4F02, 0x101).x.ax, 0x004F);
    ASSERT_EQ(vesa(0x4F01, 0, 0x101).x.ax, 0x004F);
    const uint32_t fn = uint32_t(word(buffer() + 0x0C)) | uint32_t(word(buffer() + 0x0E)) << 16;
    ASSERT_NE(fn, 0u);
    using Far = void (*)();
    const Far forms[] = {reinterpret_cast<Far>(uintptr_t(fn)),
                         reinterpret_cast<Far>(MK_FP(uint16_t(fn >> 16), uint16_t(fn)))};
    uint16_t bank = 2;
    for (Far call : forms) {
        kewo_pseudo.x.bx = 0x0000;
        kewo_pseudo.x.dx = bank;
        call();
        EXPECT_EQ(vesa(0x4F05, 0x0100).x.dx, bank);
        static_cast<uint8_t*>(MK_FP(0xA000, 0))[0x1234] = uint8_t(bank);
        ++bank;
    }
    frame();
    EXPECT_EQ(shown((2 * 0x10000 + 0x1234) % 640, (2 * 0x10000 + 0x1234) / 640), 2);
    EXPECT_EQ(shown((3 * 0x10000 + 0x1234) % 640, (3 * 0x10000 + 0x1234) / 640), 3);
}

}  // namespace

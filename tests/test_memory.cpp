// The PC's memory as programs address it: far-pointer constants, MK_FP and
// peek/poke reaching the same bytes, the 1 MB wrap, and the ROM's contents.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "pc/dos.h"
#include "pc/font.h"
#include "pc/font16.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/video.h"

#include <dos/dos.h>
// Last: its empty words must not meet the C++ headers above.
#include <dos/kewo-dos-prelude.h>

namespace {

struct Memory : ::testing::Test {
    void SetUp() override { pc::reset(); }
    void TearDown() override { pc::reset(); }
};

uint8_t* flat(uint32_t constant) { return reinterpret_cast<uint8_t*>(uintptr_t(constant)); }

void set_mode(uint8_t mode) {
    REGS r{};
    r.h.al = mode;
    int86(0x10, &r, &r);
}

// A far-pointer constant, the segment:offset it stands for, and the mode
// it is tried in. Each is written one way and read the other, both ways.
struct Form {
    uint32_t constant;
    uint16_t seg, off;
    uint8_t mode;
};

TEST_F(Memory, FarPointerConstantsAreTheSameMemoryAsMkFpAndPeek) {
    const Form forms[] = {
        {0xB8000000u, 0xB800, 0x0000, 0x03},   // the colour text screen
        {0xB8000F9Eu, 0xB800, 0x0F9E, 0x03},   // its last cell
        {0xB0000000u, 0xB000, 0x0000, 0x03},   // the mono one: memory
        {0xB0008002u, 0xB800, 0x0002, 0x03},   // the colour screen by way of B000
        {0xA0000000u, 0xA000, 0x0000, 0x13},
        {0xA000F9FFu, 0xA000, 0xF9FF, 0x13},   // mode 13h's last pixel
        {0xA0000010u, 0xA001, 0x0000, 0x03},   // video memory outside its mode
        {0x0040006Cu, 0x0040, 0x006C, 0x03},   // the tick count
        {0x0040006Cu, 0x0000, 0x046C, 0x13},   // and its segment-0 form
        {0x00400017u, 0x0040, 0x0017, 0x03},   // the shift flags
        {0x0040001Eu, 0x0040, 0x001E, 0x13},   // the keystroke buffer
        {0x00400100u, 0x0050, 0x0000, 0x03},   // past the data area, still one memory
        {0x0040FFFFu, 0x1000, 0x03FF, 0x13},   // the window's last byte
    };
    uint8_t n = 1;
    for (const Form& f : forms) {
        SCOPED_TRACE(testing::Message() << std::hex << f.constant << " " << f.seg << ":" << f.off
                                        << " mode " << int(f.mode));
        set_mode(f.mode);
        auto* mk = static_cast<uint8_t*>(MK_FP(f.seg, f.off));
        ASSERT_NE(mk, nullptr);
        // MK_FP, peek and poke need no flat window: they work everywhere.
        pokeb(f.seg, f.off, char(n));
        EXPECT_EQ(*mk, n);
        if (!pc::memory::window_at(uint16_t(f.constant >> 16))) {
            n++;
            continue;   // that address is taken here (the sanitizers' shadow)
        }
        uint8_t* p = flat(f.constant);
        EXPECT_EQ(*p, n) << "poke, then the constant";
        *p = uint8_t(n + 100);
        EXPECT_EQ(uint8_t(peekb(f.seg, f.off)), uint8_t(n + 100)) << "the constant, then peek";
        EXPECT_EQ(*mk, uint8_t(n + 100));
        // And a word across two bytes, through each.
        if (f.off < 0xFFFF && (f.constant & 0xFFFF) < 0xFFFF) {
            poke(f.seg, f.off, 0x1234 + n);
            EXPECT_EQ(p[0] | p[1] << 8, 0x1234 + n);
        }
        n++;
    }
}

// What the screen and the BIOS see of the constants: one memory.
TEST_F(Memory, TheScreenShowsWhatTheConstantsWrite) {
    if (!pc::memory::window_at(0xB800)) GTEST_SKIP() << "0xB8000000 is taken here";
    uint8_t* screen = flat(0xB8000000u);
    screen[(2 * 80 + 3) * 2] = 'Q';
    screen[(2 * 80 + 3) * 2 + 1] = 0x1E;
    REGS r{};
    r.h.ah = 0x02;
    r.x.dx = 0x0203;   // row 2, column 3
    int86(0x10, &r, &r);
    r.h.ah = 0x08;
    int86(0x10, &r, &r);
    EXPECT_EQ(r.x.ax, 0x1E51);
    // The video memory the display publishes is the same bytes.
    EXPECT_EQ(pc::video::text_cells()[(2 * 80 + 3) * 2], 'Q');

    set_mode(0x13);
    if (!pc::memory::window_at(0xA000)) return;
    flat(0xA0000000u)[10 * 320 + 20] = 42;
    r = REGS{};
    r.h.ah = 0x0D;
    r.x.cx = 20;
    r.x.dx = 10;
    int86(0x10, &r, &r);
    EXPECT_EQ(r.h.al, 42);
}

// The data area's fields where programs read them.
TEST_F(Memory, TheDataAreaDescribesTheScreen) {
    auto byte = [](uint16_t off) { return *static_cast<uint8_t*>(MK_FP(0x40, off)); };
    auto word = [&](uint16_t off) { return byte(off) | byte(uint16_t(off + 1)) << 8; };
    EXPECT_EQ(byte(0x49), 0x03);
    EXPECT_EQ(word(0x4A), 80);
    EXPECT_EQ(byte(0x84), 24);
    EXPECT_EQ(word(0x85), 16);
    EXPECT_EQ(word(0x13), 640) << "KB of memory";
    REGS r{};
    r.h.ah = 0x02;
    r.x.dx = 0x0507;
    int86(0x10, &r, &r);
    EXPECT_EQ(word(0x50), 0x0507) << "page 0's cursor, row in the high byte";
    set_mode(0x13);
    EXPECT_EQ(byte(0x49), 0x13);
    EXPECT_EQ(word(0x4A), 40);
    EXPECT_EQ(word(0x85), 8);
}

// Segment x 16 + offset, past 1 MB back to 0; a pointer keeps its segment.
TEST_F(Memory, SegmentsOverlapAndWrapAtOneMegabyte) {
    struct Same {
        uint16_t seg_a, off_a, seg_b, off_b;
    };
    const Same same[] = {
        {0x0040, 0x006C, 0x0000, 0x046C},
        {0xB800, 0x0000, 0xB000, 0x8000},
        {0x1234, 0x0005, 0x1000, 0x2345},
        {0xFFFF, 0x0010, 0x0000, 0x0000},   // the first vector
        {0xFFFF, 0xFFFF, 0x0000, 0xFFEF},
    };
    for (const Same& s : same) {
        SCOPED_TRACE(testing::Message() << std::hex << s.seg_a << ":" << s.off_a);
        pokeb(s.seg_a, s.off_a, 0x5A);
        EXPECT_EQ(uint8_t(peekb(s.seg_b, s.off_b)), 0x5A);
        pokeb(s.seg_b, s.off_b, 0x33);
        EXPECT_EQ(*static_cast<uint8_t*>(MK_FP(s.seg_a, s.off_a)), 0x33);
    }
    EXPECT_EQ(std::string(static_cast<const char*>(MK_FP(0xFFFF, 5)), 8), "06/10/92") << "the ROM's date";
    // Pointer arithmetic inside a segment, and the segment given back.
    auto* p = static_cast<uint8_t*>(MK_FP(0x2000, 0x0100));
    p[0x7000] = 9;
    EXPECT_EQ(peekb(0x2000, 0x7100), 9);
    EXPECT_EQ(FP_SEG(p + 0x7000), 0x2000);
    EXPECT_EQ(FP_OFF(p + 0x7000), 0x7100);
    auto* screen = static_cast<uint8_t*>(MK_FP(0xB800, 0));
    EXPECT_EQ(FP_SEG(screen + 160), 0xB800);
    EXPECT_EQ(FP_OFF(screen + 160), 160);
}

// The ROM: the 8 x 8 font's first half at F000:FA6E (under every form of
// that address), its second half behind 1Fh, the date and the model.
TEST_F(Memory, TheRomHoldsTheFontTheDateAndTheModel) {
    const auto* font = static_cast<const uint8_t*>(MK_FP(0xF000, 0xFA6E));
    EXPECT_EQ(std::memcmp(font, pc::font8x8, 128 * 8), 0);
    pc::FarAddr upper = pc::vector(0x1F);
    EXPECT_EQ(std::memcmp(MK_FP(upper.seg, upper.off), pc::font8x8[128], 128 * 8), 0);
    EXPECT_EQ(std::string(static_cast<const char*>(MK_FP(0xF000, 0xFFF5)), 8), "06/10/92");
    EXPECT_EQ(uint8_t(peekb(0xF000, 0xFFFE)), 0xFC);
    EXPECT_EQ(std::memcmp(MK_FP(0xFFA6, 0x000E), font, 1024), 0);

    const uint32_t forms[] = {0xF000FA6Eu, 0xFFA6000Eu, 0xF8007A6Eu, 0xFF000A6Eu};
    for (uint32_t c : forms) {
        if (!pc::memory::window_at(uint16_t(c >> 16))) continue;   // the sanitizers' shadow
        EXPECT_EQ(std::memcmp(flat(c), pc::font8x8, 128 * 8), 0) << std::hex << c;
    }
    if (pc::memory::window_at(0xF000)) {
        EXPECT_EQ(*flat(0xF000FFFEu), 0xFC);
    }
    // The ROM takes no write from poke, nor from a BIOS call that fills a
    // table at ES:DX when int86 left ES at FFFFh (FFFF:0000 is F000:FFF0).
    pokeb(0xF000, 0xFFFE, 0);
    poke(0xFFFF, 0x000E, 0);
    EXPECT_EQ(uint8_t(peekb(0xF000, 0xFFFE)), 0xFC);
    REGS dac{};
    dac.x.ax = 0x1017;   // read 5 DAC colours into ES:DX
    dac.x.cx = 5;
    int86(0x10, &dac, &dac);
    EXPECT_EQ(std::string(static_cast<const char*>(MK_FP(0xF000, 0xFFF5)), 8), "06/10/92");

    REGS r{};
    int86(0x11, &r, &r);
    EXPECT_EQ(r.x.ax & 0x30, 0x20) << "80-column colour screen";
    EXPECT_EQ(r.x.ax & 1, 1) << "a floppy drive";
    int86(0x12, &r, &r);
    EXPECT_EQ(r.x.ax, 640);
}

// Int 10h AX=1130h through the pseudo-registers: ES:BP to each font, CX and
// DL of the screen; and 'A' of the 8 x 8 ROM font is what outtextxy draws.
TEST_F(Memory, FontInformationPointsAtTheRomFonts) {
    struct Font {
        uint8_t bh;
        const uint8_t* want;
        std::size_t bytes;
    };
    const Font fonts[] = {
        {2, pc::font8x14[0], sizeof pc::font8x14},
        {3, pc::font8x8[0], sizeof pc::font8x8},
        {4, pc::font8x8[128], 128 * 8},
        {6, pc::font8x16[0], sizeof pc::font8x16},
    };
    for (const Font& f : fonts) {
        _AX = 0x1130;
        _BH = f.bh;
        _BP = 0;
        geninterrupt(0x10);
        SCOPED_TRACE(testing::Message() << "BH=" << int(f.bh) << " at " << std::hex << _ES << ":" << _BP);
        EXPECT_EQ(std::memcmp(MK_FP(_ES, _BP), f.want, f.bytes), 0);
        EXPECT_EQ(_CX, 16) << "the text screen's font, whatever was asked";
        EXPECT_EQ(_DL, 24);
    }
    _AX = 0x1130;
    _BH = 0;
    geninterrupt(0x10);
    pc::FarAddr v = pc::vector(0x1F);
    EXPECT_EQ(_ES, v.seg);
    EXPECT_EQ(_BP, v.off);

    // In 640x480 graphics: the screen's font is 8 x 16, 30 rows.
    int16_t gd = VGA, gm = VGAHI;
    initgraph(&gd, &gm, "");
    ASSERT_EQ(graphresult(), grOk);
    _AX = 0x1130;
    _BH = 3;
    geninterrupt(0x10);
    EXPECT_EQ(_CX, 16);
    EXPECT_EQ(_DL, 29);
    const auto* rom_a = static_cast<const uint8_t*>(MK_FP(_ES, _BP)) + 'A' * 8;
    EXPECT_EQ(std::memcmp(rom_a, static_cast<const uint8_t*>(MK_FP(0xF000, 0xFA6E)) + 'A' * 8, 8), 0);
    setcolor(WHITE);
    outtextxy(40, 50, "A");
    int lit = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            bool on = rom_a[y] & (0x80 >> x);
            lit += on;
            EXPECT_EQ(getpixel(40 + x, 50 + y), on ? WHITE : BLACK) << x << "," << y;
        }
    EXPECT_GT(lit, 10) << "'A' has pixels";
    closegraph();
}

}  // namespace

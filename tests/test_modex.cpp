// Mode 13h out of chain 4 as programs drove it: four planes written through
// the map mask, pages shown by the start address from the next retrace,
// 320x200 with four pages and 320x240 with three, scrolling by the start
// address and the pel panning, and stores to several planes at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "pc/conio.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/video.h"
#include "shown_frame.h"

namespace {

void bios(uint16_t ax) {
    REGS r{};
    r.x.ax = ax;
    int86(0x10, &r, &r);
}

uint8_t* a000() { return static_cast<uint8_t*>(MK_FP(0xA000, 0)); }

void wait_retrace() {
    while (inportb(0x3DA) & 0x08) {
    }
    while (!(inportb(0x3DA) & 0x08)) {
    }
}

void set_start(unsigned start) {
    outport(0x3D4, (start & 0xFF00) | 0x0C);
    outport(0x3D4, (start & 0xFF) << 8 | 0x0D);
}

// The usual sequence: chain 4 off, byte addressing; 240 lines if asked.
void unchain(bool lines240) {
    bios(0x0013);
    outport(0x3C4, 0x0604);
    outport(0x3D4, 0x0014);
    outport(0x3D4, 0xE317);
    if (!lines240) return;
    outportb(0x3C2, 0xE3);
    outport(0x3D4, 0x2C11);
    for (unsigned w : {0x0D06, 0x3E07, 0x4109, 0xEA10, 0xAC11, 0xDF12, 0xE715, 0x0616}) outport(0x3D4, w);
}

struct ModeX : kewotest::ShownFrame {
    uint8_t at(int x, int y) const { return pixel(x, y); }
};

// Each page drawn plane by plane: pixel x of page p is colour 10p + x mod 4
// + 1, and its first row white.
void draw_pages(int pages, unsigned page_bytes) {
    for (int q = 0; q < 4; ++q) {
        outport(0x3C4, (1u << q) << 8 | 0x02);
        for (int p = 0; p < pages; ++p) {
            std::memset(a000() + p * page_bytes, 10 * p + q + 1, page_bytes);
            std::memset(a000() + p * page_bytes, 15, 80);
        }
    }
}

TEST_F(ModeX, PagesShownByStartAddressAtTheRetrace) {
    struct Case {
        bool lines240;
        int pages, height;
    };
    for (const Case& c : {Case{false, 4, 200}, Case{true, 3, 240}}) {
        SCOPED_TRACE(c.height);
        unchain(c.lines240);
        const unsigned page_bytes = 80u * unsigned(c.height);
        draw_pages(c.pages, page_bytes);
        for (int p = 0; p < c.pages; ++p) {
            SCOPED_TRACE(p);
            set_start(p * page_bytes);
            wait_retrace();
            const auto& f = frame();
            ASSERT_EQ(f.width, 320);
            ASSERT_EQ(f.height, c.height);
            EXPECT_EQ(at(0, 0), 15);
            EXPECT_EQ(at(319, 0), 15);
            for (int x : {0, 1, 2, 3, 318})
                EXPECT_EQ(at(x, c.height - 1), 10 * p + x % 4 + 1) << x;
            EXPECT_EQ(at(160, 1), 10 * p + 1);
        }
    }
}

// A store to a page not shown changes nothing shown, until it is flipped to.
TEST_F(ModeX, HiddenPagesShowWhenFlippedTo) {
    unchain(false);
    draw_pages(2, 16000);
    set_start(16000);
    wait_retrace();
    frame();
    EXPECT_EQ(at(160, 1), 11);
    outport(0x3C4, 0x0102);
    a000()[0] = 77;   // page 0, plane 0
    frame();
    EXPECT_EQ(at(0, 0), 15);
    set_start(0);
    wait_retrace();
    frame();
    EXPECT_EQ(at(0, 0), 77);
    EXPECT_EQ(at(1, 0), 15);
}

TEST_F(ModeX, ScrollingByStartAddressAndPelPanning) {
    unchain(false);
    // Plane q holds colour q + 1 on row 0 and 5 + q below.
    for (int q = 0; q < 4; ++q) {
        outport(0x3C4, (1u << q) << 8 | 0x02);
        std::memset(a000(), 5 + q, 0x10000);
        std::memset(a000(), q + 1, 80);
    }
    set_start(80);   // a row down
    wait_retrace();
    frame();
    EXPECT_EQ(at(0, 0), 5);
    EXPECT_EQ(at(1, 0), 6);
    set_start(1);    // four pixels left
    wait_retrace();
    frame();
    EXPECT_EQ(at(0, 0), 1);
    EXPECT_EQ(at(315, 0), 4);
    EXPECT_EQ(at(316, 0), 5);   // row 1's first bytes
    // Pel panning (13h) moves by pixels: 256-colour mode pans in pairs of its halved dots.
    inportb(0x3DA);
    outportb(0x3C0, 0x33);
    outportb(0x3C0, 0x02);
    set_start(0);
    wait_retrace();
    frame();
    EXPECT_EQ(at(0, 0), 2);
    EXPECT_EQ(at(2, 0), 4);
}

// With every plane in the map mask a byte stored goes to all four: a
// clear is one memset; the bit mask and write mode 2 go through the card.
TEST_F(ModeX, StoresToSeveralPlanesAndThroughTheGraphicsController) {
    unchain(false);
    outport(0x3C4, 0x0F02);
    std::memset(a000(), 9, 16000);
    frame();
    for (int x : {0, 1, 2, 3, 200}) EXPECT_EQ(at(x, 100), 9) << x;
    // Planes 0 and 2 only.
    outport(0x3C4, 0x0502);
    std::memset(a000(), 3, 80);
    frame();
    EXPECT_EQ(at(0, 0), 3);
    EXPECT_EQ(at(1, 0), 9);
    EXPECT_EQ(at(2, 0), 3);
    // Write mode 2 with the map mask on plane 3: the colour's bits expand.
    outport(0x3C4, 0x0802);
    outport(0x3CE, 0x0205);
    a000()[80 * 50] = 0x0F;   // row 50: all bits set
    outport(0x3CE, 0x0005);
    frame();
    EXPECT_EQ(at(3, 50), 0xFF);
    EXPECT_EQ(at(2, 50), 9);
}

// Write mode 1 copies the four latches a read loaded: page 1 onto page 0,
// a byte loop and a string move, then a string store to all planes.
TEST_F(ModeX, LatchCopiesBetweenPagesAndStringInstructions) {
    unchain(false);
    draw_pages(2, 16000);
    outport(0x3C4, 0x0F02);
    outport(0x3CE, 0x0105);
    volatile uint8_t* p = a000();
    for (unsigned i = 80; i < 16000; ++i) p[i] = p[16000 + i];
    // Row 0 by one rep movsb, which reads and stores a byte at a time.
    void* dst = a000();
    const void* src = a000() + 16000;
    size_t n = 80;
    asm volatile("rep movsb" : "+D"(dst), "+S"(src), "+c"(n) : : "memory");
    outport(0x3CE, 0x0005);
    frame();
    for (int x : {0, 1, 2, 3, 317}) {
        EXPECT_EQ(at(x, 0), 15) << x;
        EXPECT_EQ(at(x, 100), 10 + x % 4 + 1) << x;
    }
    // rep stosb of 7 into two planes of row 10, a word store of 0A0Bh into
    // all four at row 20: bytes 0 and 1 (pixels 0-3 and 4-7).
    outport(0x3C4, 0x0302);
    dst = a000() + 80 * 10;
    n = 80;
    asm volatile("rep stosb" : "+D"(dst), "+c"(n) : "a"(7) : "memory");
    outport(0x3C4, 0x0F02);
    *reinterpret_cast<volatile uint16_t*>(a000() + 80 * 20) = 0x0A0B;
    frame();
    EXPECT_EQ(at(0, 10), 7);
    EXPECT_EQ(at(1, 10), 7);
    EXPECT_EQ(at(2, 10), 13);
    EXPECT_EQ(at(319, 10), 14);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(at(x, 20), x < 4 ? 0x0B : 0x0A) << x;
}

// Instructions the window does not decode run alone, twice: a 16-byte
// vector store of what plane 0 already holds still reaches the other
// planes, and a read-modify-write ORs into what it read.
TEST_F(ModeX, OtherInstructionsAreSteppedEveryByteSeen) {
    unchain(false);
    outport(0x3C4, 0x0102);
    std::memset(a000(), 5, 80);
    outport(0x3C4, 0x0E02);
    std::memset(a000(), 9, 80);
    outport(0x3C4, 0x0F02);
    const unsigned char fives[16] = {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
    asm volatile("movdqu (%1), %%xmm0\n\tmovdqu %%xmm0, (%0)" : : "r"(a000()), "r"(fives) : "xmm0", "memory");
    asm volatile("orb $2, (%0)" : : "r"(a000() + 20) : "memory");
    frame();
    for (int x = 0; x < 64; ++x) EXPECT_EQ(at(x, 0), 5) << x;
    for (int x = 64; x < 80; ++x) EXPECT_EQ(at(x, 0), x % 4 ? 9 : 5) << x;
    for (int x = 80; x < 84; ++x) EXPECT_EQ(at(x, 0), 7) << x;   // 5 | 2 from plane 0, to all four
}

}  // namespace

// Smooth scrolling in the 16-colour modes: the picture read from the start
// address a row every offset register's worth of bytes, shifted by the pel
// panning, split by the line compare, over the library's pages and the
// plane memory between and after them.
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

struct PlanarScroll : kewotest::ShownFrame {
    int w = 0, h = 0;
    void open(int mode) {
        int d = VGA, m = mode;
        initgraph(&d, &m, "");
        ASSERT_EQ(graphresult(), grOk);
        w = getmaxx() + 1;
        h = getmaxy() + 1;
    }
    void TearDown() override {
        closegraph();
        ShownFrame::TearDown();
    }
    // A picture where no pixel is its neighbours' colour, on the active page.
    void draw(int salt) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) putpixel(x, y, (x + 3 * y + salt) % 15 + 1);
    }
    std::vector<uint8_t> shot() { return frame().pixels; }
    static void start(unsigned byte) {
        outport(0x3D4, (byte & 0xFF00) | 0x0C);
        outport(0x3D4, (byte & 0xFF) << 8 | 0x0D);
    }
    static void pan(int pixels) {
        inportb(0x3DA);
        outportb(0x3C0, 0x33);   // pel panning, the display kept on
        outportb(0x3C0, uint8_t(pixels));
    }
};

// 640x480: pel panning 1-7 moves the picture a pixel at a time, a byte of
// start address is 8; the bytes past a row's end are the next row's.
TEST_F(PlanarScroll, PelPanningThenAByteStepSmoothly) {
    open(VGAHI);
    draw(0);
    const std::vector<uint8_t> whole = shot();
    ASSERT_EQ(frame_.width, w);
    for (int step = 1; step <= 15; ++step) {
        start(unsigned(step / 8));
        pan(step % 8);
        const std::vector<uint8_t> moved = shot();
        for (int y = 0; y < h - 1; y += 7)
            for (int x = 0; x < w; ++x) {
                const int from = x + step;
                const uint8_t want = from < w ? whole[y * w + from] : whole[(y + 1) * w + from - w];
                ASSERT_EQ(moved[y * w + x], want) << "step " << step << " at " << x << "," << y;
            }
    }
    // Back on the page's first byte, unpanned: today's picture exactly.
    start(0);
    pan(0);
    EXPECT_EQ(shot(), whole);
}

// A row of start address moves the picture up a row; past the page come
// the planes' bytes no page holds (a program's own stores there), and the
// line compare starts the rows below it at address 0.
TEST_F(PlanarScroll, StartAddressRowsAndLineCompare) {
    open(VGAHI);
    draw(0);
    const std::vector<uint8_t> whole = shot();
    a000()[80 * 480] = 0xF0;   // the first byte after the page: colour 15 in 4 pixels
    start(80);
    std::vector<uint8_t> moved = shot();
    for (int y = 0; y < h - 1; ++y)
        ASSERT_EQ(std::memcmp(&moved[y * w], &whole[(y + 1) * w], size_t(w)), 0) << "row " << y;
    EXPECT_EQ(moved[(h - 1) * w + 3], 15);
    EXPECT_EQ(moved[(h - 1) * w + 4], 0);
    EXPECT_EQ(moved[(h - 1) * w + w - 1], 0);
    // The line compare at 239 (bits 8 and 9 cleared in 07h and 09h).
    start(80 * 100);
    outport(0x3D4, 0xEF18);
    outport(0x3D4, 0x2E07);
    outport(0x3D4, 0x0009);
    moved = shot();
    for (int y = 0; y < h; y += 3) {
        const int from = y < 240 ? y + 100 : y - 240;
        ASSERT_EQ(std::memcmp(&moved[y * w], &whole[from * w], size_t(w)), 0) << "row " << y;
    }
}

// Rows of two scan lines (maximum scan line 1): each address row shown
// twice, and the preset row scan starts the first one on its second line.
TEST_F(PlanarScroll, PresetRowScanMovesUpWithinTallerRows) {
    open(VGAHI);
    draw(0);
    const std::vector<uint8_t> whole = shot();
    outport(0x3D4, 0x4109);   // line compare's bit 9 kept
    for (int preset = 0; preset <= 1; ++preset) {
        outport(0x3D4, preset << 8 | 0x08);
        const std::vector<uint8_t> moved = shot();
        for (int y = 0; y < h; ++y)
            ASSERT_EQ(std::memcmp(&moved[y * w], &whole[(y + preset) / 2 * w], size_t(w)), 0)
                << "preset " << preset << " row " << y;
    }
}

// 640x350, two pages 8000h apart: scrolling page 0 down runs through the
// memory between the pages into page 1; a row into page 1 is page 1 moved.
TEST_F(PlanarScroll, RowsPastAPageReachTheNext) {
    open(VGAMED);
    setactivepage(1);
    draw(7);
    setvisualpage(1);
    const std::vector<uint8_t> second = shot();
    setvisualpage(0);
    EXPECT_EQ(shot()[0], 0);
    start(0x8000 - 80 * 10);
    std::vector<uint8_t> moved = shot();
    for (int x = 0; x < w; ++x) ASSERT_EQ(moved[9 * w + x], 0) << x;   // between the pages
    for (int y = 10; y < h; ++y)
        ASSERT_EQ(std::memcmp(&moved[y * w], &second[(y - 10) * w], size_t(w)), 0) << "row " << y;
    start(0x8000 + 80);
    moved = shot();
    EXPECT_EQ(pc::video::visual_page(), 0);
    for (int y = 0; y < h - 1; ++y)
        ASSERT_EQ(std::memcmp(&moved[y * w], &second[(y + 1) * w], size_t(w)), 0) << "row " << y;
}

// An offset of 80 words makes rows of 160 bytes: a virtual screen 1280
// wide, each of its rows two of the library's, shown 640 at a time and
// scrolled across by start address and panning.
TEST_F(PlanarScroll, OffsetRegisterMakesAWiderVirtualScreen) {
    open(VGAHI);
    draw(0);
    const std::vector<uint8_t> whole = shot();
    auto virtual_pixel = [&](int x, int y) { return whole[(2 * y + x / w) * w + x % w]; };
    outport(0x3D4, 0x5013);
    const int across[] = {0, 3, 320 + 5, 640};
    for (int dx : across) {
        start(unsigned(dx / 8));
        pan(dx % 8);
        const std::vector<uint8_t> moved = shot();
        for (int y = 0; y < 240; y += 5)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(moved[y * w + x], virtual_pixel(x + dx, y)) << dx << " at " << x << "," << y;
        // Rows 240 on read the plane memory after the page: nothing drawn there.
        for (int x = 0; x < w; x += 9) ASSERT_EQ(moved[300 * w + x], 0) << dx << " at " << x;
    }
}

// What is sent stays what changed: a pixel drawn while scrolled sends its
// rows' tiles, and back on the page a pixel sends its own tile.
TEST_F(PlanarScroll, APixelSendsLittleScrolledOrNot) {
    open(VGAHI);
    draw(0);
    std::vector<pc::video::Rect> rects;
    bool full = false;
    auto sent = [&]() {
        pc::video::publish();
        rects.clear();
        pc::video::take(frame_, rects, full);
    };
    pan(3);
    sent();
    putpixel(100, 50, 0);
    sent();
    // The rows that differ, a row of tiles across.
    ASSERT_FALSE(full);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_LE(rects[0].y0, 50);
    EXPECT_GE(rects[0].y1, 50);
    EXPECT_LE(rects[0].y1 - rects[0].y0, 15);
    EXPECT_EQ(pixel(97, 50), 0);
    pan(0);
    sent();
    EXPECT_EQ(pixel(100, 50), 0);
    putpixel(200, 60, 0);
    sent();
    ASSERT_FALSE(full);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_LE(rects[0].x1 - rects[0].x0, 63);
    EXPECT_LE(rects[0].y1 - rects[0].y0, 63);
    EXPECT_EQ(pixel(200, 60), 0);
}

}  // namespace

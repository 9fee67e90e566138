// putpixel as a program compiles it: inline in the caller while nothing is
// asked for, the library's call otherwise. What the call did around the
// store must still happen: the drawing counted where the hosts look, a frame
// a host asked for published, an interrupt that came during the store run.
#include <gtest/gtest.h>

#include "pc/dos.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "pc/video.h"

namespace {

struct Pixel : ::testing::Test {
    void SetUp() override {
        pc::reset();
        int16_t gd = EGA, gm = EGAHI;   // two pages
        initgraph(&gd, &gm, "");
        ASSERT_EQ(graphresult(), grOk);
    }
    void TearDown() override {
        closegraph();
        pc::reset();
    }
};

// The headless host tells a program that draws from one that waits by
// touched(); screen().generation moves whenever a pixel may have changed.
TEST_F(Pixel, ItsDrawingIsCountedOnThePageItLandsOn) {
    uint64_t gen = pc::screen().generation, touched = pc::video::touched();
    putpixel(1, 1, RED);
    EXPECT_NE(pc::screen().generation, gen) << "shown page";
    EXPECT_GT(pc::video::touched(), touched) << "shown page";

    setactivepage(1);
    gen = pc::screen().generation;
    touched = pc::video::touched();
    putpixel(2, 2, GREEN);
    EXPECT_NE(pc::screen().generation, gen) << "hidden page";
    EXPECT_EQ(pc::video::touched(), touched) << "a hidden page is no drawing on the screen";
    setvisualpage(1);
    EXPECT_EQ(getpixel(2, 2), unsigned(GREEN));
    setactivepage(0);
    EXPECT_EQ(getpixel(1, 1), unsigned(RED));
    EXPECT_EQ(getpixel(2, 2), unsigned(BLACK));

    touched = pc::video::touched();
    EXPECT_EQ(pc::video::touched(), touched) << "no drawing, no count";
}

// A host's request for a frame is answered at the next putpixel, with the
// pixel in it.
TEST_F(Pixel, AFrameAskedForIsPublishedAtTheNextPixel) {
    pc::video::publish();
    uint64_t serial = pc::video::published();
    putpixel(10, 10, YELLOW);
    EXPECT_EQ(pc::video::published(), serial) << "nothing asked for: no publish";
    pc::video::request_publish();
    putpixel(11, 10, YELLOW);
    EXPECT_NE(pc::video::published(), serial);
    pc::video::Frame frame;
    std::vector<pc::video::Rect> rects;
    bool full = false;
    ASSERT_TRUE(pc::video::take(frame, rects, full));
    EXPECT_EQ(frame.pixels[10 * 640 + 10], YELLOW);
    EXPECT_EQ(frame.pixels[10 * 640 + 11], YELLOW);
}

// Outside graphics mode the inline path stores nothing (its page is gone).
TEST_F(Pixel, NothingIsStoredOnceGraphicsIsOff) {
    restorecrtmode();
    putpixel(3, 3, WHITE);
    EXPECT_EQ(getpixel(3, 3), 0u);
    setgraphmode(getgraphmode());
    EXPECT_EQ(getpixel(3, 3), 0u);
    putpixel(3, 3, WHITE);
    EXPECT_EQ(getpixel(3, 3), unsigned(WHITE));
}

// A mode set through the BIOS leaves the library's clip at initgraph's
// screen: a page smaller than it takes pixels only inside itself.
TEST_F(Pixel, APageSmallerThanTheClipTakesOnlyItsOwnPixels) {
    REGS r{};
    r.x.ax = 0x000D;   // 320 x 200, 16 colours
    int86(0x10, &r, &r);
    ASSERT_EQ(pc::video::width(), 320);
    putpixel(10, 10, LIGHTRED);
    putpixel(600, 10, LIGHTRED);    // beyond the page's row
    putpixel(10, 300, LIGHTRED);    // beyond its last row
    putpixel(319, 199, LIGHTRED);
    const uint8_t* page = pc::video::page(0);
    EXPECT_EQ(page[10 * 320 + 10], LIGHTRED);
    EXPECT_EQ(page[199 * 320 + 319], LIGHTRED);
    long lit = 0;
    for (int i = 0; i < 320 * 200; ++i) lit += page[i] != 0;
    EXPECT_EQ(lit, 2) << "the pixels beyond the page wrapped onto it";
}

}  // namespace

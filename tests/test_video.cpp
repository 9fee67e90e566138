// The video hardware and the frame it publishes to hosts: changed
// rectangles, whole frames after mode and palette changes, the text screen
// at B800:0000.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "pc/dos.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "pc/conio.h"
#include "pc/video.h"

namespace {

struct Video : ::testing::Test {
    void SetUp() override { pc::reset(); }
    void TearDown() override { pc::reset(); }
    // Takes everything published so far, so a test sees only its own changes.
    void drain() {
        pc::video::publish();
        rects.clear();
        pc::video::take(frame, rects, full);
        rects.clear();
    }
    bool take() {
        pc::video::publish();
        rects.clear();
        return pc::video::take(frame, rects, full);
    }
    pc::video::Frame frame;
    std::vector<pc::video::Rect> rects;
    bool full = false;
};

TEST_F(Video, StartsInTextModeAndAFirstTakeIsWhole) {
    ASSERT_TRUE(take());
    EXPECT_TRUE(full);
    EXPECT_FALSE(frame.graphics);
    EXPECT_FALSE(frame.wanted);
    EXPECT_EQ(frame.width, 640);
    EXPECT_EQ(frame.height, 400);
    ASSERT_EQ(frame.pixels.size(), 640u * 400u);
    EXPECT_FALSE(take()) << "nothing changed since";
}

TEST_F(Video, DrawingPublishesOnlyItsRectangle) {
    int16_t gd = DETECT, gm = 0;
    initgraph(&gd, &gm, "");
    drain();
    ASSERT_TRUE(frame.graphics);
    ASSERT_TRUE(frame.wanted);
    setfillstyle(SOLID_FILL, RED);
    bar(10, 20, 30, 25);
    ASSERT_TRUE(take());
    EXPECT_FALSE(full);
    // The change as the 16-pixel tiles it falls in.
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0], (pc::video::Rect{0, 16, 31, 31}));
    EXPECT_EQ(frame.pixels[20 * 640 + 10], RED);
    EXPECT_EQ(frame.pixels[25 * 640 + 30], RED);
    EXPECT_EQ(frame.pixels[26 * 640 + 30], BLACK);
    closegraph();
}

// Whatever the pattern, every changed pixel reaches the frame, the
// rectangles stay within the 16-pixel tiles the change touched, and a take
// after nothing changed has nothing to convert.
TEST_F(Video, EveryPatternOfChangeReachesTheFrameAtItsTilesCost) {
    struct Case {
        const char* name;
        std::function<void()> draw;
        long most;   // pixels the rectangles may cover
    } cases[] = {
        {"scattered points", [] {
             for (int i = 0; i < 40; ++i) putpixel((i * 151) % 640, (i * 97) % 480, i % 15 + 1);
         }, 40L * 256},
        {"a diagonal line", [] { line(0, 0, 479, 479); }, 2L * 30 * 256},
        {"a one-pixel line", [] { line(300, 200, 300, 200); }, 256},
        {"a full-screen fill", [] { setfillstyle(SOLID_FILL, CYAN); bar(0, 0, 639, 479); }, 640L * 480},
    };
    int16_t gd = DETECT, gm = 0;
    initgraph(&gd, &gm, "");
    for (const Case& c : cases) {
        cleardevice();
        drain();
        c.draw();
        ASSERT_TRUE(take()) << c.name;
        EXPECT_FALSE(full) << c.name;
        pc::Screen sc = pc::screen();
        ASSERT_EQ(frame.pixels.size(), std::size_t(sc.width) * sc.height);
        EXPECT_EQ(std::memcmp(frame.pixels.data(), sc.pixels, frame.pixels.size()), 0) << c.name;
        long area = 0;
        for (const pc::video::Rect& r : rects) area += long(r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1);
        EXPECT_GT(area, 0) << c.name;
        EXPECT_LE(area, c.most) << c.name;
        EXPECT_FALSE(take()) << c.name << ": nothing changed since";
        EXPECT_TRUE(rects.empty()) << c.name;
    }
    closegraph();
}

TEST_F(Video, PaletteChangeMakesAWholeFrameWithTheNewColour) {
    int16_t gd = DETECT, gm = 0;
    initgraph(&gd, &gm, "");
    drain();
    pc::video::set_dac(pc::video::palette_register(BLUE), 63, 0, 0);
    ASSERT_TRUE(take());
    EXPECT_TRUE(full);
    EXPECT_EQ(frame.rgb[BLUE], 0xFF0000u);
    uint32_t rgb[16];
    pc::current_rgb(rgb);
    EXPECT_EQ(rgb[BLUE], 0xFF0000u);
    EXPECT_EQ(rgb[GREEN], pc::palette[GREEN]);
    closegraph();
}

TEST_F(Video, DefaultColoursAreTheStandardSixteen) {
    uint32_t rgb[16];
    pc::current_rgb(rgb);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(rgb[i], pc::palette[i]) << "index " << i;
}

TEST_F(Video, TextWrittenThroughAFarPointerIsShown) {
    drain();
    auto* cells = static_cast<uint8_t*>(MK_FP(0xB800, 0));
    ASSERT_NE(cells, nullptr);
    cells[(2 * 80 + 3) * 2] = 0xDB;      // a full block
    cells[(2 * 80 + 3) * 2 + 1] = 0x1E;  // yellow on blue
    ASSERT_TRUE(take());
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0], (pc::video::Rect{16, 32, 31, 47})) << "the cell's tile";
    EXPECT_EQ(frame.pixels[40 * 640 + 28], YELLOW);
}

TEST_F(Video, HiddenPagesAndOutOfRangeAreSafe) {
    EXPECT_EQ(pc::video::page(0), nullptr) << "text mode has no graphics page";
    pc::video::set_mode(pc::video::Kind::graphics, 640, 350, 2);
    ASSERT_NE(pc::video::page(1), nullptr);
    EXPECT_EQ(pc::video::page(2), nullptr);
    pc::video::set_active_page(7);
    EXPECT_EQ(pc::video::active_page(), 0);
    drain();
    pc::video::set_active_page(1);
    pc::video::active()[0] = WHITE;
    pc::video::touch_active(0, 0, 0, 0);
    EXPECT_FALSE(take()) << "a hidden page changes nothing shown";
    pc::video::set_visual_page(1);
    ASSERT_TRUE(take());
    EXPECT_TRUE(full);
    EXPECT_EQ(frame.pixels[0], WHITE);
    pc::video::touch(0, -50, -50, 100000, 100000);   // clipped, no harm
}

}  // namespace

namespace {

// Input queued from another thread reaches the devices only when the
// program's thread delivers it, in order, and wakes a rest at once.
TEST(Input, QueuedFromAnotherThreadIsDeliveredInOrder) {
    pc::reset();
    std::thread feeder([] {
        pc::input::mouse_move(100, 50);
        pc::input::key(pc::input::Key{0x1E, false, 0x1E61, true});   // 'a'
        pc::input::key(pc::input::Key{0x1E, false, 0x1E61, false});  // its release buffers nothing
        pc::input::key(pc::input::Key{0x3B, false, 0x3B00, true});   // F1
    });
    feeder.join();
    EXPECT_TRUE(pc::input::queued());
    EXPECT_EQ(pc::keyboard::waiting(), 0u) << "nothing before delivery";
    EXPECT_TRUE(pc::input::rest(std::chrono::seconds(5))) << "input waiting: no rest";
    EXPECT_TRUE(pc::input::deliver());
    EXPECT_FALSE(pc::input::deliver());
    EXPECT_EQ(pc::mouse::cursor().x, 100);
    ASSERT_EQ(pc::keyboard::waiting(), 3u);
    EXPECT_EQ(getch(), 'a');
    EXPECT_EQ(getch(), 0);
    EXPECT_EQ(getch(), 0x3B);
}

TEST(Input, WakeEndsARest) {
    pc::reset();
    std::thread waker([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        pc::input::wake();
    });
    EXPECT_FALSE(pc::input::rest(std::chrono::seconds(30)));
    waker.join();
}

}  // namespace

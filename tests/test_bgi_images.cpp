// Images: sizes, the saved header, putimage's five operations, clipping,
// and buffers no getimage could have written.
#include <cstring>

#include "bgi_canvas.h"

namespace {

using namespace bgitest;

class Images : public Bgi {};

TEST_F(Images, SizesFollowThePlanesAndStopAt64K) {
    struct Case {
        int l, t, r, b;
        unsigned want;
    } cases[] = {
        {0, 0, 0, 0, 8},           // one pixel: header, four planes of one byte
        {0, 0, 7, 0, 8},
        {0, 0, 8, 0, 12},          // nine pixels need two bytes a plane
        {10, 10, 0, 0, 92},        // corners in any order: 11 x 11
        {0, 0, 639, 203, 65284},   // the largest full-width image
        {0, 0, 639, 204, 0xFFFF},  // one row more: too large
        {0, 0, 639, 479, 0xFFFF},
        {-32768, -32768, 32767, 32767, 0xFFFF},
        {INT32_MIN, 0, INT32_MAX, 0, 0xFFFF},
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0xFFFF},  // no overflow on the way
        {0, 0, 65535, 0, 32772},                               // the widest a word holds
        {0, 0, 65536, 0, 0xFFFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(imagesize(c.l, c.t, c.r, c.b), c.want) << c.l << "," << c.t << "," << c.r << "," << c.b;
        EXPECT_EQ(graphresult(), c.want == 0xFFFF ? grError : grOk);
    }
}

TEST_F(Images, GetimageWritesItsSizeAndNoMore) {
    for (int c = 0; c < 16; ++c) putpixel(10 + c, 20, c);
    unsigned n = imagesize(10, 20, 25, 22);
    std::vector<uint8_t> buf(n + 32, 0xAA);
    getimage(10, 20, 25, 22, buf.data());
    uint16_t w1, h1;
    std::memcpy(&w1, buf.data(), 2);
    std::memcpy(&h1, buf.data() + 2, 2);
    EXPECT_EQ(w1, 15) << "width less one";
    EXPECT_EQ(h1, 2) << "height less one";
    for (std::size_t i = n; i < buf.size(); ++i) ASSERT_EQ(buf[i], 0xAA) << "byte " << i << " past imagesize";
    // Row 0, plane 0 (bit 0 of each index): colours 0..15 from the left.
    EXPECT_EQ(buf[4], 0x55);
    EXPECT_EQ(buf[5], 0x55);
    // Plane 3 (bit 3): the right half of the row.
    EXPECT_EQ(buf[4 + 3 * 2], 0x00);
    EXPECT_EQ(buf[4 + 3 * 2 + 1], 0xFF);

    // Too large: nothing written, an error.
    std::vector<uint8_t> small(64, 0xAA);
    getimage(0, 0, 639, 479, small.data());
    EXPECT_EQ(graphresult(), grError);
    for (uint8_t b : small) ASSERT_EQ(b, 0xAA);
}

// The screen with many colours, to copy from and onto.
void stripes() {
    for (int x = 0; x < 640; ++x) {
        setcolor(x % 16);
        line(x, 0, x, 479);
    }
    for (int y = 0; y < 480; y += 3) {
        setcolor((y / 3) % 16);
        line(0, y, 639, y);
    }
}

TEST_F(Images, PutimageAppliesEachOperation) {
    // Source: every index 0..15 in one row; destination rows of two colours.
    for (int c = 0; c < 16; ++c) putpixel(c, 0, c);
    std::vector<uint8_t> img(imagesize(0, 0, 15, 0));
    getimage(0, 0, 15, 0, img.data());
    struct Case {
        int op;
        const char* what;
        uint8_t (*f)(uint8_t src, uint8_t dst);
    } cases[] = {
        {COPY_PUT, "copy", [](uint8_t s, uint8_t) { return s; }},
        {XOR_PUT, "xor", [](uint8_t s, uint8_t d) { return uint8_t(s ^ d); }},
        {OR_PUT, "or", [](uint8_t s, uint8_t d) { return uint8_t(s | d); }},
        {AND_PUT, "and", [](uint8_t s, uint8_t d) { return uint8_t(s & d); }},
        {NOT_PUT, "not", [](uint8_t s, uint8_t) { return uint8_t(~s & 15); }},
    };
    for (const Case& c : cases) {
        for (uint8_t dst : {uint8_t(0), uint8_t(5), uint8_t(10), uint8_t(15)}) {
            setfillstyle(SOLID_FILL, dst);
            bar(0, 10, 40, 10);
            putimage(8, 10, img.data(), c.op);
            for (int x = 0; x <= 40; ++x) {
                uint8_t want = x >= 8 && x < 24 ? c.f(uint8_t(x - 8), dst) : dst;
                ASSERT_EQ(getpixel(x, 10), want) << c.what << " over " << int(dst) << " at x " << x;
            }
        }
    }
    putimage(8, 10, img.data(), 5);
    EXPECT_EQ(graphresult(), grError) << "no such operation";
}

TEST_F(Images, CopyRoundTripsAndXorTwiceRestores) {
    stripes();
    Canvas before = grab();
    std::vector<uint8_t> img(imagesize(100, 100, 199, 149));
    getimage(100, 100, 199, 149, img.data());
    putimage(300, 200, img.data(), COPY_PUT);
    Canvas want = before;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) want.set(300 + x, 200 + y, before.at(100 + x, 100 + y));
    EXPECT_EQ(diff(want, grab()), "");
    putimage(33, 77, img.data(), XOR_PUT);
    putimage(33, 77, img.data(), XOR_PUT);
    EXPECT_EQ(diff(want, grab()), "");
}

TEST_F(Images, PutimageClipsToTheViewportAndScreen) {
    stripes();
    std::vector<uint8_t> img(imagesize(0, 0, 19, 9));
    getimage(0, 0, 19, 9, img.data());
    Canvas src = grab();
    struct Case {
        int x, y;
        bool viewport;
    } cases[] = {
        {-5, -3, false}, {630, 475, false}, {-30000, 0, false}, {INT32_MAX, INT32_MAX, false},
        {-5, -3, true}, {95, 45, true}, {50, 20, true},
    };
    for (const Case& c : cases) {
        setviewport(0, 0, maxx, maxy, 1);
        cleardevice();
        int ox = 0, oy = 0, l = 0, t = 0, r = maxx, b = maxy;
        if (c.viewport) {
            setviewport(200, 100, 299, 149, 1);
            ox = 200, oy = 100, l = 200, t = 100, r = 299, b = 149;
        }
        putimage(c.x, c.y, img.data(), COPY_PUT);
        Canvas want = blank();
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x) {
                long long px = (long long)ox + c.x + x, py = (long long)oy + c.y + y;
                if (px >= l && px <= r && py >= t && py <= b) want.set(int(px), int(py), src.at(x, y));
            }
        EXPECT_EQ(diff(want, grab()), "") << c.x << "," << c.y << (c.viewport ? " in the viewport" : "");
    }
}

TEST_F(Images, MalformedBuffersDrawNothing) {
    // Headers no imagesize could have sized, in a buffer just big enough for
    // the header: nothing may be read past it.
    struct Case {
        uint16_t w1, h1;
    } cases[] = {{0xFFFF, 0xFFFF}, {999, 999}, {639, 204}, {0, 0xFFFF}};
    for (const Case& c : cases) {
        cleardevice();
        std::vector<uint8_t> hdr(4);
        std::memcpy(hdr.data(), &c.w1, 2);
        std::memcpy(hdr.data() + 2, &c.h1, 2);
        putimage(0, 0, hdr.data(), COPY_PUT);
        EXPECT_EQ(graphresult(), grError) << c.w1 << "x" << c.h1;
        EXPECT_EQ(diff(blank(), grab()), "");
    }
    putimage(0, 0, nullptr, COPY_PUT);
    EXPECT_EQ(diff(blank(), grab()), "");
}

}  // namespace

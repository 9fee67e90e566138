// What the graphics library's tests share: the screen as a plain copy to
// compare whole, small hand-drawn grids of hex digits, and a fixture that
// starts a mode and clears the screen.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "pc/graphics.h"
#include "pc/machine.h"

namespace bgitest {

struct Canvas {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    uint8_t at(int x, int y) const { return px[std::size_t(y) * w + x]; }
    void set(int x, int y, uint8_t c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[std::size_t(y) * w + x] = c;
    }
    void paint(const std::function<bool(int, int)>& in, uint8_t c) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (in(x, y)) px[std::size_t(y) * w + x] = c;
    }
    long count(uint8_t c) const {
        long n = 0;
        for (uint8_t p : px) n += p == c;
        return n;
    }
};

// The page shown.
inline Canvas grab() {
    pc::Screen s = pc::screen();
    Canvas c{s.width, s.height, {}};
    if (s.pixels) c.px.assign(s.pixels, s.pixels + std::size_t(s.width) * s.height);
    return c;
}

inline Canvas blank(uint8_t colour = 0) {
    pc::Screen s = pc::screen();
    return Canvas{s.width, s.height, std::vector<uint8_t>(std::size_t(s.width) * s.height, colour)};
}

// Empty when equal; otherwise the first differing pixel and how many differ.
inline std::string diff(const Canvas& want, const Canvas& got) {
    if (want.w != got.w || want.h != got.h || want.px.size() != got.px.size())
        return "size " + std::to_string(got.w) + "x" + std::to_string(got.h) + ", want " +
               std::to_string(want.w) + "x" + std::to_string(want.h);
    std::string first;
    long count = 0;
    for (int y = 0; y < want.h; ++y)
        for (int x = 0; x < want.w; ++x)
            if (want.at(x, y) != got.at(x, y) && count++ == 0)
                first = "(" + std::to_string(x) + "," + std::to_string(y) + ") is " +
                        std::to_string(got.at(x, y)) + ", want " + std::to_string(want.at(x, y));
    return count ? first + "; " + std::to_string(count) + " pixels differ" : "";
}

// Hex digits ('.' = 0) placed at (ox, oy) on a screen of `bg`.
inline Canvas grid(int ox, int oy, const std::vector<std::string>& rows, uint8_t bg = 0) {
    Canvas c = blank(bg);
    for (int y = 0; y < int(rows.size()); ++y)
        for (int x = 0; x < int(rows[y].size()); ++x) {
            char ch = rows[y][x];
            c.set(ox + x, oy + y, ch == '.' ? 0 : uint8_t(std::stoi(std::string(1, ch), nullptr, 16)));
        }
    return c;
}

// The rectangle [x0,x1] x [y0,y1] of the shown page as hex digits, '.' for 0.
inline std::vector<std::string> rows_of(int x0, int y0, int x1, int y1) {
    Canvas c = grab();
    std::vector<std::string> out;
    for (int y = y0; y <= y1; ++y) {
        std::string r;
        for (int x = x0; x <= x1; ++x) {
            uint8_t p = c.at(x, y);
            r += p ? "0123456789ABCDEF"[p] : '.';
        }
        out.push_back(r);
    }
    return out;
}

inline std::string joined(const std::vector<std::string>& rows) {
    std::string s;
    for (const std::string& r : rows) s += r + "\n";
    return s;
}

// Graphics started in `mode` of the VGA driver, the screen black.
class Bgi : public ::testing::Test {
protected:
    void start(int driver = VGA, int mode = VGAHI) {
        pc::reset();
        int d = driver, m = mode;
        initgraph(&d, &m, "");
        ASSERT_EQ(graphresult(), grOk);
        maxx = getmaxx();
        maxy = getmaxy();
    }
    void SetUp() override { start(); }
    void TearDown() override { closegraph(); }
    int maxx = 0, maxy = 0;
};

}  // namespace bgitest

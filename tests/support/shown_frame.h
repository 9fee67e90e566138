// A fixture for tests that read what the hosts would show: the PC reset
// around each test, and the frame they take after a publish.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pc/machine.h"
#include "pc/video.h"

namespace kewotest {

struct ShownFrame : ::testing::Test {
    void SetUp() override { pc::reset(); }
    void TearDown() override { pc::reset(); }
    // The frame the hosts take after a publish.
    const pc::video::Frame& frame() {
        pc::video::publish();
        std::vector<pc::video::Rect> rects;
        bool full = false;
        pc::video::take(frame_, rects, full);
        return frame_;
    }
    // A pixel of the frame last taken.
    uint8_t pixel(int x, int y) const { return frame_.pixels[std::size_t(y) * frame_.width + x]; }
    pc::video::Frame frame_;
};

}  // namespace kewotest

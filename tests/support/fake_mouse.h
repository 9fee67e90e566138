// A stand-in mouse driver on vector 33h for tests of the toolkit's drawing
// and click logic. It notes "show", "hide" and "read" in the graphics op log,
// so one log shows drawing and driver requests interleaved, and it answers
// position reads from a script: a queue, then a fixed answer for ever. A
// bound on reads makes a loop that never ends fail loudly instead of hanging.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <vector>

#include <gtest/gtest.h>

#include <memory>

#include "kewo/mouse.h"
#include "kewo/window.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace kewotest {

struct MouseRead {
    uint16_t buttons = 0;   // bit 0 left, bit 1 right
    int16_t x = 0, y = 0;
};

class FakeMouse {
public:
    explicit FakeMouse(long limit = 100000) : limit_(limit), hook_(0x33, &FakeMouse::handler, this) {}

    void script(std::vector<MouseRead> queue, MouseRead rest) {
        queue_.assign(queue.begin(), queue.end());
        rest_ = rest;
    }
    long reads() const { return reads_; }
    bool shown() const { return shown_; }
    std::size_t queued() const { return queue_.size(); }

private:
    static void handler(REGS& r, SREGS&, void* ctx) {
        auto* self = static_cast<FakeMouse*>(ctx);
        switch (r.x.ax) {
        case 0: r.x.ax = 0xFFFF; r.x.bx = 2; break;
        case 1: self->shown_ = true; pc::oplog_note("show"); break;
        case 2: self->shown_ = false; pc::oplog_note("hide"); break;
        case 3: self->read(r); break;
        default: break;
        }
    }

    void read(REGS& r) {
        if (++reads_ > limit_) {
            std::fprintf(stderr, "fake mouse: more than %ld reads, the code under test never stops\n", limit_);
            std::abort();
        }
        MouseRead m = rest_;
        if (!queue_.empty()) {
            m = queue_.front();
            queue_.pop_front();
        }
        pc::oplog_note("read", {m.buttons, m.x, m.y});
        r.x.bx = m.buttons;
        r.x.cx = uint16_t(m.x);
        r.x.dx = uint16_t(m.y);
    }

    long limit_;
    long reads_ = 0;
    bool shown_ = false;
    std::deque<MouseRead> queue_;
    MouseRead rest_;
    pc::VectorHook hook_;
};

// The toolkit on a fresh PC: graphics on, the fake driver open, the cursor shown.
class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override {
        pc::reset();
        Mouse = MouseStruc{};
        fake_ = std::make_unique<FakeMouse>();
        OpenGraph();
        OpenMouse();
        ShowMouse();
        ASSERT_EQ(Mouse.present, 1);
    }
    void TearDown() override { fake_.reset(); }

    std::unique_ptr<FakeMouse> fake_;
};

}  // namespace kewotest

// The toolkit's mouse interface against a fake driver on vector 33h that
// records every request and answers position reads from a script, and one
// short run against the PC's own driver.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "kewo/mouse.h"
#include "pc/conio.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace {

// Taken before main runs any toolkit code: the record must start all zero.
const MouseStruc mouse_at_start = Mouse;

struct Req {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, es = 0;
    bool operator==(const Req&) const = default;
};

std::string show(const std::vector<Req>& v) {
    std::string s;
    char buf[64];
    for (const Req& r : v) {
        std::snprintf(buf, sizeof buf, "{ax %X bx %X cx %X dx %X es %X} ", r.ax, r.bx, r.cx, r.dx, r.es);
        s += buf;
    }
    return s.empty() ? "(none)" : s;
}

std::string show(const MouseStruc& m) {
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "present %d x %d y %d leftdn %d rightdn %d leftup %d rightup %d lefthit %d righthit %d visible %d",
                  m.present, m.x, m.y, m.leftdn, m.rightdn, m.leftup, m.rightup, m.lefthit, m.righthit,
                  m.visible);
    return buf;
}

bool same(const MouseStruc& a, const MouseStruc& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct Read {
    uint16_t buttons = 0;
    int16_t x = 0, y = 0;
};
struct Release {
    uint16_t count = 0;
    int16_t x = 0, y = 0;
};

// Records every request; answers reads from a queue, then a fixed answer for
// ever. It can push a key or start reporting a press after a number of
// reads, to end a WaitBtn, and aborts past a bound so a wait that never
// ends fails instead of hanging.
struct FakeDriver {
    uint16_t reset_ax = 0xFFFF;
    std::deque<Read> reads;
    Read rest;
    Release release[2];
    long key_after = -1;          // reads after which `key` is pushed
    uint8_t key = 0;
    bool key_extended = false;
    long limit = 100000;

    std::vector<Req> calls;
    long read_count = 0;

    static void handler(REGS& r, SREGS& s, void* ctx) { static_cast<FakeDriver*>(ctx)->answer(r, s); }

    void answer(REGS& r, SREGS& s) {
        calls.push_back({r.x.ax, r.x.bx, r.x.cx, r.x.dx, s.es});
        switch (r.x.ax) {
        case 0:
            r.x.ax = reset_ax;
            r.x.bx = 2;
            break;
        case 3: {
            if (++read_count > limit) {
                std::fprintf(stderr, "fake driver: more than %ld reads, the wait never ends\n", limit);
                std::abort();
            }
            Read m = rest;
            if (!reads.empty()) {
                m = reads.front();
                reads.pop_front();
            }
            r.x.bx = m.buttons;
            r.x.cx = uint16_t(m.x);
            r.x.dx = uint16_t(m.y);
            if (read_count == key_after) {
                if (key_extended)
                    pc::keyboard::push_extended(key);
                else
                    pc::keyboard::push_char(key);
            }
            break;
        }
        case 6:
            if (r.x.bx < 2) {
                const Release& rel = release[r.x.bx];
                r.x.ax = 0;
                r.x.bx = rel.count;
                r.x.cx = uint16_t(rel.x);
                r.x.dx = uint16_t(rel.y);
            }
            break;
        default:
            break;
        }
    }
};

// Every request a function makes, for a table that maps calls to registers.
std::vector<uint16_t> functions(const std::vector<Req>& v) {
    std::vector<uint16_t> f;
    for (const Req& r : v) f.push_back(r.ax);
    return f;
}

class MouseIface : public ::testing::Test {
protected:
    FakeDriver fake;
    std::unique_ptr<pc::VectorHook> hook;

    void SetUp() override {
        pc::reset();
        Mouse = MouseStruc{};
        hook = std::make_unique<pc::VectorHook>(0x33, &FakeDriver::handler, &fake);
    }
    void TearDown() override {
        hook.reset();
        Mouse = MouseStruc{};
        pc::reset();
    }
    // Opened and shown, with the record of those two requests dropped.
    void open_shown() {
        OpenMouse();
        ASSERT_EQ(Mouse.present, 1);
        ShowMouse();
        fake.calls.clear();
    }
};

// Every member set to a value no function here would write by itself.
MouseStruc sentinels(int16_t present) {
    MouseStruc m;
    m.present = present;
    m.x = 123;
    m.y = 45;
    m.leftdn = 1;
    m.rightdn = 2;
    m.leftup = 3;
    m.rightup = 4;
    m.lefthit = 1;
    m.righthit = 1;
    m.visible = 1;
    return m;
}

// With the mouse absent every driver function is a no-op: no request, no
// member changed.
void expect_all_silent(FakeDriver& fake, const MouseStruc& before) {
    unsigned char shape[64] = {};
    fake.calls.clear();
    ShowMouse();
    HideMouse();
    SetMousePosition(10, 20);
    SetMouseLimits(0, 0, 100, 100);
    ReadMouseDown();
    ReadMouseUp();
    ChangeMouse(shape, 1, 1);
    CloseMouse();
    EXPECT_EQ(fake.calls, std::vector<Req>{}) << show(fake.calls);
    EXPECT_TRUE(same(Mouse, before)) << show(Mouse) << " vs " << show(before);
}

TEST(MouseRecord, AllZeroAtProgramStart) {
    EXPECT_TRUE(same(mouse_at_start, MouseStruc{})) << show(mouse_at_start);
}

TEST_F(MouseIface, EmptyVectorMeansNoDriver) {
    pc::FarAddr saved = pc::vector(0x33);
    pc::set_vector(0x33, {});
    MouseStruc before = sentinels(1);   // as if left open by an earlier run
    Mouse = before;
    OpenMouse();
    MouseStruc want = before;
    want.present = 0;
    EXPECT_TRUE(same(Mouse, want)) << show(Mouse);
    pc::set_vector(0x33, saved);
    // The fake is back on the vector, so any request would now be seen.
    expect_all_silent(fake, want);
}

TEST_F(MouseIface, ResetAnsweringZeroMeansNoDriver) {
    fake.reset_ax = 0;
    MouseStruc before = sentinels(0);
    Mouse = before;
    OpenMouse();
    EXPECT_EQ(fake.calls, (std::vector<Req>{{0, 0, 0, 0, 0xFFFF}})) << show(fake.calls);
    EXPECT_TRUE(same(Mouse, before)) << show(Mouse);
    expect_all_silent(fake, before);
}

TEST_F(MouseIface, OpenResetsAndClearsButtonsButNotPosition) {
    Mouse = sentinels(0);
    OpenMouse();
    EXPECT_EQ(functions(fake.calls), std::vector<uint16_t>{0}) << show(fake.calls);
    MouseStruc want{};
    want.present = 1;
    want.x = 123;
    want.y = 45;
    EXPECT_TRUE(same(Mouse, want)) << show(Mouse);
}

TEST_F(MouseIface, ShowAndHideKeepOneFlag) {
    struct Case {
        const char* ops;                 // s: ShowMouse, h: HideMouse
        std::vector<uint16_t> requests;
        int16_t visible;
    };
    const Case cases[] = {
        {"hhs", {2, 1}, 1},   // after open+show: one hide, one show
        {"ss", {1, 1}, 1},    // each show is issued
        {"h", {2}, 0},
        {"hh", {2}, 0},
        {"shsh", {1, 2, 1, 2}, 0},
    };
    for (const Case& c : cases) {
        Mouse = MouseStruc{};
        open_shown();
        for (const char* p = c.ops; *p; ++p) (*p == 's' ? ShowMouse : HideMouse)();
        EXPECT_EQ(functions(fake.calls), c.requests) << c.ops << ": " << show(fake.calls);
        EXPECT_EQ(Mouse.visible, c.visible) << c.ops;
    }
    // Freshly opened the cursor is hidden, so a hide has nothing to undo.
    Mouse = MouseStruc{};
    OpenMouse();
    fake.calls.clear();
    HideMouse();
    EXPECT_EQ(fake.calls, std::vector<Req>{}) << show(fake.calls);
}

TEST_F(MouseIface, RequestsCarryTheirArguments) {
    static unsigned char shape[64];
    const uint16_t seg = FP_SEG(shape), off = FP_OFF(shape);
    constexpr uint16_t no_es = 0xFFFF;   // what int86 loads when ES is not passed
    struct Case {
        const char* name;
        void (*call)();
        std::vector<Req> want;
    };
    const Case cases[] = {
        {"SetMousePosition(300, 200)", [] { SetMousePosition(300, 200); }, {{4, 0, 300, 200, no_es}}},
        {"SetMousePosition(-1, 0)", [] { SetMousePosition(-1, 0); }, {{4, 0, 0xFFFF, 0, no_es}}},
        {"SetMouseLimits(10, 20, 630, 340)", [] { SetMouseLimits(10, 20, 630, 340); },
         {{7, 0, 10, 630, no_es}, {8, 0, 20, 340, no_es}}},
        {"ReadMouseUp", [] { ReadMouseUp(); }, {{6, 0, 0, 0, no_es}, {6, 1, 0, 0, no_es}}},
        {"ReadMouseDown", [] { ReadMouseDown(); }, {{3, 0, 0, 0, no_es}}},
        {"ChangeMouse(shape, 5, 7)", [] { ChangeMouse(shape, 5, 7); }, {{9, 5, 7, off, seg}}},
        {"CloseMouse while shown", [] { CloseMouse(); }, {{2, 0, 0, 0, no_es}}},
    };
    ASSERT_NE(seg, 0);
    for (const Case& c : cases) {
        Mouse = MouseStruc{};
        open_shown();
        c.call();
        EXPECT_EQ(fake.calls, c.want) << c.name << ": " << show(fake.calls);
    }
}

TEST_F(MouseIface, SetPositionLeavesTheRecordUntilTheNextRead) {
    fake.rest = {0, 0, 0};
    OpenMouse();
    fake.reads = {{0, 50, 60}};
    ReadMouseDown();
    SetMousePosition(0, 0);
    EXPECT_EQ(Mouse.x, 50);
    EXPECT_EQ(Mouse.y, 60);
    ReadMouseDown();
    EXPECT_EQ(Mouse.x, 0);
    EXPECT_EQ(Mouse.y, 0);
}

TEST_F(MouseIface, ReadsSetDownAndHitFlags) {
    struct Step {
        Read read;
        int16_t leftdn, rightdn, lefthit, righthit;
    };
    // Each row is one ReadMouseDown in sequence.
    const Step steps[] = {
        {{0, 1, 2}, 0, 0, 0, 0},
        {{1, 3, 4}, 1, 0, 1, 0},      // left goes down: a hit for one read
        {{1, 5, 6}, 1, 0, 0, 0},
        {{1, 7, 8}, 1, 0, 0, 0},
        {{3, 9, 10}, 1, 2, 0, 1},     // right joins: 2, not 1
        {{2, 11, 12}, 0, 2, 0, 0},
        {{4, 13, 14}, 0, 0, 0, 0},    // the middle button is not recorded
        {{7, -5, 400}, 1, 2, 1, 1},   // both at once; x is signed
    };
    OpenMouse();
    for (const Step& s : steps) fake.reads.push_back(s.read);
    int n = 0;
    for (const Step& s : steps) {
        ReadMouseDown();
        EXPECT_EQ(Mouse.leftdn, s.leftdn) << "read " << n;
        EXPECT_EQ(Mouse.rightdn, s.rightdn) << "read " << n;
        EXPECT_EQ(Mouse.lefthit, s.lefthit) << "read " << n;
        EXPECT_EQ(Mouse.righthit, s.righthit) << "read " << n;
        EXPECT_EQ(Mouse.x, s.read.x) << "read " << n;
        EXPECT_EQ(Mouse.y, s.read.y) << "read " << n;
        ++n;
    }
}

TEST_F(MouseIface, ButtonHeldWhileOpeningCountsAsNewPress) {
    fake.rest = {1, 20, 20};
    OpenMouse();
    ReadMouseDown();
    ASSERT_EQ(Mouse.leftdn, 1);
    ReadMouseDown();
    ASSERT_EQ(Mouse.lefthit, 0);
    OpenMouse();
    ReadMouseDown();
    EXPECT_EQ(Mouse.lefthit, 1);
    EXPECT_EQ(Mouse.leftdn, 1);
}

TEST_F(MouseIface, ReadUpCountsReleasesAndTakesTheLastPosition) {
    struct Case {
        const char* name;
        Release left, right;
        int16_t x, y;   // expected; the position before is (77, 88)
    };
    const Case cases[] = {
        {"none", {0, 1, 2}, {0, 3, 4}, 77, 88},
        {"left only", {2, 10, 20}, {0, 3, 4}, 10, 20},
        {"right only", {0, 1, 2}, {1, 30, 40}, 30, 40},
        {"both", {2, 10, 20}, {1, 30, 40}, 30, 40},
    };
    for (const Case& c : cases) {
        Mouse = MouseStruc{};
        OpenMouse();
        Mouse.x = 77;
        Mouse.y = 88;
        Mouse.leftdn = 1;
        Mouse.lefthit = 1;
        fake.release[0] = c.left;
        fake.release[1] = c.right;
        ReadMouseUp();
        EXPECT_EQ(Mouse.leftup, int16_t(c.left.count)) << c.name;
        EXPECT_EQ(Mouse.rightup, int16_t(c.right.count)) << c.name;
        EXPECT_EQ(Mouse.x, c.x) << c.name;
        EXPECT_EQ(Mouse.y, c.y) << c.name;
        EXPECT_EQ(Mouse.leftdn, 1) << c.name;
        EXPECT_EQ(Mouse.lefthit, 1) << c.name;
    }
}

TEST(MouseIn, StrictInsideSigned) {
    struct Case {
        int16_t mx, my;
        int16_t x, y, x1, y1;
        int16_t want;
    };
    const Case cases[] = {
        {10, 15, 10, 10, 20, 20, 0}, {20, 15, 10, 10, 20, 20, 0},
        {15, 10, 10, 10, 20, 20, 0}, {15, 20, 10, 10, 20, 20, 0},
        {11, 11, 10, 10, 20, 20, 1}, {19, 19, 10, 10, 20, 20, 1},
        {9, 15, 10, 10, 20, 20, 0},  {15, 21, 10, 10, 20, 20, 0},
        {-15, -15, -20, -20, -10, -10, 1},   // signed, not unsigned, comparisons
        {-1, 5, 0, 0, 10, 10, 0},
        {5, 5, 10, 10, 0, 0, 0},             // an inverted rectangle holds nothing
        {12, 12, 11, 11, 13, 13, 1},         // the one point inside a 3x3 rectangle
        {12, 12, 11, 11, 12, 12, 0},
    };
    const MouseStruc saved = Mouse;
    for (const Case& c : cases) {
        Mouse = MouseStruc{};   // no driver needed: present stays 0
        Mouse.x = c.mx;
        Mouse.y = c.my;
        EXPECT_EQ(MouseIn(c.x, c.y, c.x1, c.y1), c.want)
            << "(" << c.mx << ", " << c.my << ") in (" << c.x << ", " << c.y << ")-(" << c.x1 << ", " << c.y1
            << ")";
    }
    Mouse = saved;
}

TEST_F(MouseIface, WaitBtnEnds) {
    struct Case {
        const char* name;
        std::vector<uint8_t> typed_before;   // must be discarded
        int16_t leftdn_before;
        std::vector<Read> reads;
        Read rest;
        long key_after;
        uint8_t key;
        bool extended;
        int16_t want;
        long want_reads;
        std::size_t keys_left;
    };
    const Case cases[] = {
        {"left press after 3 reads, keys before dropped", {'a', 'b', 13}, 0, {{0}, {0}}, {1, 5, 6}, -1, 0, false, 0, 3, 0},
        {"right press", {}, 0, {{0}}, {2, 5, 6}, -1, 0, false, 0, 2, 0},
        {"key typed during the wait", {'z'}, 0, {}, {0}, 2, 'q', false, 'q', 2, 0},
        {"extended key leaves its scan code", {}, 0, {}, {0}, 1, 0x3B, true, 0, 1, 1},
        {"held button must be released first", {}, 1, {{1}, {1}, {0}}, {1}, -1, 0, false, 0, 4, 0},
    };
    for (const Case& c : cases) {
        pc::keyboard::clear();
        Mouse = MouseStruc{};
        OpenMouse();
        Mouse.leftdn = c.leftdn_before;
        Mouse.lefthit = 1;   // a stale hit from before must not end the wait
        fake.reads.assign(c.reads.begin(), c.reads.end());
        fake.rest = c.rest;
        fake.key_after = c.key_after;
        fake.key = c.key;
        fake.key_extended = c.extended;
        fake.read_count = 0;
        for (uint8_t k : c.typed_before) pc::keyboard::push_char(k);
        EXPECT_EQ(WaitBtn(), c.want) << c.name;
        EXPECT_EQ(fake.read_count, c.want_reads) << c.name;
        EXPECT_EQ(pc::keyboard::waiting(), c.keys_left) << c.name;
    }
    // The scan code left waiting is the caller's to read...
    auto extended_then = [&](uint8_t key) {
        pc::keyboard::clear();
        fake.rest = {0};
        fake.read_count = 0;
        fake.key_after = 1;
        fake.key = key;
        fake.key_extended = key == 0x3B;
    };
    extended_then(0x3B);
    ASSERT_EQ(WaitBtn(), 0);
    EXPECT_EQ(getch(), 0x3B);
    // ...or the next WaitBtn's to discard.
    extended_then(0x3B);
    ASSERT_EQ(WaitBtn(), 0);
    ASSERT_EQ(pc::keyboard::waiting(), 1u);
    fake.read_count = 0;
    fake.key = 'x';
    fake.key_extended = false;
    EXPECT_EQ(WaitBtn(), 'x');
    EXPECT_EQ(pc::keyboard::waiting(), 0u);
}

// A host that types a key after a number of keyboard polls, for a wait with
// no driver to end it.
class TypingHost : public pc::Host {
public:
    explicit TypingHost(long after) : after_(after) {}
    const char* name() const override { return "typing"; }
    void open(int, int) override {}
    void close() override {}
    void poll(pc::Poll kind) override {
        if (kind == pc::Poll::keyboard && ++polls_ == after_) pc::keyboard::push_char('k');
        if (polls_ > 100000) {
            std::fprintf(stderr, "typing host: the wait never ends\n");
            std::abort();
        }
    }
    void wait_key() override {}
    long polls() const { return polls_; }

private:
    long after_;
    long polls_ = 0;
};

TEST_F(MouseIface, WaitBtnWithoutDriverEndsOnlyOnAKey) {
    Mouse = MouseStruc{};   // never opened
    pc::keyboard::push_char('a');
    auto owned = std::make_unique<TypingHost>(5);
    TypingHost* host = owned.get();
    pc::set_host(std::move(owned));
    int16_t got = WaitBtn();
    long polls = host->polls();
    pc::set_host(pc::make_host(pc::settings()));
    EXPECT_EQ(got, 'k');
    EXPECT_GE(polls, 5);
    EXPECT_EQ(fake.calls, std::vector<Req>{}) << show(fake.calls);
    EXPECT_TRUE(same(Mouse, MouseStruc{})) << show(Mouse);
}

TEST_F(MouseIface, ClearBtnWithoutDriver) {
    Mouse = sentinels(0);
    ClearBtn();
    MouseStruc want{};
    want.x = 123;
    want.y = 45;
    want.visible = 1;
    EXPECT_TRUE(same(Mouse, want)) << show(Mouse);
    EXPECT_EQ(fake.calls, std::vector<Req>{}) << show(fake.calls);
}

TEST_F(MouseIface, CloseHidesAndForgetsTheButtons) {
    struct Case {
        const char* name;
        bool shown;
        std::vector<uint16_t> requests;
    };
    const Case cases[] = {{"shown", true, {2}}, {"hidden", false, {}}};
    for (const Case& c : cases) {
        Mouse = MouseStruc{};
        OpenMouse();
        if (c.shown) ShowMouse();
        fake.reads = {{3, 40, 50}};
        ReadMouseDown();
        fake.release[0] = {1, 41, 51};
        fake.release[1] = {1, 42, 52};
        ReadMouseUp();
        fake.calls.clear();
        CloseMouse();
        EXPECT_EQ(functions(fake.calls), c.requests) << c.name << ": " << show(fake.calls);
        MouseStruc want{};
        want.x = 42;
        want.y = 52;
        EXPECT_TRUE(same(Mouse, want)) << c.name << ": " << show(Mouse);
        // Closed, so a loop waiting for the left button to come up ends.
        fake.calls.clear();
        ReadMouseDown();
        EXPECT_EQ(Mouse.leftdn, 0) << c.name;
        EXPECT_EQ(fake.calls, std::vector<Req>{}) << c.name;
    }
}

TEST(MouseRealDriver, OpensAndTakesACursorShape) {
    pc::reset();
    Mouse = MouseStruc{};
    OpenMouse();
    ASSERT_EQ(Mouse.present, 1);
    ShowMouse();
    EXPECT_TRUE(pc::mouse::cursor().shown);

    unsigned char shape[64];
    for (int i = 0; i < 64; ++i) shape[i] = uint8_t(i * 7 + 1);
    ChangeMouse(shape, 3, 4);
    pc::mouse::Cursor cur = pc::mouse::cursor();
    EXPECT_EQ(cur.hotx, 3);
    EXPECT_EQ(cur.hoty, 4);
    for (int row = 0; row < 16; ++row) {
        EXPECT_EQ(cur.screen_mask[row], uint16_t(shape[2 * row] | shape[2 * row + 1] << 8)) << "row " << row;
        EXPECT_EQ(cur.cursor_mask[row], uint16_t(shape[32 + 2 * row] | shape[33 + 2 * row] << 8))
            << "row " << row;
    }

    pc::mouse::move(100, 50);
    pc::mouse::button(0, true);
    ReadMouseDown();
    // Still in text mode: the driver reports the corner of the cell.
    EXPECT_EQ(Mouse.x, 96);
    EXPECT_EQ(Mouse.y, 48);
    EXPECT_EQ(Mouse.lefthit, 1);
    CloseMouse();
    EXPECT_FALSE(pc::mouse::cursor().shown);
    Mouse = MouseStruc{};
    pc::reset();
}

}  // namespace

// The mouse driver on interrupt 33h, reached only through int86/int86x as a
// program reaches it, with input fed through the host side.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/devices.h"
#include "pc/dos.h"
#include "pc/graphics.h"
#include "pc/machine.h"

namespace {

// The four registers as one value, so a whole answer is compared in a single EXPECT_EQ. The order
// is AX, BX, CX, DX: as function 3's answer, Regs{3, 0, 320, 100} means no button held at x 320, y
// 100.
struct Regs {
    uint16_t ax, bx, cx, dx;
    bool operator==(const Regs&) const = default;
};

// Lets GoogleTest print a mismatch as registers in hex instead of as raw bytes.
std::ostream& operator<<(std::ostream& os, const Regs& r) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "AX=%04X BX=%04X CX=%04X DX=%04X", r.ax, r.bx, r.cx, r.dx);
    return os << buf;
}

// One block serves as input and output, so a register the driver does not set comes back as it
// went in. Function 4 with (0, 5000, 5000) returns just those values, and only a later status()
// shows the clamped position.
Regs driver(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    REGS r{};
    r.x.ax = ax;
    r.x.bx = bx;
    r.x.cx = cx;
    r.x.dx = dx;
    int86(0x33, &r, &r);
    return Regs{r.x.ax, r.x.bx, r.x.cx, r.x.dx};
}

// Position and buttons as function 3 reports them.
Regs status() { return driver(3); }

// In a 640x200 graphics mode (BIOS mode 0Eh) a position is a pixel; text
// mode, where positions come back as a cell's corner, has tests of its own.
void graphics_640x200() {
    REGS r{};
    r.x.ax = 0x000E;
    int86(0x10, &r, &r);
}

class MouseDriver : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset has to come first: it goes back to text mode, where positions are reported by
        // cell and not by pixel.
        pc::reset();
        graphics_640x200();
    }
    void TearDown() override { pc::reset(); }
};

TEST_F(MouseDriver, ResetAnswersAndReturnsToPowerOn) {
    // Taken before anything is changed, since the hot spot and both masks are compared with it
    // after the reset.
    const pc::mouse::Cursor power_on = pc::mouse::cursor();

    // Disturb everything a reset must undo.
    driver(1);
    driver(7, 10, 20);
    driver(8, 10, 20);
    pc::mouse::move(15, 15);
    pc::mouse::button(0, true);
    pc::mouse::button(0, false);
    uint8_t shape[64] = {};
    REGS r{};
    SREGS s{};
    r.x.ax = 9;
    r.x.bx = 3;
    r.x.cx = 4;
    r.x.dx = FP_OFF(shape);
    // Function 9 takes its mask block as a far pointer in ES:DX. ES only travels in SREGS, hence
    // int86x here and not driver().
    s.es = FP_SEG(shape);
    int86x(0x33, &r, &r, &s);

    // FFFFh in AX says a driver is present and BX is its number of buttons.
    EXPECT_EQ(driver(0), (Regs{0xFFFF, 2, 0, 0}));
    const pc::mouse::Cursor c = pc::mouse::cursor();
    EXPECT_FALSE(c.shown);
    EXPECT_EQ(status(), (Regs{3, 0, 320, 100})) << "centre of the 640x200 screen";
    EXPECT_EQ(driver(5, 0).bx, 0) << "press count cleared";
    EXPECT_EQ(driver(6, 0).bx, 0) << "release count cleared";
    // A position far outside shows which limits are in force: (5000, 5000) has to stop at (639,
    // 199), not at the limits set above.
    EXPECT_EQ(driver(4, 0, 5000, 5000), (Regs{4, 0, 5000, 5000}));
    EXPECT_EQ(status(), (Regs{3, 0, 639, 199})) << "limits back to the whole screen";

    EXPECT_EQ(c.hotx, power_on.hotx);
    EXPECT_EQ(c.hoty, power_on.hoty);
    EXPECT_EQ(std::memcmp(c.screen_mask, power_on.screen_mask, sizeof c.screen_mask), 0);
    EXPECT_EQ(std::memcmp(c.cursor_mask, power_on.cursor_mask, sizeof c.cursor_mask), 0);
}

TEST_F(MouseDriver, DefaultCursorIsAnArrowWithItsTipAtTheHotSpot) {
    const pc::mouse::Cursor c = pc::mouse::cursor();
    EXPECT_EQ(c.hotx, 0);
    EXPECT_EQ(c.hoty, 0);
    // The tip pixel is drawn (screen mask clears it), the far corner is not.
    EXPECT_EQ(c.screen_mask[0] & 0x8000, 0);
    // A set screen mask bit keeps the pixel and a clear cursor mask bit does not flip it, so this
    // corner stays transparent.
    EXPECT_EQ(c.screen_mask[15] & 0x0001, 1);
    EXPECT_EQ(c.cursor_mask[15] & 0x0001, 0);
    // The body widens downwards for a while: white pixels per row grow.
    auto bits = [](uint16_t m) { return __builtin_popcount(m); };
    // Starts at 3 because each row is compared with the one above; from row 2 to row 8 every row
    // has exactly one white pixel more.
    for (int row = 3; row <= 8; ++row)
        EXPECT_EQ(bits(c.cursor_mask[row]), bits(c.cursor_mask[row - 1]) + 1) << "row " << row;
    // White is never where the screen shows through.
    for (int row = 0; row < 16; ++row)
        EXPECT_EQ(c.cursor_mask[row] & c.screen_mask[row], 0) << "row " << row;
}

// The table fits a counter that is -1 after a reset, is raised by function 1 to 0 at most and
// lowered by function 2 without such a stop; the cursor shows only at 0. For {1, 2, 2, 1} it goes
// 0, -1, -2, -1, so the cursor is still hidden.
TEST_F(MouseDriver, ShowLevelNeverRisesAboveShown) {
    struct Case {
        std::vector<uint16_t> calls;
        bool shown;
    };
    const Case cases[] = {
        {{}, false},
        {{1}, true},
        {{1, 1}, true},
        {{1, 1, 2}, false},        // two shows did not bank a second level
        {{2, 1}, false},           // a hide before the first show lowers it further
        {{2, 1, 1}, true},
        {{2, 2, 2, 1, 1}, false},
        {{1, 2, 2, 1}, false},
        {{1, 2, 2, 1, 1}, true},
    };
    for (const Case& c : cases) {
        // Puts the level back to its starting point, or the hides of one case would carry over
        // into the next.
        driver(0);
        std::string seq;
        for (uint16_t fn : c.calls) {
            driver(fn);
            seq += std::to_string(fn) + " ";
        }
        EXPECT_EQ(pc::mouse::cursor().shown, c.shown) << "after reset then: " << seq;
    }
}

TEST_F(MouseDriver, PositionIsClampedToTheLimits) {
    struct Case {
        const char* what;
        // Used here as requests: ax is the function number and cx, dx the two limits. The bx
        // member is not passed on.
        Regs xlim, ylim;             // functions 7 and 8 (CX, DX)
        int16_t set_x, set_y;        // function 4
        uint16_t want_x, want_y;     // function 3 afterwards
    };
    const Case cases[] = {
        {"inside the screen", {7, 0, 0, 639}, {8, 0, 0, 199}, 10, 20, 10, 20},
        {"beyond the screen", {7, 0, 0, 639}, {8, 0, 0, 199}, 700, 300, 639, 199},
        {"negative", {7, 0, 0, 639}, {8, 0, 0, 199}, -5, -1, 0, 0},
        {"inside limits", {7, 0, 100, 200}, {8, 0, 50, 60}, 150, 55, 150, 55},
        {"below limits", {7, 0, 100, 200}, {8, 0, 50, 60}, 0, 0, 100, 50},
        {"above limits", {7, 0, 100, 200}, {8, 0, 50, 60}, 639, 199, 200, 60},
        {"swapped limits", {7, 0, 200, 100}, {8, 0, 60, 50}, 639, 0, 200, 50},
        {"single point", {7, 0, 33, 33}, {8, 0, 44, 44}, 0, 199, 33, 44},
    };
    for (const Case& c : cases) {
        // Restores full-screen limits, so that no case inherits the range of the one before.
        driver(0);
        driver(c.xlim.ax, 0, c.xlim.cx, c.xlim.dx);
        driver(c.ylim.ax, 0, c.ylim.cx, c.ylim.dx);
        // The cast keeps the bit pattern: -5 goes in as FFFBh. The driver must read it as signed,
        // since as 65531 it would clamp to 639 instead of 0.
        driver(4, 0, uint16_t(c.set_x), uint16_t(c.set_y));
        EXPECT_EQ(status(), (Regs{3, 0, c.want_x, c.want_y})) << c.what << " (function 4)";
        // The host side is held to the same limits.
        pc::mouse::move(c.set_x, c.set_y);
        EXPECT_EQ(status(), (Regs{3, 0, c.want_x, c.want_y})) << c.what << " (host move)";
    }
}

TEST_F(MouseDriver, NewLimitsPullThePositionIn) {
    pc::mouse::move(600, 190);
    // Setting a limit moves the position at once, without waiting for the next motion: x goes from
    // 600 to 99.
    driver(7, 0, 0, 99);
    EXPECT_EQ(status().cx, 99);
    // The pair is put in order as 150 to 199. The current y of 190 lies inside, so it stays until
    // the next call lowers the maximum to 10.
    driver(8, 0, 199, 150);   // given the wrong way round
    EXPECT_EQ(status(), (Regs{3, 0, 99, 190}));
    driver(8, 0, 0, 10);
    EXPECT_EQ(status(), (Regs{3, 0, 99, 10}));
}

TEST_F(MouseDriver, ButtonBitsInBx) {
    struct Case {
        bool left, right, middle;
        uint16_t bits;
    };
    const Case cases[] = {
        {false, false, false, 0}, {true, false, false, 1}, {false, true, false, 2},
        {false, false, true, 4},  {true, true, false, 3},  {true, true, true, 7},
    };
    for (const Case& c : cases) {
        // Every case sets all three buttons, so no reset is needed between them. The last one
        // leaves all three held, which is the 7 that the check after the loop expects.
        pc::mouse::button(0, c.left);
        pc::mouse::button(1, c.right);
        pc::mouse::button(2, c.middle);
        EXPECT_EQ(status().bx, c.bits) << c.left << c.right << c.middle;
        EXPECT_EQ(pc::mouse::buttons(), c.bits) << c.left << c.right << c.middle;
    }
    pc::mouse::button(3, true);   // no such button
    pc::mouse::button(-1, true);
    EXPECT_EQ(status().bx, 7);
}

// A press or release counts only when the button's state changes. The left button therefore has
// three presses, the last at (35, 45), and two releases, the last also at (35, 45).
TEST_F(MouseDriver, PressAndReleaseCountsAndPositionsClearOnQuery) {
    // Left: two clicks, the second at (30, 40) and released at (35, 45).
    pc::mouse::move(10, 20);
    pc::mouse::button(0, true);
    pc::mouse::button(0, false);
    pc::mouse::move(30, 40);
    pc::mouse::button(0, true);
    pc::mouse::button(0, true);   // no change: not a second press
    pc::mouse::move(35, 45);
    pc::mouse::button(0, false);
    pc::mouse::button(0, true);   // held down again at (35, 45)
    // Right: pressed once at (35, 45), released at (50, 60).
    pc::mouse::button(1, true);
    pc::mouse::move(50, 60);
    pc::mouse::button(1, false);
    // Middle: nothing.

    struct Case {
        const char* what;
        Regs request, want;
    };
    // The order of the rows matters: a query clears its count but keeps the last position, so the
    // "again" rows expect 0 with the same coordinates. AX is the button state, 1 throughout
    // because the left button is still held. A button that does not exist gives zeros even though
    // CX and DX went in as 7.
    const Case cases[] = {
        {"left presses", {5, 0, 0, 0}, {1, 3, 35, 45}},
        {"left presses again", {5, 0, 0, 0}, {1, 0, 35, 45}},
        {"left releases", {6, 0, 0, 0}, {1, 2, 35, 45}},
        {"left releases again", {6, 0, 0, 0}, {1, 0, 35, 45}},
        {"right presses", {5, 1, 0, 0}, {1, 1, 35, 45}},
        {"right releases", {6, 1, 0, 0}, {1, 1, 50, 60}},
        {"right releases again", {6, 1, 0, 0}, {1, 0, 50, 60}},
        {"middle presses", {5, 2, 0, 0}, {1, 0, 0, 0}},
        {"middle releases", {6, 2, 0, 0}, {1, 0, 0, 0}},
        {"no such button", {5, 9, 7, 7}, {1, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(driver(c.request.ax, c.request.bx, c.request.cx, c.request.dx), c.want) << c.what;
}

TEST_F(MouseDriver, QueryingOneButtonLeavesTheOthersCounts) {
    pc::mouse::button(0, true);
    pc::mouse::button(1, true);
    pc::mouse::button(0, false);
    pc::mouse::button(1, false);
    EXPECT_EQ(driver(6, 0).bx, 1);
    EXPECT_EQ(driver(5, 0).bx, 1) << "a release query does not clear presses";
    // Asked between the two valid release queries, so that the next line can show the right
    // button's count survived it.
    EXPECT_EQ(driver(6, 9).bx, 0);
    EXPECT_EQ(driver(6, 1).bx, 1) << "a bad button number clears nothing";
}

TEST_F(MouseDriver, UnreadUntilAReadSeesTheInput) {
    EXPECT_FALSE(pc::mouse::unread());
    struct Case {
        const char* what;
        std::function<void()> input;
        uint16_t fn;
        bool unread_after;
    };
    // The release in the third row relies on the press in the second: with the button already up
    // it would be no change.
    const Case cases[] = {
        {"move, function 3", [] { pc::mouse::move(5, 5); }, 3, false},
        {"press, function 5", [] { pc::mouse::button(0, true); }, 5, false},
        {"release, function 6", [] { pc::mouse::button(0, false); }, 6, false},
        {"move, function 1", [] { pc::mouse::move(6, 6); }, 1, true},
        {"move, function 4", [] { pc::mouse::move(7, 7); }, 4, true},
    };
    for (const Case& c : cases) {
        // Function 3 clears the flag first, because functions 1 and 4 leave it set for the next
        // case.
        driver(3);
        c.input();
        EXPECT_TRUE(pc::mouse::unread()) << c.what;
        driver(c.fn);
        EXPECT_EQ(pc::mouse::unread(), c.unread_after) << c.what;
    }
}

TEST_F(MouseDriver, GraphicsCursorComesFromEsDx) {
    uint8_t shape[64];
    uint16_t words[32];
    for (int i = 0; i < 32; ++i) {
        // Makes all 32 words different, so a swapped row or mask would show. Word 1 is 1112h and
        // word 17 is 1122h; the cast cuts off what overflows 16 bits.
        words[i] = uint16_t(0x1111 * (i % 16) + i);
        // Low byte first, as the PC stores a word: 1122h becomes 22h, 11h.
        shape[2 * i] = uint8_t(words[i]);
        shape[2 * i + 1] = uint8_t(words[i] >> 8);
    }
    REGS r{};
    SREGS s{};
    r.x.ax = 9;
    r.x.bx = 7;
    r.x.cx = 3;
    r.x.dx = FP_OFF(shape);
    s.es = FP_SEG(shape);
    int86x(0x33, &r, &r, &s);

    const pc::mouse::Cursor c = pc::mouse::cursor();
    EXPECT_EQ(c.hotx, 7);
    EXPECT_EQ(c.hoty, 3);
    // The block is 16 words of screen mask followed by 16 words of cursor mask, both from the top
    // row down.
    for (int row = 0; row < 16; ++row) {
        EXPECT_EQ(c.screen_mask[row], words[row]) << "screen mask row " << row;
        EXPECT_EQ(c.cursor_mask[row], words[16 + row]) << "cursor mask row " << row;
    }

    // A block too short for 64 bytes, or memory that ends sooner (FFFF:0000
    // before the 1 MB wrap), is ignored.
    std::vector<uint8_t> small(40, 0xEE);
    const uint16_t seg = pc::map_segment(0, small.data(), uint32_t(small.size()));
    // Each address has fewer than the 64 bytes needed: 16 before the wrap at FFFF:0000, 40 at the
    // start of the small block and 10 from its offset 30.
    const std::pair<uint16_t, uint16_t> bad[] = {{0xFFFF, 0}, {seg, 0}, {seg, 30}};
    for (auto [es, dx] : bad) {
        // int86x writes the registers back into r, so they are loaded afresh for each address. The
        // hot spot of 1, 1 differs from the 7, 3 in force, so a block accepted by mistake would be
        // noticed.
        r.x.ax = 9;
        r.x.bx = 1;
        r.x.cx = 1;
        r.x.dx = dx;
        s.es = es;
        int86x(0x33, &r, &r, &s);
        const pc::mouse::Cursor after = pc::mouse::cursor();
        EXPECT_EQ(after.hotx, 7) << std::hex << es << ":" << dx;
        EXPECT_EQ(std::memcmp(after.screen_mask, c.screen_mask, sizeof c.screen_mask), 0);
        EXPECT_EQ(std::memcmp(after.cursor_mask, c.cursor_mask, sizeof c.cursor_mask), 0);
    }
}

// 0Bh counts motion in mickeys (8 across, 16 down to 8 pixels) even against
// an edge; 21h resets as 0 does; 24h gives the version.
TEST_F(MouseDriver, MotionCountersSoftwareResetAndVersion) {
    driver(4, 0, 100, 100);
    // Reading clears the counters, so the next read holds only the move that follows.
    driver(0x0B);
    pc::mouse::move(110, 95);
    // From (100, 100) to (110, 95) is 10 pixels right, or 10 mickeys, and 5 pixels up, which at 16
    // mickeys to 8 pixels is -10.
    Regs m = driver(0x0B);
    EXPECT_EQ(int16_t(m.cx), 10);
    EXPECT_EQ(int16_t(m.dx), -10);
    EXPECT_EQ(driver(0x0B), (Regs{0x0B, 0, 0, 0})) << "read, so from zero again";
    pc::mouse::move(5000, 100);   // far past the right edge
    EXPECT_EQ(status().cx, 639);
    // The counter has the full 4890 mickeys of the move, although the position stopped at 639.
    EXPECT_EQ(int16_t(driver(0x0B).cx), 5000 - 110);
    pc::mouse::move(INT_MAX, INT_MIN);   // any int a host may give: the counters saturate
    m = driver(0x0B);
    EXPECT_EQ(int16_t(m.cx), 32767);
    EXPECT_EQ(int16_t(m.dx), -32768);

    // Shown first, so that the check for a hidden cursor after function 21h proves something.
    driver(1);
    EXPECT_EQ(driver(0x21), (Regs{0xFFFF, 2, 0, 0}));
    EXPECT_FALSE(pc::mouse::cursor().shown) << "hidden, as after function 0";
    Regs v = driver(0x24);
    // The major version is in BH and the minor in BL: 7.05.
    EXPECT_EQ(v.bx, 0x0705);
    EXPECT_EQ(v.cx >> 8, 4) << "a PS/2 mouse";
}

TEST_F(MouseDriver, UnknownFunctionsChangeNothing) {
    // Sets up state that differs from a reset: cursor shown, narrowed limits, one button held and
    // counts not yet read. A function that touched any of it would be caught below.
    driver(1);
    driver(7, 0, 10, 300);
    pc::mouse::move(100, 50);
    pc::mouse::button(0, true);
    pc::mouse::button(1, true);
    pc::mouse::button(1, false);
    const pc::mouse::Cursor before = pc::mouse::cursor();

    for (uint16_t fn : {0x000D, 0x0010, 0x0020, 0x0025, 0x0100, 0xFFFF}) {
        const Regs in{fn, 0x1234, 0x0005, 0x0006};
        // A function the driver does not know hands back all four registers as they came.
        EXPECT_EQ(driver(in.ax, in.bx, in.cx, in.dx), in) << "function " << std::hex << fn;
        const pc::mouse::Cursor after = pc::mouse::cursor();
        EXPECT_EQ(after.shown, before.shown) << "function " << std::hex << fn;
        EXPECT_EQ(after.x, before.x) << "function " << std::hex << fn;
        EXPECT_EQ(after.y, before.y) << "function " << std::hex << fn;
        EXPECT_EQ(after.hotx, before.hotx) << "function " << std::hex << fn;
    }
    // The counts are read only now, after all the unknown calls, since reading them clears them.
    EXPECT_EQ(driver(5, 0), (Regs{1, 1, 100, 50}));
    EXPECT_EQ(driver(6, 1), (Regs{1, 1, 100, 50}));
    // With the limits still 10 to 300, x 0 is pulled up to 10; full-screen limits would have left
    // it at 0.
    driver(4, 0, 0, 0);
    EXPECT_EQ(status().cx, 10) << "the limits stayed";
}

// Text mode's virtual screen is 640x200 and reports the corner of the 8x8
// cell the position is in.
TEST_F(MouseDriver, PositionsAreInPixelsOfTheCurrentMode) {
    struct Case {
        const char* mode;
        int16_t driver;   // 0: graphics off
        uint16_t h;
        uint16_t last_x, last_y, mid_x, mid_y;   // as function 3 reports them
    };
    // In text mode the reported values are rounded down to multiples of 8: 639 becomes 632, 199
    // becomes 192 and the middle row 100 becomes 96. The graphics modes report the pixel itself.
    const Case cases[] = {{"text", 0, 200, 632, 192, 320, 96},
                          {"VGA", VGA, 480, 639, 479, 320, 240},
                          {"EGA", EGA, 350, 639, 349, 320, 175}};
    for (const Case& c : cases) {
        pc::reset();
        if (c.driver) {
            // initgraph takes pointers to both values, so it gets local copies and not the
            // constant table.
            int16_t d = c.driver, m = c.driver == VGA ? VGAHI : EGAHI;
            initgraph(&d, &m, "");
            ASSERT_EQ(pc::screen().height, c.h) << c.mode;
        }
        // Without a reset the driver follows the mode change...
        driver(4, 0, 0xFFF, 0xFFF);
        EXPECT_EQ(status(), (Regs{3, 0, c.last_x, c.last_y})) << c.mode;
        // ...and a reset centres the cursor on that screen.
        driver(0);
        EXPECT_EQ(status(), (Regs{3, 0, c.mid_x, c.mid_y})) << c.mode;
        pc::mouse::move(-1, 10000);
        EXPECT_EQ(status(), (Regs{3, 0, 0, c.last_y})) << c.mode;
        // Only the answer of function 3 is rounded: in text mode the cursor is at y 199 while the
        // driver reports 192.
        EXPECT_EQ(pc::mouse::cursor().y, c.h - 1) << c.mode << ": inside, the driver keeps the pixel";
        closegraph();
    }
}

TEST_F(MouseDriver, WithoutInstallTheVectorStaysEmpty) {
    pc::dev::mouse_reset(false);
    EXPECT_EQ(getvect(0x33), nullptr);
    // With no handler the registers come back untouched, and AX still 0 is how a program learns
    // that there is no mouse driver.
    EXPECT_EQ(driver(0), (Regs{0, 0, 0, 0})) << "nothing answers";
    EXPECT_FALSE(pc::mouse::cursor().shown);

    pc::dev::mouse_reset(true);
    EXPECT_NE(getvect(0x33), nullptr);
    EXPECT_EQ(driver(0).ax, 0xFFFF);
}

// A host that records every poll and may feed input while it is polled.
class RecordingHost final : public pc::Host {
public:
    // Not owned, and used by poll() without a check, so it must be set before the host is
    // installed.
    std::vector<pc::Poll>* log = nullptr;
    std::function<void()> on_poll;
    const char* name() const override { return "recording"; }
    void open(int, int) override {}
    void close() override {}
    void poll(pc::Poll kind) override {
        // Logged before the callback runs, so the entry is there whatever the callback does.
        log->push_back(kind);
        if (on_poll) on_poll();
    }
    void wait_key() override {}
};

class MouseDriverPolls : public MouseDriver {
protected:
    std::vector<pc::Poll> polls;
    RecordingHost* host = nullptr;
    void SetUp() override {
        MouseDriver::SetUp();
        auto h = std::make_unique<RecordingHost>();
        h->log = &polls;
        // The pointer is taken before the move, which leaves h empty. It only borrows the host, so
        // a test can set on_poll after installation.
        host = h.get();
        pc::set_host(std::move(h));
    }
    void TearDown() override {
        // The recording host is replaced before the base class resets the machine and before the
        // fixture goes away, because its log points at the polls member.
        pc::set_host(pc::make_host(pc::settings()));
        MouseDriver::TearDown();
    }
};

TEST_F(MouseDriverPolls, EveryRequestPollsFirstWithItsKind) {
    struct Case {
        uint16_t fn;
        pc::Poll kind;
    };
    // Functions 3, 5 and 6, which report input, poll as mouse; the others here poll as driver,
    // including 1Fh.
    const Case cases[] = {
        {0, pc::Poll::driver}, {1, pc::Poll::driver}, {2, pc::Poll::driver},
        {3, pc::Poll::mouse},  {4, pc::Poll::driver}, {5, pc::Poll::mouse},
        {6, pc::Poll::mouse},  {7, pc::Poll::driver}, {8, pc::Poll::driver},
        {9, pc::Poll::driver}, {0x1F, pc::Poll::driver},
    };
    for (const Case& c : cases) {
        // Drops what setup or the previous case logged, so that exactly one entry can be demanded
        // for this call.
        polls.clear();
        driver(c.fn);
        ASSERT_EQ(polls.size(), 1u) << "function " << c.fn;
        EXPECT_EQ(polls[0], c.kind) << "function " << c.fn;
    }
}

TEST_F(MouseDriverPolls, InputFedDuringThePollIsInTheAnswer) {
    host->on_poll = [] {
        pc::mouse::move(123, 45);
        pc::mouse::button(1, true);
    };
    EXPECT_EQ(status(), (Regs{3, 2, 123, 45}));
    // This call polls too and runs the callback a second time. The right button is already down by
    // then, so the press count is 1 and not 2.
    EXPECT_EQ(driver(5, 1), (Regs{2, 1, 123, 45}));
    EXPECT_FALSE(pc::mouse::unread());
}

}  // namespace

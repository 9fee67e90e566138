// The machine under a program: BIOS services through int86, ports, the
// timer and keyboard interrupts with handlers of the program's own, delay,
// and the speaker recorded to a WAV file.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "child.h"
#include "pc/bios.h"
#include "pc/conio.h"
#include "pc/dos.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "pc/video.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Machine : ::testing::Test {
    void SetUp() override { pc::reset(); }
    void TearDown() override { pc::reset(); }
};

uint8_t* cell(int col, int row) { return static_cast<uint8_t*>(MK_FP(0xB800, (row * 80 + col) * 2)); }

// One int86 call: what goes in, and the registers that must come back.
struct Call10 {
    const char* what;
    uint16_t ax, bx, cx, dx;
    // Expected outputs; a negative value is not checked.
    int out_ax, out_bx, out_cx, out_dx;
};

TEST_F(Machine, VideoServicesRegisterTable) {
    // In the order given: each row may rely on the rows above it.
    const Call10 table[] = {
        {"get mode: text 80 columns", 0x0F00, 0, 0, 0, 0x5003, 0x0000, -1, -1},
        {"set cursor 10,5", 0x0200, 0, 0, 0x050A, -1, -1, -1, -1},
        {"read cursor and shape", 0x0300, 0, 0, 0, -1, -1, 0x0E0F, 0x050A},
        {"write 'A' x3 in 1Eh", 0x0941, 0x001E, 3, 0, -1, -1, -1, -1},
        {"read char and attribute", 0x0800, 0, 0, 0, 0x1E41, -1, -1, -1},
        {"rewrite characters, keep attribute", 0x0A42, 0x0070, 2, 0, -1, -1, -1, -1},
        {"teletype 'Z'", 0x0E5A, 0x0007, 0, 0, -1, -1, -1, -1},
        {"cursor after teletype", 0x0300, 0, 0, 0, -1, -1, -1, 0x050B},
        {"hide cursor", 0x0120, 0, 0x2000, 0, -1, -1, -1, -1},
        {"shape reads back hidden", 0x0300, 0, 0, 0, -1, -1, 0x2000, -1},
        {"set mode 12h", 0x0012, 0, 0, 0, -1, -1, -1, -1},
        {"get mode 12h", 0x0F00, 0, 0, 0, 0x5012, 0x0000, -1, -1},
        {"write pixel 100,50 colour 9", 0x0C09, 0, 100, 50, -1, -1, -1, -1},
        {"read it back", 0x0D00, 0, 100, 50, 0x0D09, -1, -1, -1},
        {"XOR pixel with 8Ch", 0x0C8C, 0, 100, 50, -1, -1, -1, -1},
        {"read the XOR", 0x0D00, 0, 100, 50, 0x0D05, -1, -1, -1},
        {"pixel off screen reads 0", 0x0D00, 0, 640, 0, 0x0D00, -1, -1, -1},
        {"set mode 10h", 0x0010, 0, 0, 0, -1, -1, -1, -1},
        {"get mode 10h", 0x0F00, 0, 0, 0, 0x5010, -1, -1, -1},
        {"mode 6Ah: not on this adapter", 0x006A, 0, 0, 0, -1, -1, -1, -1},
        {"still 10h", 0x0F00, 0, 0, 0, 0x5010, -1, -1, -1},
        {"set mode 13h", 0x0013, 0, 0, 0, -1, -1, -1, -1},
        {"get mode 13h: 40 columns", 0x0F00, 0, 0, 0, 0x2813, -1, -1, -1},
        {"write pixel 319,199 colour C8h", 0x0CC8, 0, 319, 199, -1, -1, -1, -1},
        {"read it back: all 8 bits", 0x0D00, 0, 319, 199, 0x0DC8, -1, -1, -1},
        {"back to mode 3", 0x0003, 0, 0, 0, -1, -1, -1, -1},
        {"cursor home after a mode change", 0x0300, 0, 0, 0, -1, -1, 0x0E0F, 0x0000},
    };
    for (const Call10& c : table) {
        union REGS r{};
        r.x.ax = c.ax;
        r.x.bx = c.bx;
        r.x.cx = c.cx;
        r.x.dx = c.dx;
        int86(0x10, &r, &r);
        if (c.out_ax >= 0) { EXPECT_EQ(r.x.ax, c.out_ax) << c.what; }
        if (c.out_bx >= 0) { EXPECT_EQ(r.x.bx, c.out_bx) << c.what; }
        if (c.out_cx >= 0) { EXPECT_EQ(r.x.cx, c.out_cx) << c.what; }
        if (c.out_dx >= 0) { EXPECT_EQ(r.x.dx, c.out_dx) << c.what; }
        if (c.ax == 0x0A42) {
            EXPECT_EQ(cell(10, 5)[0], 'B');
            EXPECT_EQ(cell(10, 5)[1], 0x1E) << "function 0Ah keeps the attribute";
            EXPECT_EQ(cell(12, 5)[0], 'A');
        }
        if (c.ax == 0x0012) { EXPECT_EQ(pc::video::kind(), pc::video::Kind::graphics); }
    }
    EXPECT_EQ(pc::video::kind(), pc::video::Kind::text);
}

TEST_F(Machine, VideoScrollMovesTheRectangleAndFillsWithTheAttribute) {
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 80; ++col) {
            cell(col, row)[0] = uint8_t('a' + row);
            cell(col, row)[1] = 0x07;
        }
    struct Case {
        uint16_t ax;   // 06h up or 07h down, AL lines (0: clear)
        char at_top, at_bottom;
    };
    for (const Case c : {Case{0x0601, 'd', ' '}, Case{0x0702, ' ', 'c'}, Case{0x0600, ' ', ' '}}) {
        for (int row = 0; row < 25; ++row)
            for (int col = 0; col < 80; ++col) cell(col, row)[0] = uint8_t('a' + row);
        union REGS r{};
        r.x.ax = c.ax;
        r.h.bh = 0x4E;
        r.x.cx = 0x0205;   // rows 2..4, columns 5..9
        r.x.dx = 0x0409;
        int86(0x10, &r, &r);
        EXPECT_EQ(cell(5, 2)[0], c.at_top) << std::hex << c.ax;
        EXPECT_EQ(cell(9, 4)[0], c.at_bottom) << std::hex << c.ax;
        EXPECT_EQ(cell(4, 2)[0], 'c') << "left of the rectangle";
        EXPECT_EQ(cell(5, 1)[0], 'b') << "above it";
        EXPECT_EQ(cell(5, 5)[0], 'f') << "below it";
    }
    EXPECT_EQ(cell(7, 3)[1], 0x4E) << "cleared cells take BH";
}

TEST_F(Machine, KeyboardServicesRegisterTable) {
    pc::keyboard::push_char('a');
    pc::keyboard::push_extended(0x48);   // Up
    pc::keyboard::push_extended(0x85);   // F11, an enhanced keyboard's key
    struct Case {
        const char* what;
        uint8_t ah;
        int ax;      // expected AX, -1 unchecked
        int zf;      // expected zero flag for 01h/11h, -1 unchecked
    };
    const Case table[] = {
        {"peek 'a'", 0x01, 0x1E61, 0},
        {"peek again: still there", 0x11, 0x1E61, 0},
        {"read 'a'", 0x00, 0x1E61, -1},
        {"read Up", 0x10, 0x4800, -1},
        {"peek F11", 0x11, 0x8500, 0},
        {"read F11", 0x10, 0x8500, -1},
        {"nothing waits", 0x01, 0x0000, 1},
        {"nothing waits, enhanced form", 0x11, 0x0000, 1},
    };
    for (const Case& c : table) {
        union REGS r{};
        r.h.ah = c.ah;
        int86(0x16, &r, &r);
        if (c.ax >= 0) { EXPECT_EQ(r.x.ax, c.ax) << c.what; }
        if (c.zf >= 0) { EXPECT_EQ((r.x.flags & 0x40) != 0, c.zf == 1) << c.what; }
    }

    // Store a keystroke (05h), then read it through bioskey.
    union REGS r{};
    r.h.ah = 0x05;
    r.x.cx = 0x2C7A;   // 'z'
    int86(0x16, &r, &r);
    EXPECT_EQ(r.h.al, 0);
    EXPECT_EQ(bioskey(1), 0x2C7A);
    EXPECT_EQ(bioskey(0), 0x2C7A);
    EXPECT_EQ(bioskey(1), 0);

    // Shift flags follow make and break codes: left Shift and Ctrl held.
    pc::input::key({0x2A, false, 0, true});
    pc::input::key({0x1D, false, 0, true});
    EXPECT_EQ(bioskey(2), 0x06);
    r = {};
    r.h.ah = 0x12;
    int86(0x16, &r, &r);
    EXPECT_EQ(r.x.ax, 0x0106) << "left Ctrl in the high byte";
    pc::input::key({0x2A, false, 0, false});
    pc::input::key({0x1D, false, 0, false});
    EXPECT_EQ(bioskey(2), 0x00);
    // Caps Lock toggles at the press, not at the release.
    pc::input::key({0x3A, false, 0, true});
    pc::input::key({0x3A, false, 0, false});
    EXPECT_EQ(bioskey(2), 0x40);
}

// The data area's view of the keystroke buffer, and programs that work on
// it themselves: the head and tail words at 0040:001A and 001C.
TEST_F(Machine, KeyboardBufferInTheDataArea) {
    auto word = [](uint16_t off) {
        auto* p = static_cast<uint8_t*>(MK_FP(0x40, off));
        return uint16_t(p[0] | p[1] << 8);
    };
    auto set = [](uint16_t off, uint16_t v) {
        auto* p = static_cast<uint8_t*>(MK_FP(0x40, off));
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
    };
    auto next = [](uint16_t off) { return uint16_t(off + 2 >= 0x3E ? 0x1E : off + 2); };
    EXPECT_EQ(word(0x1A), word(0x1C)) << "empty at power-on";
    EXPECT_EQ(word(0x80), 0x1E);
    EXPECT_EQ(word(0x82), 0x3E);

    pc::keyboard::push_char('a');
    pc::keyboard::push_char('b');
    pc::keyboard::push_char('c');
    ASSERT_TRUE(kbhit());
    EXPECT_EQ(word(word(0x1A)), 0x1E61) << "scan code and character of 'a' at the head";
    EXPECT_EQ(word(0x1C), word(0x1A) + 6) << "three keys";

    // A program reads the head's key itself and moves the head on.
    set(0x1A, next(word(0x1A)));
    EXPECT_EQ(getch(), 'b');

    // Flushing as programs did: the head made the tail.
    set(0x1A, word(0x1C));
    EXPECT_FALSE(kbhit());

    // Stuffing a key in behind the tail.
    uint16_t t = word(0x1C);
    set(t, 0x2D78);   // 'x'
    set(0x1C, next(t));
    ASSERT_TRUE(kbhit());
    EXPECT_EQ(getch(), 'x');
    EXPECT_FALSE(kbhit());

    // More keys than the 15 the area holds: all of them come, in order.
    std::string typed = "the quick brown fox jumps";
    for (char c : typed) pc::keyboard::push_char(uint8_t(c));
    std::string got;
    while (kbhit()) got += char(getch());
    EXPECT_EQ(got, typed);
    EXPECT_EQ(word(0x1A), word(0x1C));
}

TEST_F(Machine, TickCountThroughInterrupt1AhAndBiostime) {
    union REGS r{};
    r.h.ah = 0x01;   // set the count to 1000
    r.x.cx = 0;
    r.x.dx = 1000;
    int86(0x1A, &r, &r);
    long before = biostime(0, 0);
    EXPECT_GE(before, 1000);
    EXPECT_LE(before, 1001);
    delay(330);   // six ticks
    r = {};
    int86(0x1A, &r, &r);
    long after = long(r.x.cx) << 16 | r.x.dx;
    EXPECT_GE(after - before, 5);
    EXPECT_LE(after - before, 7);
    biostime(1, 0x1800AF);   // the last tick of the day
    delay(120);
    r = {};
    int86(0x1A, &r, &r);
    EXPECT_LT(long(r.x.cx) << 16 | r.x.dx, 5) << "the count wraps at midnight";
    EXPECT_EQ(r.h.al, 1) << "with the midnight flag, once";
    int86(0x1A, &r, &r);
    EXPECT_EQ(r.h.al, 0);
}

// The median time between rising edges of bit 3 of 3DAh: robust to an edge
// missed while the test was descheduled.
double retrace_period_ms(Clock::duration sample) {
    std::vector<double> edges;
    bool was = false, seen_enable_toggle = false;
    uint8_t first = inportb(0x3DA);
    auto end = Clock::now() + sample;
    while (Clock::now() < end) {
        uint8_t v = inportb(0x3DA);
        bool now = v & 0x08;
        if (now && !was)
            edges.push_back(std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count());
        was = now;
        if ((v & 0x01) != (first & 0x01)) seen_enable_toggle = true;
        EXPECT_EQ(v & ~0x09, 0) << "only bits 0 and 3 are used";
        if (v & 0x08) { EXPECT_TRUE(v & 0x01) << "in retrace the display is not drawing"; }
    }
    EXPECT_TRUE(seen_enable_toggle) << "bit 0 toggles";
    std::vector<double> gaps;
    for (std::size_t i = 1; i < edges.size(); ++i) gaps.push_back(edges[i] - edges[i - 1]);
    if (gaps.empty()) return 0;
    std::nth_element(gaps.begin(), gaps.begin() + long(gaps.size() / 2), gaps.end());
    return gaps[gaps.size() / 2];
}

TEST_F(Machine, RetraceBitFollowsTheRefreshRate) {
    // 70 Hz in text mode and at 350 lines, 60 Hz at 480.
    EXPECT_NEAR(retrace_period_ms(std::chrono::milliseconds(400)), 1000.0 / 70, 1.0) << "text mode";
    int16_t gd = VGA, gm = VGAHI;
    initgraph(&gd, &gm, "");
    ASSERT_EQ(graphresult(), grOk);
    EXPECT_NEAR(retrace_period_ms(std::chrono::milliseconds(400)), 1000.0 / 60, 1.0) << "640 x 480";
    closegraph();
    // A window on a display of another rate: the bit follows the display.
    pc::display_refresh(50);
    EXPECT_NEAR(retrace_period_ms(std::chrono::milliseconds(400)), 1000.0 / 50, 1.0) << "50 Hz display";
    pc::display_refresh(0);
}

TEST_F(Machine, PortsTable) {
    // DAC: write colour 1 through 3C8h/3C9h, read it back through 3C7h/3C9h.
    outportb(0x3C8, 1);
    outportb(0x3C9, 63);
    outportb(0x3C9, 32);
    outportb(0x3C9, 0);
    outportb(0x3C7, 1);
    EXPECT_EQ(inportb(0x3C9), 63);
    EXPECT_EQ(inportb(0x3C9), 32);
    EXPECT_EQ(inportb(0x3C9), 0);
    EXPECT_EQ(inportb(0x3C7) & 3, 3) << "the DAC is in read mode";
    uint32_t rgb[16];
    pc::current_rgb(rgb);
    EXPECT_EQ(rgb[1] >> 16, 0xFFu) << "seen in the colours at once";
    EXPECT_GT((rgb[1] >> 8) & 0xFF, 0x7Fu);
    EXPECT_LT((rgb[1] >> 8) & 0xFF, 0x84u);

    outportb(0x20, 0x20);   // end of interrupt: accepted
    EXPECT_EQ(inportb(0x20), 0);
    EXPECT_EQ(inportb(0x1234), 0xFF) << "nothing on the bus";
    outportb(0x1234, 5);
    EXPECT_EQ(inportb(0x1234), 0xFF);
    EXPECT_EQ(inport(0x1234), 0xFFFFu);
    EXPECT_EQ(outp(0x1234, 0x1AB), 0xAB);
    EXPECT_EQ(inp(0x1234), 0xFF);
    // 61h: the low bits read back as written.
    outportb(0x61, 0x0C);
    EXPECT_EQ(inportb(0x61) & 0x0F, 0x0C);
}

// A program saves and chains to the BIOS and DOS vectors; every one of them
// gives something callable, except the tables behind 1Dh-1Fh.
TEST_F(Machine, BiosAndDosVectorsCanBeChainedTo) {
    for (int n = 0; n <= 0x2F; ++n) {
        void (*f)(void) = getvect(n);
        if (n >= 0x1D && n <= 0x1E) {
            EXPECT_EQ(f, nullptr) << std::hex << n;
            continue;
        }
        if (n == 0x1F) {   // the 8 x 8 font's upper half: data, where the vector points
            pc::FarAddr a = pc::vector(0x1F);
            EXPECT_EQ(reinterpret_cast<void*>(f), MK_FP(a.seg, a.off));
            continue;
        }
        ASSERT_NE(f, nullptr) << std::hex << n;
        // 23h is not among them: what DOS puts there ends the program, as on DOS.
        if (n == 0x05 || n == 0x1B || n == 0x24 || n == 0x28 || n == 0x2F) f();
    }
    union REGS r{};
    r.x.ax = 0x1234;
    r.x.bx = 0x5678;
    int86(0x1B, &r, &r);
    EXPECT_EQ(r.x.ax, 0x1234) << "nothing there changes the registers";
    EXPECT_EQ(r.x.bx, 0x5678);
    EXPECT_EQ(getvect(0x60), nullptr) << "the user vectors stay empty";
}

// A program's own keyboard handler: what port 60h gave it at each call.
std::vector<int> codes_seen;
void (*old09)(void) = nullptr;
bool chain = true;
void my_keyboard(void) {
    codes_seen.push_back(inportb(0x60));
    if (chain) old09();
    outportb(0x20, 0x20);
}

TEST_F(Machine, KeyboardHandlerSeesMakeAndBreakAndChains) {
    codes_seen.clear();
    chain = true;
    old09 = getvect(0x09);
    ASSERT_NE(old09, nullptr);
    setvect(0x09, my_keyboard);
    pc::keyboard::push_char('a');        // as a script's key step
    pc::keyboard::push_extended(0x48);   // Up: a grey key, with E0 before each code
    pc::input::key({0x10, false, 0x1071, true});   // q as the window sends it
    pc::input::key({0x10, false, 0, false});
    EXPECT_EQ(kbhit(), 1);
    EXPECT_EQ(codes_seen, (std::vector<int>{0x1E, 0x9E, 0xE0, 0x48, 0xE0, 0xC8, 0x10, 0x90}));
    EXPECT_EQ(bioskey(0), 0x1E61) << "chaining put the key in the BIOS buffer";
    EXPECT_EQ(bioskey(0x10), 0x4800);
    EXPECT_EQ(getch(), 'q');

    // A handler that keeps the keys to itself leaves the buffer empty.
    chain = false;
    codes_seen.clear();
    pc::keyboard::push_char('b');
    EXPECT_EQ(codes_seen, (std::vector<int>{0x30, 0xB0}));
    EXPECT_EQ(kbhit(), 0);

    setvect(0x09, old09);
    pc::keyboard::push_char('c');
    EXPECT_EQ(codes_seen.size(), 2u) << "the old handler is back";
    EXPECT_EQ(getch(), 'c');
}

volatile int ticks_seen = 0;
volatile bool flag = false;
void my_tick(void) {
    ticks_seen = ticks_seen + 1;
    if (ticks_seen == 3) flag = true;
}

TEST_F(Machine, TimerHandlerEndsASpinLoop) {
    ticks_seen = 0;
    flag = false;
    void (*old1c)(void) = getvect(0x1C);
    setvect(0x1C, my_tick);
    auto start = Clock::now();
    // Spins without calling the PC; only the interrupt can end it (the time
    // check keeps a broken build from hanging the suite).
    while (!flag && Clock::now() - start < std::chrono::seconds(5)) {
    }
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    EXPECT_TRUE(flag);
    EXPECT_GT(ms, 100) << "three ticks of 55 ms, the first one early at most";
    EXPECT_LT(ms, 400);
    setvect(0x1C, old1c);
    int now = ticks_seen;
    delay(200);
    EXPECT_EQ(ticks_seen, now) << "unhooked";
}

// A key arriving while the program is inside a drawing call: its handler,
// which draws too, runs when that call returns, never in the middle of it.
std::atomic<int> handler_calls{0};
std::atomic<int> torn{0};
void (*old09_draw)(void) = nullptr;
void drawing_keyboard(void) {
    ++handler_calls;
    // The program fills the whole screen with one colour per bar call; a
    // handler run inside bar would see its first and last rows differ.
    if (getpixel(0, 0) != getpixel(639, 479)) ++torn;
    putpixel(320, 240, getpixel(0, 0));
    old09_draw();
}

TEST_F(Machine, KeyDuringADrawingCallIsDeliveredWhenItReturns) {
    int16_t gd = VGA, gm = VGAHI;
    initgraph(&gd, &gm, "");
    ASSERT_EQ(graphresult(), grOk);
    handler_calls = 0;
    torn = 0;
    old09_draw = getvect(0x09);
    setvect(0x09, drawing_keyboard);
    constexpr int keys = 40;
    std::atomic<bool> done{false};
    std::thread window([&] {
        for (int i = 0; i < keys; ++i) {
            pc::input::key({0x1E, false, 0x1E61, true});
            pc::input::key({0x1E, false, 0, false});
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        done = true;
    });
    int colour = 1;
    while (!done) {
        setfillstyle(SOLID_FILL, colour);
        bar(0, 0, 639, 479);
        colour = colour % 15 + 1;
    }
    window.join();
    (void)kbhit();
    EXPECT_EQ(handler_calls, 2 * keys);
    EXPECT_EQ(torn, 0);
    int got = 0;
    while (kbhit()) got += getch() == 'a';
    EXPECT_EQ(got, keys) << "every press reached the buffer";
    setvect(0x09, old09_draw);
    closegraph();
}

TEST_F(Machine, DelayIsAccurateToATick) {
    (void)biostime(0, 0);   // start the clock before measuring
    for (unsigned ms : {0u, 20u, 110u, 300u}) {
        long t0 = biostime(0, 0);
        auto start = Clock::now();
        delay(ms);
        double took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        long ticks = biostime(0, 0) - t0;
        EXPECT_GE(took, double(ms)) << ms;
        EXPECT_LT(took, ms + 54.9) << ms;
        EXPECT_LE(std::abs(double(ticks) - ms / 54.925), 1.0) << ms << " ms gave " << ticks << " ticks";
    }
    struct time t1, t2;
    gettime(&t1);
    sleep(1);
    gettime(&t2);
    int d = (t2.ti_sec * 100 + t2.ti_hund) - (t1.ti_sec * 100 + t1.ti_hund);
    if (d < 0) d += 6000;
    EXPECT_GE(d, 99);
    EXPECT_LE(d, 110);
}

// The WAV the speaker wrote: its samples and rate.
struct Wav {
    int rate = 0;
    std::vector<int16_t> samples;
};

Wav read_wav(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    Wav w;
    if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 16) != "WAVEfmt ")
        return w;
    w.rate = b[24] | b[25] << 8 | b[26] << 16 | b[27] << 24;
    for (std::size_t i = 44; i + 1 < b.size(); i += 2) w.samples.push_back(int16_t(b[i] | b[i + 1] << 8));
    return w;
}

// The stretches of sound in a recording (silence is exactly 0), in samples.
std::vector<std::pair<std::size_t, std::size_t>> sounds(const Wav& w) {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    for (std::size_t i = 0; i < w.samples.size();) {
        if (w.samples[i] == 0) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < w.samples.size() && w.samples[j] != 0) ++j;
        out.emplace_back(i, j);
        i = j;
    }
    return out;
}

// Frequency of a square wave from its rising edges in [a, b).
double frequency(const Wav& w, std::size_t a, std::size_t b) {
    int first = -1, last = -1, edges = 0;
    for (std::size_t i = a + 1; i < b; ++i)
        if (w.samples[i - 1] <= 0 && w.samples[i] > 0) {
            if (first < 0) first = int(i);
            last = int(i);
            ++edges;
        }
    if (edges < 2) return 0;
    return double(edges - 1) * w.rate / (last - first);
}

TEST(Speaker, SoundAndPort61hAreRecordedAtTheirFrequency) {
    std::string path = ::testing::TempDir() + "kewo-speaker-" + std::to_string(getpid()) + ".wav";
    std::remove(path.c_str());
    kewotest::ChildResult r = kewotest::run_child([&] {
        setenv("KEWO_AUDIO", path.c_str(), 1);
        sound(440);
        delay(300);
        nosound();
        delay(200);
        // The timer's channel 2 and port 61h directly: 1193182 / 1193 = 1000 Hz.
        outportb(0x43, 0xB6);
        outportb(0x42, 1193 & 0xFF);
        outportb(0x42, 1193 >> 8);
        outportb(0x61, inportb(0x61) | 3);
        delay(300);
        outportb(0x61, inportb(0x61) & ~3);
        delay(100);
        std::exit(0);   // the recording is written at exit
    });
    ASSERT_EQ(r.status, 0) << r.err;
    Wav w = read_wav(path);
    std::remove(path.c_str());
    ASSERT_EQ(w.rate, 22050);
    auto runs = sounds(w);
    ASSERT_EQ(runs.size(), 2u) << "two tones with silence between";
    EXPECT_LE(runs[0].first, 2u) << "the recording starts at the first sound";
    const double want[] = {440.0, 1000.0};
    for (std::size_t i = 0; i < 2; ++i) {
        double seconds = double(runs[i].second - runs[i].first) / w.rate;
        EXPECT_GE(seconds, 0.29) << i;
        EXPECT_LT(seconds, 0.45) << i;
        EXPECT_NEAR(frequency(w, runs[i].first, runs[i].second), want[i], want[i] / 200) << i;
    }
    double gap = double(runs[1].first - runs[0].second) / w.rate;
    EXPECT_GE(gap, 0.19);
    double tail = double(w.samples.size() - runs[1].second) / w.rate;
    EXPECT_GE(tail, 0.09) << "silence until the program ended";
}

TEST(Speaker, NoFileWithoutTheSetting) {
    kewotest::ChildResult r = kewotest::run_child([] {
        unsetenv("KEWO_AUDIO");
        sound(800);
        delay(50);
        nosound();
        std::exit(0);
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

}  // namespace

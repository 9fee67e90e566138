// The console: keystroke codes through kbhit/getch, the bounded buffer, the
// key-name table hosts use, and clrscr on the text screen.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "child.h"
#include "pc/keynames.h"
#include "pc/conio.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/video.h"

namespace {

// Feeds keystrokes into the emulated keyboard buffer and checks the bytes that kbhit and getch
// hand back, then checks what clrscr does to the text screen. The buffer and the screen are global
// machine state, so the fixture resets the machine before and after a test. A second fixture
// installs a host that records polls and waits, which lets keys arrive in the middle of a getch.
// Output to the real terminal is checked in a child process whose stdout is captured.
class Console : public ::testing::Test {
protected:
    void SetUp() override { pc::reset(); }
    void TearDown() override { pc::reset(); }
};

// Everything getch gives while kbhit says something waits.
std::vector<int> drain() {
    // getch is called only after kbhit has said yes, so this does not wait. An extended key adds
    // two entries, 0 and its scan code.
    std::vector<int> got;
    while (kbhit()) got.push_back(getch());
    return got;
}

void push(const pc::KeyCode& k) {
    // Tested first because such a key goes through press() with its modifiers, whether or not it
    // is extended.
    if (k.by_key)
        pc::keyboard::press(k.code, k.extended, k.mods);
    else if (k.extended)
        pc::keyboard::push_extended(k.code);
    else
        pc::keyboard::push_char(k.code);
}

TEST_F(Console, KeysArriveAsPcCodesAndExtendedKeysAsZeroThenScanCode) {
    EXPECT_EQ(kbhit(), 0);
    pc::keyboard::push_char('a');
    pc::keyboard::push_char(13);
    pc::keyboard::push_extended(0x48);
    pc::keyboard::push_char(0xE1);   // code page 437 sharp s: above 127, not negative
    pc::keyboard::push_char(27);
    // waiting() counts bytes for getch, not keystrokes: four plain keys and one extended key make
    // 4 + 2 = 6.
    EXPECT_EQ(pc::keyboard::waiting(), 6u);
    EXPECT_NE(kbhit(), 0);
    EXPECT_EQ(drain(), (std::vector<int>{'a', 13, 0, 0x48, 0xE1, 27}));
    EXPECT_EQ(pc::keyboard::waiting(), 0u);
}

TEST_F(Console, KeyNamesGiveTheirPcCodes) {
    struct Case {
        const char* name;
        // Names are matched without regard to case, but a single letter keeps its own: "a" and "A"
        // differ. F1 to F10 run on from 3Bh, so F5 is 3Bh + 4 = 3Fh, while F11 and F12 are apart
        // at 85h and 86h. Ctrl with a letter gives its place in the alphabet, so Ctrl+M is 13, the
        // same as Enter.
        std::vector<int> getch_bytes;
    };
    const Case cases[] = {
        {"a", {'a'}},           {"A", {'A'}},          {"+", {'+'}},
        {"Enter", {13}},        {"esc", {27}},         {"BACKSPACE", {8}},
        {"Tab", {9}},           {"space", {32}},       {"Up", {0, 0x48}},
        {"Down", {0, 0x50}},    {"Left", {0, 0x4B}},   {"Right", {0, 0x4D}},
        {"Home", {0, 0x47}},    {"End", {0, 0x4F}},    {"PgUp", {0, 0x49}},
        {"pgdn", {0, 0x51}},    {"Insert", {0, 0x52}}, {"Delete", {0, 0x53}},
        {"F1", {0, 0x3B}},      {"f5", {0, 0x3F}},     {"F10", {0, 0x44}},
        {"F11", {0, 0x85}},     {"F12", {0, 0x86}},    {"Ctrl+A", {1}},
        {"ctrl+m", {13}},       {"CTRL+Z", {26}},
    };
    for (const Case& c : cases) {
        pc::KeyCode k;
        ASSERT_TRUE(pc::key_by_name(c.name, k)) << c.name;
        push(k);
        EXPECT_EQ(drain(), c.getch_bytes) << c.name;
    }
}

TEST_F(Console, UnknownKeyNamesAreRejected) {
    for (const char* name : {"", "F0", "F13", "F01", "Ctrl+", "Ctrl+AB", "Meta+A", "Alt+F13",
                             "Shift+Ctrl", "Enterr", "PageUp", "ab"}) {
        // A recognisable value set beforehand, to show that a rejected name leaves the caller's
        // key untouched.
        pc::KeyCode k{true, 0x77};
        EXPECT_FALSE(pc::key_by_name(name, k)) << '"' << name << '"';
        EXPECT_TRUE(k.extended && k.code == 0x77) << '"' << name << "\" changed the output";
    }
}

TEST_F(Console, FullBufferDropsNewKeysWhole) {
    // The buffer holds 256 keystrokes; an extended key is one of them.
    for (int i = 0; i < 255; ++i) pc::keyboard::push_char(uint8_t('0' + i % 10));
    pc::keyboard::push_extended(0x3B);   // the last place
    EXPECT_EQ(pc::keyboard::waiting(), 257u) << "getch will give 255 bytes, then 0 and 3Bh";
    pc::keyboard::push_char('Y');        // no place left: dropped
    EXPECT_EQ(pc::keyboard::waiting(), 257u);

    const std::vector<int> got = drain();
    // Fatal on a mismatch, because the lines below index up to got[256].
    ASSERT_EQ(got.size(), 257u);
    for (int i = 0; i < 255; ++i) ASSERT_EQ(got[std::size_t(i)], '0' + i % 10) << "byte " << i;
    EXPECT_EQ(got[255], 0);
    EXPECT_EQ(got[256], 0x3B);
}

TEST_F(Console, BufferKeepsOrderAcrossWrapAround) {
    int next_in = 0, next_out = 0;
    for (int round = 0; round < 5; ++round) {
        // Values run from 0 to 250, a cycle that does not match the 256 places, so a key read from
        // the wrong turn of the buffer shows a different number.
        for (int i = 0; i < 200; ++i) pc::keyboard::push_char(uint8_t(next_in++ % 251));
        for (int i = 0; i < 150; ++i) ASSERT_EQ(getch(), next_out++ % 251) << "round " << round;
        // Drops the 50 keys left over in this round. Without it they would add up: 250 waiting in
        // the second round and 300 in the third, more than the buffer holds.
        pc::keyboard::clear();
        // Skips the dropped keys, so the second round expects to start at 200 and not at 150.
        next_out = next_in;
    }
    pc::keyboard::push_char('q');
    pc::reset();
    EXPECT_EQ(pc::keyboard::waiting(), 0u) << "a reset empties the buffer";
}

// A host whose polls and waits the test controls.
class ScriptedHost final : public pc::Host {
public:
    std::vector<pc::Poll> polls;
    int waits = 0;
    std::function<void(int)> on_wait;   // given the number of the wait
    std::function<void()> on_poll;
    const char* name() const override { return "scripted"; }
    void open(int, int) override {}
    void close() override {}
    void poll(pc::Poll kind) override {
        // Recorded before the callback runs, so on_poll sees a size of 1 during the first poll.
        polls.push_back(kind);
        if (on_poll) on_poll();
    }
    void wait_key() override {
        ++waits;
        if (on_wait) on_wait(waits);
    }
};

class ConsoleHost : public Console {
protected:
    ScriptedHost* host = nullptr;
    void SetUp() override {
        Console::SetUp();
        auto h = std::make_unique<ScriptedHost>();
        // Taken before the move; pc owns the host from then on, and the pointer is good until
        // TearDown replaces it.
        host = h.get();
        pc::set_host(std::move(h));
    }
    void TearDown() override {
        // Puts back a host made from the settings, so later tests do not run on the scripted one,
        // whose callbacks may capture this fixture.
        pc::set_host(pc::make_host(pc::settings()));
        Console::TearDown();
    }
};

TEST_F(ConsoleHost, KbhitAndGetchPollTheKeyboardFirst) {
    host->on_poll = [this] {
        if (host->polls.size() == 1) pc::keyboard::push_extended(0x50);
    };
    EXPECT_NE(kbhit(), 0) << "the key fed during the poll is seen";
    EXPECT_EQ(getch(), 0);
    EXPECT_EQ(getch(), 0x50);
    // One poll for kbhit and one for each getch, even though the scan code was already waiting at
    // the last call.
    EXPECT_EQ(host->polls, (std::vector<pc::Poll>(3, pc::Poll::keyboard)));
    EXPECT_EQ(host->waits, 0);
}

TEST_F(ConsoleHost, GetchWaitsThroughTheHostUntilAKeyArrives) {
    // The key comes only at the third wait; getch must keep waiting.
    host->on_wait = [](int n) {
        if (n == 3) pc::keyboard::push_char('k');
        if (n > 10) pc::keyboard::push_char('z');   // a broken loop fails instead of hanging
    };
    EXPECT_EQ(getch(), 'k');
    EXPECT_EQ(host->waits, 3);
    EXPECT_EQ(host->polls.size(), 4u) << "one poll first, then one after every wait";
}

TEST_F(Console, ClrscrWritesNothingWhenStdoutIsNotATerminal) {
    const kewotest::ChildResult r = kewotest::run_child([] {
        clrscr();
        // Pushes out anything still held in stdio, so that stray output would reach the captured
        // text.
        std::fflush(stdout);
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
}

// clrscr clears the PC's text window, never the terminal.
TEST_F(Console, ClrscrClearsTheWindowWithTheAttribute) {
    // Text memory holds two bytes a cell, the character and then its attribute, row by row with 80
    // cells to a row.
    uint8_t* cells = static_cast<uint8_t*>(MK_FP(0xB800, 0));
    ASSERT_NE(cells, nullptr);
    for (int i = 0; i < 80 * 25; ++i) {
        cells[i * 2] = 'x';
        cells[i * 2 + 1] = 0x07;
    }
    // Corners count from 1 and are inclusive, so this covers columns 9 to 19 and rows 4 to 7 when
    // counted from 0.
    window(10, 5, 20, 8);
    textattr(0x1F);
    clrscr();
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 80; ++col) {
            bool inside = col >= 9 && col <= 19 && row >= 4 && row <= 7;
            const uint8_t* c = cells + (row * 80 + col) * 2;
            ASSERT_EQ(c[0], inside ? ' ' : 'x') << col << "," << row;
            ASSERT_EQ(c[1], inside ? 0x1F : 0x07) << col << "," << row;
        }
    // wherex and wherey count from 1 within the window, while text_cursor() counts from 0 on the
    // whole screen, so the same home position reads as (1,1) and as column 9, row 4.
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 1);
    EXPECT_EQ(pc::video::text_cursor().col, 9);
    EXPECT_EQ(pc::video::text_cursor().row, 4);
}

}  // namespace

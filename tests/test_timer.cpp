// The timer's channel 0 as programs drive it: its rate sets how often
// interrupt 08h comes, the BIOS's handler keeps the clock whatever the rate,
// and port 40h reads the count.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>

#include "pc/bios.h"
#include "pc/dos.h"
#include "pc/devices.h"
#include "pc/machine.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Timer : ::testing::Test {
    void SetUp() override { pc::reset(); }
    void TearDown() override { pc::reset(); }
};

// Channel 0, mode `mode`, low then high byte.
void program_channel0(uint16_t divisor, int mode = 3) {
    outportb(0x43, (unsigned char)(0x30 | mode << 1));
    outportb(0x40, (unsigned char)(divisor & 0xFF));
    outportb(0x40, (unsigned char)(divisor >> 8));
}

uint16_t latched_count() {
    outportb(0x43, 0x00);   // latch channel 0
    unsigned lo = inportb(0x40);
    return uint16_t(lo | inportb(0x40) << 8);
}

uint32_t bios_ticks() {
    auto* p = static_cast<const uint8_t*>(MK_FP(0x40, 0x6C));
    return uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
}

volatile long calls08 = 0;
volatile long chained = 0;
volatile long calls1c = 0;
void (*old08)(void) = nullptr;
void (*old1c)(void) = nullptr;
long chain_every = 0;

void counting08(void) {
    calls08 = calls08 + 1;
    if (chain_every && calls08 % chain_every == 0) {
        chained = chained + 1;
        old08();
    }
}
void counting1c(void) { calls1c = calls1c + 1; }

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// At 1 kHz (divisor 1193) 08h comes a thousand times a second: about 500
// calls over 500 ms, counted against the time that really went by; and so
// at 10 kHz.
TEST_F(Timer, ChannelZeroSetsTheRateOfInterrupt08) {
    calls08 = 0;
    chain_every = 0;
    old08 = getvect(0x08);
    const struct {
        uint16_t divisor;
        unsigned ms;
    } rates[] = {{1193, 500}, {119, 300}};
    for (auto rate : rates) {
        setvect(0x08, counting08);
        program_channel0(rate.divisor);
        delay(20);   // the new rate settles in
        long before = calls08;
        auto t0 = Clock::now();
        delay(rate.ms);
        long got = calls08 - before;
        double ms = ms_since(t0);
        setvect(0x08, old08);
        const double hz = 1193182.0 / rate.divisor;
        EXPECT_GT(got, long(ms * hz / 1000 * 0.9) - 3) << hz << " Hz over " << ms << " ms";
        EXPECT_LT(got, long(ms * hz / 1000 * 1.02) + 3) << hz << " Hz over " << ms << " ms";
    }

    // Back to 18.2 Hz: 0 is 65536.
    program_channel0(0);
    delay(60);
    long before = calls08;
    setvect(0x08, counting08);
    auto t0 = Clock::now();
    delay(300);
    long got = calls08 - before;
    double ms = ms_since(t0);
    setvect(0x08, old08);
    EXPECT_LE(got, long(ms / 54.9) + 1);
    EXPECT_GE(got, long(ms / 54.9) - 2);
}

// A program that speeds the timer 64 times and chains every 64th call: the
// BIOS's handler runs at 18.2 Hz, advancing 0040:006C and calling 1Ch once
// each time it is called, so the clock stays right.
TEST_F(Timer, TheBiosClockStaysRightUnderAChainingHandler) {
    (void)biostime(0, 0);   // the clock running from the time of day
    calls08 = 0;
    chained = 0;
    calls1c = 0;
    chain_every = 64;
    old08 = getvect(0x08);
    old1c = getvect(0x1C);
    setvect(0x1C, counting1c);
    setvect(0x08, counting08);
    program_channel0(1024);   // 65536 / 64
    uint32_t t0 = bios_ticks();
    auto start = Clock::now();
    delay(1000);
    uint32_t ticks = bios_ticks() - t0;
    double ms = ms_since(start);
    long calls = calls08, chains = chained, user = calls1c;
    setvect(0x08, old08);
    setvect(0x1C, old1c);
    program_channel0(0);
    EXPECT_EQ(long(ticks), chains) << "one tick per chained call";
    EXPECT_EQ(user, chains) << "1Ch once per call of the BIOS's handler";
    EXPECT_GE(calls, 64 * chains);
    // 18.2 ticks a second, as with the timer untouched.
    EXPECT_GE(double(ticks), ms / 54.925 - 2) << calls << " calls in " << ms << " ms";
    EXPECT_LE(double(ticks), ms / 54.925 + 2) << calls << " calls in " << ms << " ms";
}

// Port 40h counts down at 1193182 Hz: two latched reads are as many counts
// apart as the time between them, bracketed by clock reads either side.
TEST_F(Timer, Port40ReadsTheCountDown) {
    program_channel0(0, 2);   // mode 2, 65536: counts by ones over 55 ms
    bool measured = false;
    for (int attempt = 0; attempt < 5 && !measured; ++attempt) {
        auto t0 = Clock::now();
        uint16_t a = latched_count();
        auto t1 = Clock::now();
        while (ms_since(t1) < 5) {
        }
        auto t2 = Clock::now();
        uint16_t b = latched_count();
        auto t3 = Clock::now();
        double outer = std::chrono::duration<double, std::micro>(t3 - t0).count();
        if (outer > 40000) continue;   // descheduled: the count may have wrapped
        double inner = std::chrono::duration<double, std::micro>(t2 - t1).count();
        uint16_t counts = uint16_t(a - b);
        EXPECT_GE(counts, uint16_t(inner * 1.193182) - 2);
        EXPECT_LE(counts, uint16_t(outer * 1.193182) + 2);
        measured = true;
    }
    EXPECT_TRUE(measured) << "never ran 40 ms undisturbed";

    // A latched count holds until both bytes are read; the low byte first.
    outportb(0x43, 0x00);
    unsigned lo = inportb(0x40);
    auto latched_at = Clock::now();
    while (ms_since(latched_at) < 3) {
    }
    unsigned hi = inportb(0x40);
    uint16_t held = uint16_t(lo | hi << 8);
    uint16_t now = latched_count();
    EXPECT_GE(uint16_t(held - now), 3000) << "the latch held the count of 3 ms before";
}

// The signal's service does the screen's work (which may allocate) only when
// it interrupted the program's own code, never the C library's malloc.
TEST_F(Timer, TheSignalTellsTheProgramsCodeFromTheLibraries) {
    program_channel0(0);
    old1c = getvect(0x1C);
    setvect(0x1C, counting1c);   // the clock runs, the libraries are known
    EXPECT_TRUE(pc::irq::safe_to_interrupt(reinterpret_cast<uintptr_t>(&counting08)));
    EXPECT_FALSE(pc::irq::safe_to_interrupt(reinterpret_cast<uintptr_t>(&std::malloc)));
    EXPECT_FALSE(pc::irq::safe_to_interrupt(reinterpret_cast<uintptr_t>(&::usleep)));
    EXPECT_FALSE(pc::irq::safe_to_interrupt(0));
    setvect(0x1C, old1c);
}

// Ticks still come while the program waits inside a library call, where
// every signal lands: a loop on usleep ends when its 1Ch handler says so.
TEST_F(Timer, TicksReachAProgramWaitingInTheLibrary) {
    program_channel0(11932);   // 100 Hz
    calls1c = 0;
    old1c = getvect(0x1C);
    setvect(0x1C, counting1c);
    auto start = Clock::now();
    while (calls1c < 20 && ms_since(start) < 5000) usleep(500);
    double ms = ms_since(start);
    setvect(0x1C, old1c);
    program_channel0(0);
    EXPECT_GE(calls1c, 20);
    EXPECT_LT(ms, 1000) << "20 ticks at 100 Hz";
}

}  // namespace

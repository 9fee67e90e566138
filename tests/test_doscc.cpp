// The DOS C library's extras and the pseudo-registers, as programs built the
// DOS way see them through include/dos.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/doslib/paths.h"
#include "pc/machine.h"

#include <dos/alloc.h>
#include <dos/bios.h>
#include <dos/dir.h>
#include <dos/dos.h>
#include <dos/fcntl.h>
#include <dos/io.h>
#include <dos/mem.h>
#include <dos/process.h>
#include <dos/stdio.h>
#include <dos/stdlib.h>
#include <dos/string.h>
// Last: its empty words must not meet the C++ headers above.
#include <dos/kewo-dos-prelude.h>

namespace fs = std::filesystem;

namespace {

// One row of the conversion table. The value is a long long so that a row can hold numbers wider
// than 32 bits and check that they are cut.
struct ToText {
    int kind;   // 0 itoa, 1 ltoa, 2 ultoa
    long long value;
    int radix;
    const char* want;
};

TEST(DosExtras, NumbersToTextInEachRadix) {
    const ToText cases[] = {
        {0, 255, 16, "ff"},
        {0, -255, 10, "-255"},
        {0, -1, 16, "ffffffff"},   // the bits, unsigned, outside radix 10
        {0, 0, 2, "0"},
        {0, 5, 2, "101"},
        {0, 35, 36, "z"},
        {0, 8, 8, "10"},
        {0, 7, 1, ""},             // no such radix
        {0, 7, 37, ""},
        {1, -2147483647LL - 1, 10, "-2147483648"},
        {1, -1, 2, "11111111111111111111111111111111"},
        {1, 123456789, 8, "726746425"},
        {1, 4294967296LL + 12, 10, "12"},   // a DOS long is 32 bits
        {2, 4294967295LL, 16, "ffffffff"},
        {2, 0xDEADBEEFLL, 16, "deadbeef"},
        {2, 4294967296LL + 5, 10, "5"},
        {2, 1295, 36, "zz"},
    };
    for (const auto& c : cases) {
        char buf[40];
        // The fill makes stray writes visible. The longest result is 32 binary digits plus the
        // terminator, which takes buf[0] to buf[32], so buf[33] must still be x.
        std::memset(buf, 'x', sizeof buf);
        char* r = c.kind == 0   ? itoa(int(c.value), buf, c.radix)
                  : c.kind == 1 ? ltoa(long(c.value), buf, c.radix)
                                : ultoa((unsigned long)(c.value), buf, c.radix);
        // The buffer is returned for a bad radix too, holding an empty string.
        EXPECT_EQ(r, buf);
        EXPECT_STREQ(buf, c.want) << "kind " << c.kind << " value " << c.value << " radix " << c.radix;
        EXPECT_EQ(buf[33], 'x') << "wrote past the 33 characters DOS allows";
    }
}

TEST(DosExtras, CaseAndOrderInPlace) {
    char s[] = "MiXeD 1!";
    // These functions change the string where it lies and return it, so the pointer is checked
    // along with the text.
    EXPECT_EQ(strupr(s), s);
    EXPECT_STREQ(s, "MIXED 1!");
    EXPECT_EQ(strlwr(s), s);
    EXPECT_STREQ(s, "mixed 1!");
    char r[] = "abcd", one[] = "a", none[] = "";
    EXPECT_STREQ(strrev(r), "dcba");
    EXPECT_STREQ(strrev(one), "a");
    EXPECT_STREQ(strrev(none), "");
    char t[] = "hello";
    EXPECT_STREQ(strnset(t, '*', 2), "**llo");
    // A count longer than the string stops at the terminator: 99 fills five characters here.
    EXPECT_STREQ(strnset(t, '-', 99), "-----");
    EXPECT_STREQ(strset(t, '='), "=====");
}

TEST(DosExtras, ComparisonsWithoutCase) {
    struct Cmp {
        const char *a, *b;
        size_t n;   // 0: the whole strings
        int sign;
    };
    const Cmp cases[] = {
        {"Hello", "hELLO", 0, 0}, {"abc", "abd", 0, -1}, {"b", "A", 0, 1}, {"abc", "ab", 0, 1},
        {"", "", 0, 0},           {"HELLOx", "helloY", 5, 0}, {"ab", "AC", 2, -1}, {"ab", "AC", 1, 0},
    };
    // The comparisons promise a sign and no particular value, so results are reduced to -1, 0 or 1
    // before they are compared.
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b + " n=" + std::to_string(c.n));
        if (c.n == 0) {
            EXPECT_EQ(sign(stricmp(c.a, c.b)), c.sign);
            EXPECT_EQ(sign(strcmpi(c.a, c.b)), c.sign);
        }
        // For rows about whole strings the count includes the terminator of a, so that "abc"
        // against "ab" is decided by c against the ending zero.
        size_t n = c.n ? c.n : std::strlen(c.a) + 1;
        EXPECT_EQ(sign(strnicmp(c.a, c.b, n)), c.sign);
        EXPECT_EQ(sign(strncmpi(c.a, c.b, n)), c.sign);
        // memicmp does not stop at a terminator, so its count must stay inside the shorter string
        // and its zero. For "abc" and "ab", n is 4 and m becomes 3, which still reaches the
        // deciding byte.
        size_t m = std::min(n, std::min(std::strlen(c.a), std::strlen(c.b)) + 1);
        EXPECT_EQ(sign(memicmp(c.a, c.b, m)), c.sign);
    }
    EXPECT_LT(stricmp("a", "\x80"), 0) << "bytes above 7Fh compare unsigned";
}

// The old library's generator, seed by seed, as the PC gave it.
TEST(DosExtras, RandIsTheOldGenerator) {
    EXPECT_EQ(RAND_MAX, 0x7FFF);
    struct Seq {
        unsigned seed;
        std::vector<int> want;
    };
    const Seq seqs[] = {
        {1, {346, 130, 10982, 1090, 11656, 7117, 17595, 6415}},
        {12345, {15301, 24996, 10921, 23577, 19316, 10386, 21959, 16484}},
        {65536 + 1, {346, 130, 10982}},   // a 16-bit seed: 65537 is 1
    };
    for (const auto& q : seqs) {
        // Seeding restarts the sequence, so the rows do not depend on one another or on draws made
        // earlier in the program.
        srand(q.seed);
        for (std::size_t i = 0; i < q.want.size(); ++i) EXPECT_EQ(rand(), q.want[i]) << "seed " << q.seed << " #" << i;
    }
    // random(n) scales the same draws: 346, 130, 10982, 1090, 11656, 7117 ...
    struct Scaled {
        int n;
        std::vector<int> want;
    };
    const Scaled scaled[] = {
        {6, {0, 0, 2, 0, 2, 1, 3, 1}},
        {1000, {10, 3, 335, 33, 355, 217, 536, 195}},
        {1, {0, 0, 0}},
    };
    for (const auto& c : scaled) {
        // The results are the draw times n divided by 32768, rounded down: with seed 1, 346 * 1000
        // / 32768 gives 10 and 10982 * 6 / 32768 gives 2.
        srand(1);
        for (std::size_t i = 0; i < c.want.size(); ++i) EXPECT_EQ(random(c.n), c.want[i]) << "random(" << c.n << ") #" << i;
    }
    // A range of zero or less gives 0. Seeding again afterwards makes the next draw 346, whether
    // or not these calls used any draws.
    EXPECT_EQ(random(0), 0);
    EXPECT_EQ(random(-5), 0);
    srand(1);
    // Volatile hides the value from the compiler, so the cut to 16 bits happens when the program
    // runs.
    volatile int wide = 65536 + 1000;
    EXPECT_EQ(random(wide), 10) << "a 16-bit n: 66536 is 1000";
}

TEST(DosExtras, RandomizeSeedsFromTheClock) {
    // Eight draws stand for the generator's state, which cannot be read directly.
    auto run = [] {
        std::vector<int> v;
        for (int i = 0; i < 8; ++i) v.push_back(std::rand());
        return v;
    };
    // A known seed is set first, so that a randomize that did nothing would leave a sequence this
    // test can recognise.
    std::srand(12345);
    auto fixed = run();
    std::time_t before = std::time(nullptr);
    randomize();
    auto got = run();
    std::time_t after = std::time(nullptr);
    bool from_clock = false;
    // The clock may tick between reading it and randomize, so every second from before to after is
    // tried as a seed. The seeds are cut to 16 bits, as srand takes them.
    for (std::time_t t = before; t <= after; ++t) {
        std::srand((unsigned short)(t));
        from_clock = from_clock || run() == got;
    }
    EXPECT_TRUE(from_clock);
    EXPECT_NE(got, fixed);
}

TEST(DosExtras, MemoryFunctions) {
    char b[] = "abcdefgh";
    // Copying "abcd" two places up overlaps its own source. A plain forward byte copy would reread
    // what it had just written and give "abababgh".
    movmem(b, b + 2, 4);   // source first, overlapping
    EXPECT_STREQ(b, "ababcdgh");
    // The length comes before the value here, the other way round from memset.
    setmem(b, 3, 'z');
    EXPECT_STREQ(b, "zzzbcdgh");

    auto* p = static_cast<unsigned char*>(farcalloc(100, 10));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(p[i], 0);
    p[999] = 7;
    // Growing the block must carry its contents along; the 7 in the last old byte shows that the
    // whole 1000 bytes came over.
    p = static_cast<unsigned char*>(farrealloc(p, 5000));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[999], 7);
    farfree(p);
    void* q = farmalloc(70000);   // more than a segment
    EXPECT_NE(q, nullptr);
    farfree(q);
    EXPECT_GT(coreleft(), 0ul);
    EXPECT_LE(coreleft(), 65520ul);
    EXPECT_LE(farcoreleft(), 640ul * 1024);
    EXPECT_GE(farcoreleft(), coreleft());

    // The far heap is the PC's 640 KB: allocating until farmalloc says no
    // ends there, farcoreleft following, and everything comes back.
    unsigned long start = farcoreleft();
    std::vector<void*> blocks;
    // Forty blocks of 16384 bytes are exactly 640 KB, so a forty-first would be past the limit.
    // The assertion also ends the loop if farmalloc does not refuse.
    while (void* b = farmalloc(16384)) {
        blocks.push_back(b);
        ASSERT_LT(blocks.size(), 41u) << "past 640 KB";
    }
    EXPECT_GE(blocks.size(), 38u);
    EXPECT_LT(farcoreleft(), 16384ul + 32);
    // Growing from 16384 to 40000 needs 23616 more bytes while fewer than 16416 are free. The
    // refusal leaves the old block valid, and the next call goes on to use it.
    EXPECT_EQ(farrealloc(blocks.back(), 40000), nullptr) << "no room to grow";
    blocks.back() = farrealloc(blocks.back(), 100);   // shrinking gives room back
    ASSERT_NE(blocks.back(), nullptr);
    EXPECT_GE(farcoreleft(), 16000ul);
    for (void* b : blocks) farfree(b);
    // The total must return to the exact starting figure, so anything kept back per block would
    // show.
    EXPECT_EQ(farcoreleft(), start);
    // The product is 2 to the 70th, which would wrap to 0 in 64 bits and look like a tiny request.
    EXPECT_EQ(farcalloc(1ul << 40, 1ul << 30), nullptr) << "a product past any heap";
    EXPECT_EQ(flushall(), 0);

    // The far forms, onto the PC's own memory through a far pointer.
    pc::reset();
    // B800:0000 is the colour text screen, so the far functions are tried on the PC's memory as
    // well as on an ordinary array.
    auto* screen = static_cast<char*>(MK_FP(0xB800, 0));
    ASSERT_NE(screen, nullptr);
    _fmemset(screen, 'x', 6);
    EXPECT_EQ(_fmemcmp(screen, "xxxxxx", 6), 0);
    char line[16];
    _fstrcpy(line, "far");
    _fstrcat(line, " away");
    EXPECT_EQ(_fstrlen(line), 8u);
    EXPECT_STREQ(_fstrupr(line), "FAR AWAY");
    EXPECT_EQ(_fstrchr(line, 'A'), line + 1);
    EXPECT_EQ(_fstricmp(line, "far away"), 0);
    _fmemcpy(screen, line, 3);
    // After the copy the screen holds FARxxx. Moving three bytes up by one overlaps the source and
    // must give FFARxx.
    _fmemmove(screen + 1, screen, 3);
    EXPECT_EQ(_fmemcmp(screen, "FFARxx", 6), 0);
    pc::reset();
}

// ------------------------------------------------------------ pseudo-registers

struct Seen {
    REGS r{};
    SREGS s{};
    std::string text;
};

// Handler for the register tests. It stores what it received before changing anything, then gives
// answers that depend on the input: AX plus one and BX taken from SI, with carry set and a fixed
// ES.
void answer(REGS& r, SREGS& s, void* ctx) {
    auto* seen = static_cast<Seen*>(ctx);
    seen->r = r;
    seen->s = s;
    // The text is read up to its terminator, so DS:DX must lead to a zero-ended string unless it
    // gives a null pointer.
    if (auto* p = static_cast<const char*>(pc_mk_fp(s.ds, r.x.dx))) seen->text = p;
    r.x.ax = uint16_t(r.x.ax + 1);
    r.x.bx = r.x.si;
    r.x.cflag = 1;
    s.es = 0x1234;
}

TEST(PseudoRegisters, GenInterruptCarriesThemThroughAHandler) {
    pc::reset();
    EXPECT_EQ(_DS, 0xFFFF) << "a segment that names nothing";
    EXPECT_EQ(_ES, 0xFFFF);
    _AX = 0x1234;
    EXPECT_EQ(_AL, 0x34);
    EXPECT_EQ(_AH, 0x12);
    // Writing one half must leave the other: 0x1234 becomes 0x5634.
    _AH = 0x56;
    EXPECT_EQ(_AX, 0x5634);

    Seen seen;
    pc::VectorHook hook(0x60, answer, &seen);
    static char buf[] = "through DS:DX";
    // The address is split into segment and offset, and both halves have to be loaded for the
    // handler to find the text.
    _DS = FP_SEG(buf);
    _DX = FP_OFF(buf);
    _SI = 0xBEEF;
    _CX = 7;
    _FLAGS = 0;
    geninterrupt(0x60);
    EXPECT_EQ(seen.r.x.ax, 0x5634);
    EXPECT_EQ(seen.r.x.cx, 7);
    EXPECT_EQ(seen.text, "through DS:DX");
    EXPECT_EQ(_AX, 0x5635);
    EXPECT_EQ(_BX, 0xBEEF);
    EXPECT_EQ(_CX, 7);
    EXPECT_EQ(_FLAGS & 1, 1) << "the carry";
    EXPECT_EQ(_ES, 0x1234);

    // A vector with no handler, or a number no vector has, changes nothing.
    _AX = 0x1111;
    geninterrupt(0x61);
    // 0x160 and 0x60 share their low byte, and 60h is hooked. A number cut to eight bits would run
    // the handler, which would change AX and overwrite seen.
    geninterrupt(0x160);
    geninterrupt(-1);
    EXPECT_EQ(_AX, 0x1111);
    EXPECT_EQ(seen.r.x.ax, 0x5634) << "0x160 reached vector 60h";
}

TEST(PseudoRegisters, DosSetsAndGetsAVectorThroughThem) {
    pc::reset();
    _AH = 0x25;
    _AL = 0x62;
    _DS = 0x4321;
    _DX = 0x0010;
    geninterrupt(0x21);
    EXPECT_EQ(pc::vector(0x62), (pc::FarAddr{0x4321, 0x0010}));
    // AH is 35h and AL is 62h: read the vector that was just set.
    _AX = 0x3562;
    // ES and BX are cleared first, so the address found in them afterwards must have come from the
    // call.
    _ES = 0;
    _BX = 0;
    geninterrupt(0x21);
    EXPECT_EQ(_ES, 0x4321);
    EXPECT_EQ(_BX, 0x0010);
    struct SREGS s {};
    // segread copies the pseudo-registers: ES as function 35h left it, DS as it was loaded for
    // function 25h.
    segread(&s);
    EXPECT_EQ(s.es, 0x4321);
    EXPECT_EQ(s.ds, 0x4321);
}

TEST(PseudoRegisters, PeekPokeAndMovedataStayInsideTheirBlocks) {
    pc::reset();
    unsigned char src[16], dst[32];
    for (int i = 0; i < 16; ++i) src[i] = uint8_t(i + 1);
    // The fill marks bytes that were not written, both before the copy's start and past the end of
    // the mapped part.
    std::memset(dst, 0xEE, sizeof dst);
    uint16_t s = pc::map_segment(0, src, 16);
    uint16_t d = pc::map_segment(0, dst, 8);   // only 8 bytes of dst are the block
    ASSERT_NE(s, 0);
    ASSERT_NE(d, 0);
    // Words are stored low byte first, so 0x1234 puts 0x34 at offset 2 and 0x12 at offset 3.
    poke(s, 2, 0x1234);
    EXPECT_EQ(src[2], 0x34);
    EXPECT_EQ(src[3], 0x12);
    EXPECT_EQ(peek(s, 2), 0x1234);
    EXPECT_EQ(peekb(s, 3), 0x12);
    pokeb(s, 15, 'x');
    EXPECT_EQ(src[15], 'x');
    // The word at offset 15 would need a byte at 16, outside the block. The read gives 0, and the
    // write below is dropped whole, so not even its low byte lands.
    EXPECT_EQ(peek(s, 15), 0) << "a word across the block's end";
    poke(s, 15, 0x7777);
    EXPECT_EQ(src[15], 'x');
    // Cut to 16 bits, 0x10000 would become segment 0.
    EXPECT_EQ(kewo_peek(0x10000, 0), 0) << "a segment past 16 bits names nothing";

    // Sixteen bytes are asked for, but the 8-byte block has room for four from offset 4. Only
    // dst[4] to dst[7] change, taking src[0] to src[3].
    movedata(s, 0, d, 4, 16);   // the destination holds 4 bytes from offset 4
    EXPECT_EQ(dst[4], 1);
    EXPECT_EQ(dst[5], 2);
    EXPECT_EQ(dst[7], 0x12);   // src[3], poked above
    for (int i = 8; i < 32; ++i) ASSERT_EQ(dst[i], 0xEE) << "movedata wrote past the block at " << i;
    EXPECT_EQ(dst[3], 0xEE);
    // The blocks are local arrays, so their segments must be given up before the function returns.
    pc::unmap_segment(s);
    pc::unmap_segment(d);
}

// ------------------------------------------------------------ the rest of dos.h and bios.h

TEST(DosCalls, RegistersAndResults) {
    pc::reset();
    Seen seen;
    pc::VectorHook hook(0x60, answer, &seen);
    static char buf[] = "intr's DS:DX";
    REGPACK r{};
    r.r_ax = 0x0102;
    r.r_si = 0x5150;
    r.r_cx = 9;
    r.r_ds = FP_SEG(buf);
    r.r_dx = FP_OFF(buf);
    // The one record carries the inputs in and the outputs back, so AX 0x0102 is replaced by
    // 0x0103 and BX takes the value of SI.
    intr(0x60, &r);
    EXPECT_EQ(seen.r.x.cx, 9);
    EXPECT_EQ(seen.text, "intr's DS:DX");
    EXPECT_EQ(r.r_ax, 0x0103);
    EXPECT_EQ(r.r_bx, 0x5150);
    EXPECT_EQ(r.r_flags & 1, 1) << "the carry";
    EXPECT_EQ(r.r_es, 0x1234);

    char printed[] = "/tmp/kewo-printer.XXXXXX";
    int fd = mkstemp(printed);
    ASSERT_GE(fd, 0);
    // mkstemp is used just to make a file with a unique name. The print calls reach it by that
    // name through KEWO_PRINTER, so the descriptor is not needed.
    close(fd);
    setenv("KEWO_PRINTER", printed, 1);
    volatile int lpt1_wrapped = 65536;
    struct Result {
        const char* what;
        long got, want;
    };
    // A braced list is evaluated from left to right, so these calls run in row order, and the
    // order matters: the characters print as H, i and !, getcbrk sees what setcbrk(5) stored, and
    // errno is read after the call that sets it. New rows must keep this in mind.
    const Result results[] = {
        {"bioscom init, no port", bioscom(0, char(0xE3), 0), 0x8000},
        {"bioscom send", bioscom(1, 'x', 1), 0x8000},
        {"bioscom status of COM4", bioscom(3, 0, 3), 0x8000},
        {"biosprint H", biosprint(0, 'H', 0), 0x90},
        {"biosprint i", biosprint(0, 'i', 0), 0x90},
        {"biosprint status", biosprint(2, 0, 0), 0x90},
        {"biosprint LPT2", biosprint(0, 'x', 1), 0x28},
        {"biosprint, port 65536 is LPT1", biosprint(0, '!', lpt1_wrapped), 0x90},
        {"setcbrk(5)", setcbrk(5), 1},
        {"getcbrk", getcbrk(), 1},
        {"setcbrk(0)", setcbrk(0), 0},
        {"_osmajor", _osmajor, 5},
        {"_osminor", _osminor, 0},
        {"_version", long(_version), 0x0005},
        {"getpsp", long(getpsp()), long(_psp)},
        {"_dos_settime refused", _dos_settime(nullptr) != 0, 1},
        {"errno", errno, EPERM},
    };
    for (const auto& c : results) EXPECT_EQ(c.got, c.want) << c.what;
    unsetenv("KEWO_PRINTER");
    std::ifstream in(printed);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The three characters sent to LPT1 arrive in order, and the x sent to LPT2 is not among them.
    EXPECT_EQ(text, "Hi!");
    unlink(printed);

    // DOS's date and time to the seconds of 1970 and back, in UTC here.
    const char* tz = std::getenv("TZ");
    // The zone is copied because the pointer from getenv may not outlive the setenv below.
    std::string old_tz = tz ? tz : "";
    setenv("TZ", "UTC", 1);
    tzset();
    struct date dd = {1990, 1, 2};   // 1 February: da_day before da_mon
    // The minutes come before the hour here, and the hundredths before the seconds.
    struct time dt = {30, 12, 0, 15};   // 12:30:15
    // Midnight on 1 February 1990 UTC is 633830400, and 12:30:15 adds 45015 seconds.
    EXPECT_EQ(dostounix(&dd, &dt), 633875415L);
    struct date back {};
    struct time back_t {};
    unixtodos(633875415L + 86400, &back, &back_t);
    EXPECT_EQ(back.da_year, 1990);
    EXPECT_EQ(back.da_mon, 2);
    EXPECT_EQ(back.da_day, 2);
    EXPECT_EQ(back_t.ti_hour, 12);
    EXPECT_EQ(back_t.ti_min, 30);
    EXPECT_EQ(back_t.ti_sec, 15);
    if (tz) setenv("TZ", old_tz.c_str(), 1);
    else unsetenv("TZ");
    // tzset makes the library take up the restored zone; without it later tests could still run in
    // UTC.
    tzset();

    dostime_t t{};
    _dos_gettime(&t);
    struct time pt {};
    gettime(&pt);
    EXPECT_LT(t.hour, 24);
    // The two clocks are read one after the other, so the hour may turn in between. Different
    // hours are accepted only when the minutes differ too, as with 10:59 and 11:00.
    EXPECT_EQ(t.hour == pt.ti_hour || t.minute != pt.ti_min, true);
    dosdate_t d{};
    _dos_getdate(&d);
    EXPECT_GE(d.year, 2024);
    EXPECT_LE(d.dayofweek, 6);
}

TEST(DosCalls, KeepEndsWithItsStatusAndSaysWhy) {
    // keep ends the process, so it runs in a child that the test library starts. The message is
    // matched against the child's error output.
    EXPECT_EXIT(keep(7, 4096), ::testing::ExitedWithCode(7), "a resident program cannot stay");
}

// The handler's return value decides what follows Ctrl+Break: 0 ends the program, and 1 lets it go
// on.
int refuse_break() { return 0; }
int go_on_after_break() { return 1; }

TEST(DosCalls, CtrlBreakRunsTheProgramsHandler) {
    // The first signal must return, which "went on" proves. The second must end the child with
    // status 3, so the exit with 0 after it is not reached.
    EXPECT_EXIT(
        {
            ctrlbrk(go_on_after_break);
            raise(SIGINT);
            std::fprintf(stderr, "went on\n");
            ctrlbrk(refuse_break);
            raise(SIGINT);
            std::exit(0);
        },
        ::testing::ExitedWithCode(3), "went on");
}

// Volatile because the handler changes it while the test is in a loop that does not touch it;
// otherwise the compiler could reuse an old value.
volatile int ticks_seen = 0;
void count_tick(void) { ticks_seen = ticks_seen + 1; }

TEST(DosCalls, DisableHoldsTheProgramsHandlersUntilEnable) {
    pc::reset();
    setvect(0x1C, count_tick);
    // The PC's timer ticks about 18 times a second, one tick every 55 ms, so 120 ms leaves room
    // for two.
    delay(120);
    ASSERT_GT(ticks_seen, 0) << "the timer runs the handler";
    disable();
    int before = ticks_seen;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    // A busy loop that makes no DOS call, so a tick can be seen here only if it interrupts the
    // program. 200 ms covers about three ticks.
    while (std::chrono::steady_clock::now() < until) {}
    EXPECT_EQ(ticks_seen, before) << "a tick ran with interrupts held off";
    // Two calls to disable are undone by the single enable below, which would not be enough if
    // they were counted.
    disable();   // does not nest
    enable();
    // The count has to rise before enable returns, since nothing waits between the call and this
    // check.
    EXPECT_GT(ticks_seen, before) << "the tick that waited runs at enable";
    // Taken again so that the tick delivered at enable does not count as proof that the timer is
    // running on.
    before = ticks_seen;
    until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (std::chrono::steady_clock::now() < until) {}
    EXPECT_GT(ticks_seen, before);
    enable();   // once more: harmless
    pc::reset();
}

// 16 bits, as the old library took it: 65536 + 50 is 50.
TEST(DosCalls, DelayTakesItsArgumentIn16Bits) {
    pc::reset();
    // 65586 cut to 16 bits is 50. Volatile keeps the compiler from working out the conversion
    // itself.
    volatile long ms = 65536 + 50;
    auto t0 = std::chrono::steady_clock::now();
    delay(ms);
    long took = long(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count());
    EXPECT_GE(took, 50);
    // The bound is far above 50 ms so that a busy machine still passes, and far below the 65.6
    // seconds an uncut argument would take.
    EXPECT_LT(took, 30000) << "waited for the full 65586 ms";
}

// ------------------------------------------------------------ directories

class DosDir : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kewo-doscc.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // Each file holds its own name, which gives it a known size. The names cover mixed case, a
        // missing extension, a leading dot, and one too long for DOS's eight and three characters.
        for (const char* f : {"A.TXT", "b.txt", "c.dat", "noext", ".hidden", "longername.text"})
            std::ofstream(dir / f) << f;
        fs::create_directory(dir / "SUB");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs a search to its end and returns the names in the order found, so callers check the
    // order as well.
    std::vector<std::string> names(const std::string& pattern, int attrib) {
        std::vector<std::string> out;
        ffblk f;
        for (int r = findfirst(pattern.c_str(), &f, attrib); r == 0; r = findnext(&f)) {
            out.push_back(f.ff_name);
            // Stops a search that does not end. Leaving this way has not met the end of the list,
            // so the errno check below is likely to report it too.
            if (out.size() > 20) break;
        }
        // An exhausted search and one that matched nothing both end with ENOENT.
        EXPECT_EQ(errno, ENOENT);
        return out;
    }

    fs::path dir;
};

TEST_F(DosDir, FindFirstAndNextMatchAsDosDid) {
    using V = std::vector<std::string>;
    EXPECT_EQ(names(dir.string() + "\\*.TXT", 0), (V{"A.TXT", "b.txt"}));
    EXPECT_EQ(names(dir.string() + "/sub", FA_DIREC), (V{"SUB"})) << "a name in another case";
    // The pattern *.* takes in noext, which has no dot. It leaves out .hidden, the directory SUB,
    // and longername.text, which does not fit a DOS name.
    EXPECT_EQ(names(dir.string() + "/*.*", 0), (V{"A.TXT", "b.txt", "c.dat", "noext"}));
    // FA_DIREC adds directories to the ordinary files and does not select them alone. The order is
    // by byte, so dots come first and capitals come before small letters.
    EXPECT_EQ(names(dir.string() + "/*.*", FA_DIREC), (V{".", "..", "A.TXT", "SUB", "b.txt", "c.dat", "noext"}));
    EXPECT_EQ(names(dir.string() + "/*", FA_HIDDEN), (V{".hidden", "A.TXT", "b.txt", "c.dat", "noext"}));
    EXPECT_EQ(names(dir.string() + "/NOEXT.*", 0), (V{"noext"}));
    EXPECT_EQ(names(dir.string() + "/?.DAT", 0), (V{"c.dat"}));
    EXPECT_EQ(names(dir.string() + "/*.none", 0), V{});
    EXPECT_EQ(names(dir.string() + "/missing/*.*", 0), V{});

    ffblk f;
    ASSERT_EQ(findfirst((dir / "c.dat").c_str(), &f, 0), 0);
    // The file holds the five letters of its own name, c.dat.
    EXPECT_EQ(f.ff_fsize, 5);
    EXPECT_EQ(f.ff_attrib & FA_DIREC, 0);
    // The year sits above the low nine bits of the DOS date, and 40 stands for 2020.
    EXPECT_GE(f.ff_fdate >> 9, 40u) << "years since 1980";
    ASSERT_EQ(findfirst((dir / "S*").c_str(), &f, FA_DIREC), 0);
    EXPECT_NE(f.ff_attrib & FA_DIREC, 0);

    // A zeroed block belongs to no search, and findnext has to notice that instead of following
    // what it holds.
    ffblk blank{};
    EXPECT_EQ(findnext(&blank), -1) << "a block findfirst never filled";
    EXPECT_EQ(findfirst(nullptr, &f, 0), -1);
}

TEST_F(DosDir, SearchesOpenAtOnceAreBounded) {
    std::vector<ffblk> open(40);
    // Forty searches are started and none is finished, which is more than are kept open. The
    // earliest gives way, and the newest goes on from A.TXT to b.txt.
    for (auto& f : open) ASSERT_EQ(findfirst((dir / "*.*").c_str(), &f, 0), 0);
    ffblk& oldest = open.front();
    EXPECT_EQ(findnext(&oldest), -1) << "the oldest search was dropped";
    EXPECT_EQ(findnext(&open.back()), 0);
    EXPECT_STREQ(open.back().ff_name, "b.txt");
}

TEST_F(DosDir, MkdirTakesDosAndSystemForms) {
    std::string a = (dir / "NEW1").string(), b = (dir / "NEW2").string();
    // The DOS form takes the path alone and the system form adds a mode; both must compile side by
    // side and make the directory.
    EXPECT_EQ(mkdir(a.c_str()), 0);
    EXPECT_EQ(mkdir(b.c_str(), 0700), 0);
    EXPECT_TRUE(fs::is_directory(a));
    EXPECT_TRUE(fs::is_directory(b));
    EXPECT_EQ(mkdir(a.c_str()), -1);
    EXPECT_EQ(errno, EEXIST);
}

// Drives of KEWO_DRIVES over the fixture: C: its root, D: its SUB, E: a
// directory that is not there; the current directory is C:\SUB at first.
class DosDrives : public DosDir {
protected:
    void SetUp() override {
        // The base fixture goes first because the drive paths and SUB are built on the directory
        // it makes.
        DosDir::SetUp();
        fs::create_directories(dir / "SUB" / "Deep");
        std::ofstream(dir / "SUB" / "KAYNAK01.XCP") << "k";
        std::string drives = "C=" + dir.string() + ",D=" + (dir / "SUB").string() + ",E=" + (dir / "gone").string();
        setenv("KEWO_DRIVES", drives.c_str(), 1);
        old_cwd = fs::current_path();
        fs::current_path(dir / "SUB");
        // Called after the environment and the current directory are set, so that the drive table
        // is built from both.
        pc::doslib::drives_reset();
    }
    void TearDown() override {
        // The steps run in the reverse order of SetUp: the directory is left before it is deleted,
        // and the variable is gone before the table is reset, so the mapping does not reach later
        // tests.
        fs::current_path(old_cwd);
        unsetenv("KEWO_DRIVES");
        pc::doslib::drives_reset();
        DosDir::TearDown();
    }
    fs::path old_cwd;
};

TEST_F(DosDrives, PathsInAnyCaseWithBackslashesAndDrives) {
    // The expected paths are built from the canonical name, in case the temporary directory is
    // reached through a link.
    const std::string c = fs::canonical(dir).string(), d = c + "/SUB";
    struct Case {
        const char* dos;
        std::string want;   // empty: not reachable
    };
    // Paths with a drive or a leading backslash come out absolute, while plain relative ones stay
    // relative. Names are matched to the spelling on disk, and a part that is not there keeps its
    // own: C:a.txt gives a.txt because SUB holds no A.TXT.
    const Case cases[] = {
        {"kaynak01.xcp", "KAYNAK01.XCP"},            // the file as it is on disk
        {"..\\a.txt", "../A.TXT"},
        {"deep\\NEW.DAT", "Deep/NEW.DAT"},          // a new file keeps its spelling
        {"C:\\sub\\Kaynak01.Xcp", d + "/KAYNAK01.XCP"},
        {"C:a.txt", d + "/a.txt"},                   // C:'s current directory, SUB
        {"c:\\B.TXT", c + "/b.txt"},
        {"\\SUB\\DEEP", d + "/Deep"},               // the current drive's root
        {"D:\\DEEP\\..\\kaynak01.xcp", d + "/KAYNAK01.XCP"},
        {"C:\\..\\..\\..\\A.TXT", c + "/A.TXT"},    // no way out of a drive
        {"D:..\\A.TXT", d + "/A.TXT"},
        {"E:\\X", ""},                               // mapped to nothing: not ready
        {"F:\\X", ""},                               // not mapped
        {"/etc/hostname", "/etc/hostname"},          // a Linux path stays one
    };
    for (const auto& k : cases) {
        std::string got;
        // Cleared for each row so that an ENOENT left by an earlier one cannot pass for this
        // call's.
        errno = 0;
        bool ok = pc::doslib::dos_path(k.dos, got);
        if (k.want.empty()) {
            EXPECT_FALSE(ok) << k.dos << " gave " << got;
            EXPECT_EQ(errno, ENOENT) << k.dos;
        } else {
            EXPECT_TRUE(ok) << k.dos;
            EXPECT_EQ(got, k.want) << k.dos;
        }
    }
}

TEST_F(DosDrives, CurrentDriveAndDirectoryInDosForm) {
    EXPECT_EQ(pc::doslib::dos_cwd(), "C:\\SUB");
    char cur[MAXDIR];
    ASSERT_EQ(getcurdir(0, cur), 0);
    EXPECT_STREQ(cur, "SUB");
    // The two calls count drives differently: getdisk starts from 0, so C: is 2, and _dos_getdrive
    // starts from 1, so C: is 3.
    EXPECT_EQ(getdisk(), 2);
    unsigned drive = 0, count = 0;
    _dos_getdrive(&drive);
    EXPECT_EQ(drive, 3u);

    EXPECT_EQ(setdisk(3), 26) << "D:";
    EXPECT_EQ(getdisk(), 3);
    // The Linux directory has not changed; it is named through D: now, and that drive is mapped to
    // SUB itself.
    EXPECT_EQ(pc::doslib::dos_cwd(), "D:\\") << "C:\\SUB is D:'s root";
    _dos_setdrive(5, &count);   // E: is not ready: D: stays
    EXPECT_EQ(count, 26u);
    EXPECT_EQ(getdisk(), 3);
    // In this call 0 means the current drive and 1 is A:, so 5 is E:, which is not ready.
    EXPECT_EQ(getcurdir(5, cur), -1);

    ffblk f;
    // The search names C: while D: is current, so the drive in the path must win.
    EXPECT_EQ(findfirst("C:\\*.dat", &f, 0), 0);
    EXPECT_STREQ(f.ff_name, "c.dat");
    find_t t;
    EXPECT_EQ(_dos_findfirst("c:\\SUB\\*.xcp", _A_NORMAL, &t), 0u);
    EXPECT_STREQ(t.name, "KAYNAK01.XCP");
    // The _dos_ calls return DOS error codes directly: 18 when a search runs out, 2 for something
    // not found, 6 for a bad handle and 80 for a file that exists.
    EXPECT_EQ(_dos_findnext(&t), 18u) << "no more files";
    EXPECT_EQ(_dos_findfirst("E:\\*.*", 0, &t), 2u);

    int h = -1;
    EXPECT_EQ(_dos_open("kaynak01.XCP", 0, &h), 0u);
    char b[4] = {};
    unsigned n = 0;
    // Four bytes are asked for and the file holds one, so the count read is 1 and the call still
    // succeeds.
    EXPECT_EQ(_dos_read(h, b, sizeof b, &n), 0u);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(b[0], 'k');
    EXPECT_EQ(_dos_close(h), 0u);
    EXPECT_EQ(_dos_close(h), 6u) << "a handle closed already";
    EXPECT_EQ(_dos_open("NOFILE.DAT", 0, &h), 2u);
    EXPECT_EQ(_dos_open("E:\\X", 0, &h), 2u);
    EXPECT_EQ(_dos_creatnew("kaynak01.xcp", 0, &h), 80u) << "it exists";
}

TEST(DosPaths, SplitAndMerge) {
    struct Split {
        const char *path, *drive, *dir, *name, *ext;
        int flags;
    };
    // The third path has a dot in a directory name, which must not be taken for the start of an
    // extension. The flags say which parts were present, with WILDCARDS added for the star.
    const Split cases[] = {
        {"C:\\GAMES\\PLAY.EXE", "C:", "\\GAMES\\", "PLAY", ".EXE", DRIVE | DIRECTORY | FILENAME | EXTENSION},
        {"*.C", "", "", "*", ".C", WILDCARDS | FILENAME | EXTENSION},
        {"src/dir.v2/readme", "", "src/dir.v2/", "readme", "", DIRECTORY | FILENAME},
        {"", "", "", "", "", 0},
    };
    for (const auto& c : cases) {
        char drive[MAXDRIVE], d[MAXDIR], name[MAXFILE], ext[MAXEXT];
        EXPECT_EQ(fnsplit(c.path, drive, d, name, ext), c.flags) << c.path;
        EXPECT_STREQ(drive, c.drive);
        EXPECT_STREQ(d, c.dir);
        EXPECT_STREQ(name, c.name);
        EXPECT_STREQ(ext, c.ext);
    }
    std::string long_name(1000, 'n');
    char name[MAXFILE];
    // Null is accepted for the parts that are not wanted. The name is cut to MAXFILE - 1
    // characters, which leaves room for its terminator.
    fnsplit(long_name.c_str(), nullptr, nullptr, name, nullptr);
    EXPECT_EQ(std::strlen(name), size_t(MAXFILE - 1)) << "cut to its field";

    char path[MAXPATH];
    // fnmerge supplies the separators that are missing: the colon, the backslash after the
    // directory and the dot. A dot that is already there is not doubled, as the next call shows.
    fnmerge(path, "C", "\\DIR", "NAME", "EXT");
    EXPECT_STREQ(path, "C:\\DIR\\NAME.EXT");
    fnmerge(path, "", "", "A", ".B");
    EXPECT_STREQ(path, "A.B");
    fnmerge(path, nullptr, long_name.c_str(), long_name.c_str(), nullptr);
    EXPECT_EQ(std::strlen(path), size_t(MAXPATH - 1));

}

// ------------------------------------------------------------ processes

TEST(DosProcess, SpawnWaitsOrNot) {
    // With P_WAIT the result is the child's exit status. The list needs a null pointer with its
    // type spelled out, since it ends a variable argument list.
    EXPECT_EQ(spawnl(P_WAIT, "/bin/sh", "sh", "-c", "exit 7", (char*)nullptr), 7);
    // The shell kills itself, so there is no exit status; the result is 128 plus the signal
    // number, 137.
    EXPECT_EQ(spawnlp(P_WAIT, "sh", "sh", "-c", "kill -9 $$", (char*)nullptr), 128 + 9);
    char* argv[] = {(char*)"sh", (char*)"-c", (char*)"test \"$KEWO_X\" = yes", nullptr};
    char* env[] = {(char*)"KEWO_X=yes", nullptr};
    EXPECT_EQ(spawnve(P_WAIT, "/bin/sh", argv, env), 0);
    // In the spawnle form the environment follows the null that ends the arguments.
    EXPECT_EQ(spawnle(P_WAIT, "/bin/sh", "sh", "-c", "test \"$KEWO_X\" = yes", (char*)nullptr, env), 0);
    // The same command without that environment fails its test and exits with 1, which shows that
    // KEWO_X came from env above.
    EXPECT_EQ(spawnv(P_WAIT, "/bin/sh", argv), 1) << "without the environment";

    // With P_NOWAIT the result is the child's process number, and the caller has to collect the
    // child with waitpid.
    int pid = spawnvp(P_NOWAIT, "sh", argv);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));

    errno = 0;
    EXPECT_EQ(spawnl(P_WAIT, "/no/such/program", "x", (char*)nullptr), -1);
    EXPECT_EQ(errno, ENOENT);
    // A mode that is not known is refused with EINVAL, although the program named does exist.
    EXPECT_EQ(spawnv(9, "/bin/sh", argv), -1);
    EXPECT_EQ(errno, EINVAL);
}

}  // namespace

namespace {

TEST(DosFiles, HandleAdditions) {
    char tmpl[] = "/tmp/kewo-doscc-io.XXXXXX";
    int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "0123456789", 10), 10);
    EXPECT_EQ(filelength(fd), 10);
    EXPECT_EQ(tell(fd), 10);
    // After writing ten bytes the position equals the length, which is what eof reports as 1.
    EXPECT_EQ(eof(fd), 1);
    lseek(fd, 3, SEEK_SET);
    EXPECT_EQ(tell(fd), 3);
    EXPECT_EQ(eof(fd), 0);
    // setmode returns the mode that was in force before, so a handle that has not been set yet
    // answers O_BINARY.
    EXPECT_EQ(setmode(fd, O_TEXT), O_BINARY);
    EXPECT_EQ(chsize(fd, 4), 0);
    EXPECT_EQ(filelength(fd), 4);
    close(fd);
    unlink(tmpl);
    // The descriptor was closed above, and these calls must report that with -1. For eof that
    // keeps an error apart from its 0 and 1.
    EXPECT_EQ(filelength(fd), -1);
    EXPECT_EQ(eof(fd), -1);
    EXPECT_EQ(setmode(fd, O_BINARY), -1);
}

}  // namespace

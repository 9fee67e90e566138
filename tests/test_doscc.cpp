// The DOS C library's extras and the pseudo-registers, as programs built the
// DOS way see them through include/dos.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/machine.h"

#include <dos/alloc.h>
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
        std::memset(buf, 'x', sizeof buf);
        char* r = c.kind == 0   ? itoa(int(c.value), buf, c.radix)
                  : c.kind == 1 ? ltoa(long(c.value), buf, c.radix)
                                : ultoa((unsigned long)(c.value), buf, c.radix);
        EXPECT_EQ(r, buf);
        EXPECT_STREQ(buf, c.want) << "kind " << c.kind << " value " << c.value << " radix " << c.radix;
        EXPECT_EQ(buf[33], 'x') << "wrote past the 33 characters DOS allows";
    }
}

TEST(DosExtras, CaseAndOrderInPlace) {
    char s[] = "MiXeD 1!";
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
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b + " n=" + std::to_string(c.n));
        if (c.n == 0) {
            EXPECT_EQ(sign(stricmp(c.a, c.b)), c.sign);
            EXPECT_EQ(sign(strcmpi(c.a, c.b)), c.sign);
        }
        size_t n = c.n ? c.n : std::strlen(c.a) + 1;
        EXPECT_EQ(sign(strnicmp(c.a, c.b, n)), c.sign);
        EXPECT_EQ(sign(strncmpi(c.a, c.b, n)), c.sign);
        size_t m = std::min(n, std::min(std::strlen(c.a), std::strlen(c.b)) + 1);
        EXPECT_EQ(sign(memicmp(c.a, c.b, m)), c.sign);
    }
    EXPECT_LT(stricmp("a", "\x80"), 0) << "bytes above 7Fh compare unsigned";
}

TEST(DosExtras, RandomStaysInRangeAndRandomizeSeedsFromTheClock) {
    for (int n : {1, 2, 6, 1000, 32767}) {
        std::vector<int> seen(size_t(std::min(n, 6)), 0);
        for (int i = 0; i < 3000; ++i) {
            int v = random(n);
            ASSERT_GE(v, 0);
            ASSERT_LT(v, n);
            if (v < int(seen.size())) ++seen[size_t(v)];
        }
        if (n == 6) {
            for (int c : seen) EXPECT_GT(c, 300) << "random(6) leaves out a value";
        }
    }
    EXPECT_EQ(random(0), 0);
    EXPECT_EQ(random(-5), 0);

    auto run = [] {
        std::vector<int> v;
        for (int i = 0; i < 8; ++i) v.push_back(std::rand());
        return v;
    };
    std::srand(12345);
    auto fixed = run();
    std::time_t before = std::time(nullptr);
    randomize();
    auto got = run();
    std::time_t after = std::time(nullptr);
    bool from_clock = false;
    for (std::time_t t = before; t <= after; ++t) {
        std::srand(unsigned(t));
        from_clock = from_clock || run() == got;
    }
    EXPECT_TRUE(from_clock);
    EXPECT_NE(got, fixed);
}

TEST(DosExtras, MemoryFunctions) {
    char b[] = "abcdefgh";
    movmem(b, b + 2, 4);   // source first, overlapping
    EXPECT_STREQ(b, "ababcdgh");
    setmem(b, 3, 'z');
    EXPECT_STREQ(b, "zzzbcdgh");

    auto* p = static_cast<unsigned char*>(farcalloc(100, 10));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(p[i], 0);
    p[999] = 7;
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
    EXPECT_EQ(flushall(), 0);

    // The far forms, onto the PC's own memory through a far pointer.
    pc::reset();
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

void answer(REGS& r, SREGS& s, void* ctx) {
    auto* seen = static_cast<Seen*>(ctx);
    seen->r = r;
    seen->s = s;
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
    _AH = 0x56;
    EXPECT_EQ(_AX, 0x5634);

    Seen seen;
    pc::VectorHook hook(0x60, answer, &seen);
    static char buf[] = "through DS:DX";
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
    _AX = 0x3562;
    _ES = 0;
    _BX = 0;
    geninterrupt(0x21);
    EXPECT_EQ(_ES, 0x4321);
    EXPECT_EQ(_BX, 0x0010);
    struct SREGS s {};
    segread(&s);
    EXPECT_EQ(s.es, 0x4321);
    EXPECT_EQ(s.ds, 0x4321);
}

TEST(PseudoRegisters, PeekPokeAndMovedataStayInsideTheirBlocks) {
    pc::reset();
    unsigned char src[16], dst[32];
    for (int i = 0; i < 16; ++i) src[i] = uint8_t(i + 1);
    std::memset(dst, 0xEE, sizeof dst);
    uint16_t s = pc::map_segment(0, src, 16);
    uint16_t d = pc::map_segment(0, dst, 8);   // only 8 bytes of dst are the block
    ASSERT_NE(s, 0);
    ASSERT_NE(d, 0);
    poke(s, 2, 0x1234);
    EXPECT_EQ(src[2], 0x34);
    EXPECT_EQ(src[3], 0x12);
    EXPECT_EQ(peek(s, 2), 0x1234);
    EXPECT_EQ(peekb(s, 3), 0x12);
    pokeb(s, 15, 'x');
    EXPECT_EQ(src[15], 'x');
    EXPECT_EQ(peek(s, 15), 0) << "a word across the block's end";
    poke(s, 15, 0x7777);
    EXPECT_EQ(src[15], 'x');
    EXPECT_EQ(peek(0x10000, 0), 0);

    movedata(s, 0, d, 4, 16);   // the destination holds 4 bytes from offset 4
    EXPECT_EQ(dst[4], 1);
    EXPECT_EQ(dst[5], 2);
    EXPECT_EQ(dst[7], 0x12);   // src[3], poked above
    for (int i = 8; i < 32; ++i) ASSERT_EQ(dst[i], 0xEE) << "movedata wrote past the block at " << i;
    EXPECT_EQ(dst[3], 0xEE);
    pc::unmap_segment(s);
    pc::unmap_segment(d);
}

// ------------------------------------------------------------ directories

class DosDir : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kewo-doscc.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        for (const char* f : {"A.TXT", "b.txt", "c.dat", "noext", ".hidden", "longername.text"})
            std::ofstream(dir / f) << f;
        fs::create_directory(dir / "SUB");
    }
    void TearDown() override { fs::remove_all(dir); }

    std::vector<std::string> names(const std::string& pattern, int attrib) {
        std::vector<std::string> out;
        ffblk f;
        for (int r = findfirst(pattern.c_str(), &f, attrib); r == 0; r = findnext(&f)) {
            out.push_back(f.ff_name);
            if (out.size() > 20) break;
        }
        EXPECT_EQ(errno, ENOENT);
        return out;
    }

    fs::path dir;
};

TEST_F(DosDir, FindFirstAndNextMatchAsDosDid) {
    using V = std::vector<std::string>;
    std::string back = dir.string();
    std::replace(back.begin(), back.end(), '/', '\\');
    EXPECT_EQ(names("C:" + back + "\\*.TXT", 0), (V{"A.TXT", "b.txt"}));
    EXPECT_EQ(names(dir.string() + "/*.*", 0), (V{"A.TXT", "b.txt", "c.dat", "noext"}));
    EXPECT_EQ(names(dir.string() + "/*.*", FA_DIREC), (V{".", "..", "A.TXT", "SUB", "b.txt", "c.dat", "noext"}));
    EXPECT_EQ(names(dir.string() + "/*", FA_HIDDEN), (V{".hidden", "A.TXT", "b.txt", "c.dat", "noext"}));
    EXPECT_EQ(names(dir.string() + "/NOEXT.*", 0), (V{"noext"}));
    EXPECT_EQ(names(dir.string() + "/?.DAT", 0), (V{"c.dat"}));
    EXPECT_EQ(names(dir.string() + "/*.none", 0), V{});
    EXPECT_EQ(names(dir.string() + "/missing/*.*", 0), V{});

    ffblk f;
    ASSERT_EQ(findfirst((dir / "c.dat").c_str(), &f, 0), 0);
    EXPECT_EQ(f.ff_fsize, 5);
    EXPECT_EQ(f.ff_attrib & FA_DIREC, 0);
    EXPECT_GE(f.ff_fdate >> 9, 40u) << "years since 1980";
    ASSERT_EQ(findfirst((dir / "S*").c_str(), &f, FA_DIREC), 0);
    EXPECT_NE(f.ff_attrib & FA_DIREC, 0);

    ffblk blank{};
    EXPECT_EQ(findnext(&blank), -1) << "a block findfirst never filled";
    EXPECT_EQ(findfirst(nullptr, &f, 0), -1);
}

TEST_F(DosDir, SearchesOpenAtOnceAreBounded) {
    std::vector<ffblk> open(40);
    for (auto& f : open) ASSERT_EQ(findfirst((dir / "*.*").c_str(), &f, 0), 0);
    ffblk& oldest = open.front();
    EXPECT_EQ(findnext(&oldest), -1) << "the oldest search was dropped";
    EXPECT_EQ(findnext(&open.back()), 0);
    EXPECT_STREQ(open.back().ff_name, "b.txt");
}

TEST_F(DosDir, MkdirTakesDosAndSystemForms) {
    std::string a = (dir / "NEW1").string(), b = (dir / "NEW2").string();
    EXPECT_EQ(mkdir(a.c_str()), 0);
    EXPECT_EQ(mkdir(b.c_str(), 0700), 0);
    EXPECT_TRUE(fs::is_directory(a));
    EXPECT_TRUE(fs::is_directory(b));
    EXPECT_EQ(mkdir(a.c_str()), -1);
    EXPECT_EQ(errno, EEXIST);
}

TEST(DosPaths, SplitAndMerge) {
    struct Split {
        const char *path, *drive, *dir, *name, *ext;
        int flags;
    };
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
    fnsplit(long_name.c_str(), nullptr, nullptr, name, nullptr);
    EXPECT_EQ(std::strlen(name), size_t(MAXFILE - 1)) << "cut to its field";

    char path[MAXPATH];
    fnmerge(path, "C", "\\DIR", "NAME", "EXT");
    EXPECT_STREQ(path, "C:\\DIR\\NAME.EXT");
    fnmerge(path, "", "", "A", ".B");
    EXPECT_STREQ(path, "A.B");
    fnmerge(path, nullptr, long_name.c_str(), long_name.c_str(), nullptr);
    EXPECT_EQ(std::strlen(path), size_t(MAXPATH - 1));

    char cur[MAXDIR];
    ASSERT_EQ(getcurdir(0, cur), 0);
    EXPECT_EQ("/" + std::string(cur), fs::current_path().string());
    EXPECT_EQ(getdisk(), 2);
}

// ------------------------------------------------------------ processes

TEST(DosProcess, SpawnWaitsOrNot) {
    EXPECT_EQ(spawnl(P_WAIT, "/bin/sh", "sh", "-c", "exit 7", (char*)nullptr), 7);
    EXPECT_EQ(spawnlp(P_WAIT, "sh", "sh", "-c", "kill -9 $$", (char*)nullptr), 128 + 9);
    char* argv[] = {(char*)"sh", (char*)"-c", (char*)"test \"$KEWO_X\" = yes", nullptr};
    char* env[] = {(char*)"KEWO_X=yes", nullptr};
    EXPECT_EQ(spawnve(P_WAIT, "/bin/sh", argv, env), 0);
    EXPECT_EQ(spawnle(P_WAIT, "/bin/sh", "sh", "-c", "test \"$KEWO_X\" = yes", (char*)nullptr, env), 0);
    EXPECT_EQ(spawnv(P_WAIT, "/bin/sh", argv), 1) << "without the environment";

    int pid = spawnvp(P_NOWAIT, "sh", argv);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));

    errno = 0;
    EXPECT_EQ(spawnl(P_WAIT, "/no/such/program", "x", (char*)nullptr), -1);
    EXPECT_EQ(errno, ENOENT);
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
    EXPECT_EQ(eof(fd), 1);
    lseek(fd, 3, SEEK_SET);
    EXPECT_EQ(tell(fd), 3);
    EXPECT_EQ(eof(fd), 0);
    EXPECT_EQ(setmode(fd, O_TEXT), O_BINARY);
    EXPECT_EQ(chsize(fd, 4), 0);
    EXPECT_EQ(filelength(fd), 4);
    close(fd);
    unlink(tmpl);
    EXPECT_EQ(filelength(fd), -1);
    EXPECT_EQ(eof(fd), -1);
    EXPECT_EQ(setmode(fd, O_BINARY), -1);
}

}  // namespace

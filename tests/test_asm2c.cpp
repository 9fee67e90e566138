// Inline 8086 assembly in DOS programs: the translator's text and refusals,
// and programs built by kewo-cc whose assembly runs on the emulated PC.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "asm2c/asm2c.h"
#include "child.h"
#include "png_rgb.h"

namespace fs = std::filesystem;
using kewo::asm2c::translate;

namespace {

// ---- the translator's text ----------------------------------------------------

struct RefusedCase {
    const char* source;
    int line;
    const char* names;   // the instruction as quoted in the message
    const char* why;
};

TEST(AsmTranslate, EachRefusedFormNamesItsLineAndInstruction) {
    const RefusedCase cases[] = {
        {"f(){\n asm retf\n}\n", 2, "'retf'", "out of the function"},
        {"f(){ asm { mov ax, 1; retf } }\n", 1, "'retf'", "out of the function"},   // after ';', not a comment
        {"f(){\n asm ret\n}\n", 2, "'ret'", "out of the function"},
        {"f(){\n asm {\n  nop\n  jmp far ptr there\n }\n}\n", 4, "'jmp far ptr there'", "far jmp"},
        {"f(){ asm jmp 0FFFFh:0000h }\n", 1, "'jmp 0FFFFh:0000h'", "absolute address"},
        {"f(){ asm call dword ptr [bx] }\n", 1, "'call dword ptr [bx]'", "other than a C function"},
        {"f(){ asm jmp bx }\n", 1, "'jmp bx'", "indirect jmp"},
        {"f(){ asm jmp $+5 }\n", 1, "'jmp $+5'", "count of bytes"},
        {"f(){ asm jmp $ }\n", 1, "'jmp $'", "never ends"},
        {"f(){\n\n asm mov cs:[bx], al\n}\n", 3, "'mov cs:[bx], al'", "self-modifying"},
        {"f(){ asm mov cs, ax }\n", 1, "'mov cs, ax'", "loading CS"},
        {"f(){ asm mov eax, 1 }\n", 1, "'mov eax, 1'", "not an 8086 register"},
        {"f(){ asm movzx ax, bl }\n", 1, "'movzx ax, bl'", "not an 8086/80186 instruction"},
        {"f(){ asm rdtsc }\n", 1, "'rdtsc'", "not an 8086/80186 instruction"},
        {"f(){ asm fld st }\n", 1, "'fld st'", "not an 8086/80186 instruction"},
        {"f(){ asm frobnicate ax }\n", 1, "'frobnicate ax'", "not an 8086 instruction"},
        {"f(){\n __emit__(0x66, 0x31, 0xC0);\n}\n", 2, "'__emit__(0x66, 0x31, 0xC0)'", "beyond the 8086"},
        {"f(){ __emit__(0xEA, 0, 0, 0xFF, 0xFF); }\n", 1, "'__emit__(0xEA, 0, 0, 0xFF, 0xFF)'", "machine code 0xEA"},
        {"f(){ asm { db 66h, 0Fh } }\n", 1, "'db 66h, 0Fh'", "beyond the 8086"},
        {"f(){ asm mov [bx], 5 }\n", 1, "'mov [bx], 5'", "byte ptr or word ptr"},
        {"f(){ asm mov al, bx }\n", 1, "'mov al, bx'", "different sizes"},
        {"f(){ asm mov [bx], es:[di] }\n", 1, "'mov [bx], es:[di]'", "two memory operands"},
        {"f(){ asm mov ax, 12G }\n", 1, "'mov ax, 12G'", "not a number"},
        {"f(){ asm hlt }\n", 1, "'hlt'", "halt"},
        {"f(){ asm mov ax, [bx+cx] }\n", 1, "'mov ax, [bx+cx]'", "cannot address memory"},
        {"f(){ asm rep add ax, bx }\n", 1, "'rep add ax, bx'", "not a string instruction"},
        {"f(a){ asm mov ax, [bp+4] }\n", 1, "'mov ax, [bp+4]'", "stack frame"},
        {"f(){\n asm {\n  mov ax, 1\n", 2, "'asm {'", "does not end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        auto r = translate(c.source, "T.C");
        ASSERT_EQ(r.errors.size(), 1u);
        EXPECT_EQ(r.errors[0].line, c.line);
        EXPECT_NE(r.errors[0].message.find(std::string("cannot translate ") + c.names), std::string::npos)
            << r.errors[0].message;
        EXPECT_NE(r.errors[0].message.find(c.why), std::string::npos) << r.errors[0].message;
    }
}

int lines(const std::string& s) {
    int n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

TEST(AsmTranslate, LeavesCAloneAndKeepsEveryLineOnItsLine) {
    // No assembly: the text comes back as it was.
    const std::string plain =
        "/* asm mov ax, 1 */\nchar *s = \"asm int 10h\";\n// asm nop\n#define X asm\n"
        "int f(void) { int asm_count = 0; __asm__(\"nop\"); asm volatile(\"\"); return asm_count; }\n";
    auto p = translate(plain, "P.C");
    EXPECT_FALSE(p.changed);
    EXPECT_EQ(p.text, plain);
    EXPECT_TRUE(p.errors.empty());

    // A block over several lines: the C after it is still on its line, after
    // the runtime's #include and the #line that puts line 1 back.
    const std::string src = "f()\n{\n asm {\n  mov ax, 1 ; a comment\n  l1: dec ax ; and now\n  jnz l1 ; loop until 0\n }\n g();\n}\n";
    auto r = translate(src, "dir/F.C");
    ASSERT_TRUE(r.errors.empty()) << r.errors[0].message;
    EXPECT_TRUE(r.changed);
    const std::string head = "#include <dos/kewo-asm.h>\n#line 1 \"dir/F.C\"\n";
    ASSERT_EQ(r.text.rfind(head, 0), 0u) << r.text;
    std::string body = r.text.substr(head.size());
    EXPECT_EQ(lines(body), lines(src));
    std::istringstream in(body);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        if (n == 8) {
            EXPECT_NE(line.find("g();"), std::string::npos) << line;
        }
        if (n == 5) {
            EXPECT_NE(line.find("l1:"), std::string::npos) << line;
        }
        if (n == 4) {
            EXPECT_EQ(line.find("comment"), std::string::npos) << line;
        }
    }

    // A brace quoted or in a comment does not end a block.
    auto brace = translate("f(){ asm { mov al, '}' /* } */\n cmp al, 7Dh } g(); }\n", "B.C");
    ASSERT_TRUE(brace.errors.empty()) << brace.errors[0].message;
    EXPECT_NE(brace.text.find("'}'"), std::string::npos) << brace.text;
    EXPECT_NE(brace.text.find("g(); }"), std::string::npos) << brace.text;

    // One line: ';' goes on to the next instruction, and what is not one is C.
    auto one = translate("f(){ asm mov ax, 1; inc ax; x = 2; }\n", "O.C");
    ASSERT_TRUE(one.errors.empty());
    EXPECT_NE(one.text.find("x = 2; }"), std::string::npos) << one.text;
    EXPECT_NE(one.text.find("kewo_asm_incdec"), std::string::npos) << one.text;
}

TEST(AsmTranslate, AnIndexCountsTheNearestDeclarationsOldSizes) {
    // The local char array hides the global int one; the int one's elements
    // are 2 bytes apart to the old compiler, sizeof(int) here.
    auto r = translate("int tbl[4];\nf() { asm mov ax, tbl[bx] }\ng() { char tbl[4]; asm mov al, tbl[bx] }\n", "D.C");
    ASSERT_TRUE(r.errors.empty()) << r.errors[0].message;
    std::istringstream in(r.text);
    std::string line, f, g;
    while (std::getline(in, line)) {
        if (line.rfind("f()", 0) == 0) f = line;
        if (line.rfind("g()", 0) == 0) g = line;
    }
    EXPECT_NE(f.find("kewo_asm_erd(&(tbl), (unsigned)(_BX), 16, 2, sizeof(int), 1)"), std::string::npos) << f;
    EXPECT_NE(g.find("kewo_asm_erd(&(tbl), (unsigned)(_BX), 8, 1, 1, 1)"), std::string::npos) << g;
}

// ---- programs built by kewo-cc -------------------------------------------------

struct Built {
    fs::path dir, program;
    std::string messages;   // the compiler's
    int status = -1;
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The programs' directories go when the tests end.
struct Cleanup : ::testing::Environment {
    static std::vector<fs::path>& dirs() {
        static std::vector<fs::path> d;
        return d;
    }
    void TearDown() override {
        std::error_code ec;
        for (auto& d : dirs()) fs::remove_all(d, ec);
    }
};
const auto* const cleanup = ::testing::AddGlobalTestEnvironment(new Cleanup);

Built build(const std::string& name, const std::string& source) {
    Built b;
    b.dir = fs::temp_directory_path() / ("kewo-asm-" + std::to_string(getpid()) + "-" + name);
    fs::remove_all(b.dir);
    fs::create_directories(b.dir);
    Cleanup::dirs().push_back(b.dir);
    std::ofstream(b.dir / (name + ".C"), std::ios::binary) << source;
    b.program = b.dir / name;
    std::string cmd = "cd '" + b.dir.string() + "' && '" KEWO_TEST_BINARY_DIR "/kewo-cc' " + name + ".C -o " + name +
                      " > cc.txt 2>&1";
    int st = std::system(cmd.c_str());
    b.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    b.messages = slurp(b.dir / "cc.txt");
    return b;
}

kewotest::ChildResult run(const Built& b, const std::string& script = "") {
    std::vector<std::string> env = {"KEWO_VIDEO=headless"};
    if (!script.empty()) {
        std::ofstream(b.dir / "steps.script") << script;
        env.push_back("KEWO_SCRIPT=" + (b.dir / "steps.script").string());
    }
    std::string cwd = fs::current_path().string();
    fs::current_path(b.dir);
    auto r = kewotest::run_program(b.program.string(), env);
    fs::current_path(cwd);
    return r;
}

// One instruction sequence, the registers and flags before it, and what the
// 8086's documentation gives after it (-1: not looked at).
struct Case {
    const char* code;
    int ax, bx, cx, dx, flags;
    long want_ax, want_bx, want_cx, want_dx;
    unsigned flag_mask, want_flags;
};

constexpr unsigned CF = 0x001, PF = 0x004, AF = 0x010, ZF = 0x040, SF = 0x080, OF = 0x800;
constexpr unsigned ARITH = CF | PF | AF | ZF | SF | OF;

const Case cases[] = {
    // add and adc: carry in, carry and overflow out
    {"adc ax, bx", 0xFFFF, 0, 0, 0, CF, 0x0000, -1, -1, -1, ARITH, CF | ZF | AF | PF},
    {"adc ax, bx", 0x0001, 0x0001, 0, 0, 0, 0x0002, -1, -1, -1, CF | ZF, 0},
    {"add ax, 1", 0x7FFF, 0, 0, 0, 0, 0x8000, -1, -1, -1, ARITH, OF | SF | AF | PF},
    {"add al, 80h", 0x0080, 0, 0, 0, 0, 0x0000, -1, -1, -1, CF | OF | ZF, CF | OF | ZF},
    // sub, sbb, cmp: borrow and signed overflow
    {"sub ax, 1", 0x0000, 0, 0, 0, 0, 0xFFFF, -1, -1, -1, ARITH, CF | SF | AF | PF},
    {"sbb ax, bx", 5, 3, 0, 0, CF, 1, -1, -1, -1, CF | ZF, 0},
    {"sub ax, bx", 0x8000, 1, 0, 0, 0, 0x7FFF, -1, -1, -1, OF | CF | SF, OF},
    {"cmp ax, bx", 0xFFFF, 1, 0, 0, 0, 0xFFFF, -1, -1, -1, CF | ZF | SF | OF, SF},
    // inc and dec keep the carry
    {"inc ax", 0xFFFF, 0, 0, 0, CF, 0, -1, -1, -1, CF | ZF | OF | AF, CF | ZF | AF},
    {"dec ax", 0x8000, 0, 0, 0, 0, 0x7FFF, -1, -1, -1, CF | OF | SF, OF},
    {"neg ax", 0x8000, 0, 0, 0, 0, 0x8000, -1, -1, -1, CF | OF, CF | OF},
    {"neg ax", 0, 0, 0, 0, CF, 0, -1, -1, -1, CF | ZF, ZF},
    // logic clears carry and overflow; parity of the low byte
    {"and ax, 0", 0x1234, 0, 0, 0, CF | OF, 0, -1, -1, -1, CF | OF | ZF | PF, ZF | PF},
    {"xor al, 0", 0x0001, 0, 0, 0, PF, 1, -1, -1, -1, PF, 0},
    {"or ax, bx", 0x0100, 0x0003, 0, 0, 0, 0x0103, -1, -1, -1, PF | ZF, PF},
    {"test al, 8", 0x0008, 0, 0, 0, ZF, 0x0008, -1, -1, -1, ZF, 0},
    {"not ax", 0x00FF, 0, 0, 0, CF, 0xFF00, -1, -1, -1, CF, CF},
    // shifts: SAR of a negative value, by 1, by CL, by an immediate
    {"sar ax, 1", 0xFFF1, 0, 0, 0, 0, 0xFFF8, -1, -1, -1, CF | SF | ZF, CF | SF},
    {"sar ax, cl", 0x8000, 0, 3, 0, CF, 0xF000, -1, -1, -1, CF | SF, SF},
    {"sar al, cl", 0x0080, 0, 9, 0, 0, 0x00FF, -1, -1, -1, CF, CF},
    {"shl ax, 1", 0x8001, 0, 0, 0, 0, 0x0002, -1, -1, -1, CF | OF | ZF, CF | OF},
    {"shl ax, cl", 0x0001, 0, 16, 0, 0, 0, -1, -1, -1, CF | ZF, CF | ZF},
    {"shl ax, cl", 0x0001, 0, 17, 0, CF, 0, -1, -1, -1, CF | ZF, ZF},
    {"shl ax, cl", 0x1234, 0, 0, 0, CF | ZF, 0x1234, -1, -1, -1, CF | ZF, CF | ZF},   // by 0: nothing
    {"shr ax, 4", 0x1234, 0, 0, 0, 0, 0x0123, -1, -1, -1, CF, 0},
    {"shr ax, 1", 0x8001, 0, 0, 0, 0, 0x4000, -1, -1, -1, CF | OF, CF | OF},
    {"rol al, 1", 0x0081, 0, 0, 0, 0, 0x0003, -1, -1, -1, CF | OF, CF | OF},
    {"ror al, 1", 0x0001, 0, 0, 0, 0, 0x0080, -1, -1, -1, CF | OF, CF | OF},
    {"rol ax, cl", 0x1234, 0, 4, 0, 0, 0x2341, -1, -1, -1, CF, CF},
    {"rcl al, 1", 0x0080, 0, 0, 0, 0, 0x0000, -1, -1, -1, CF | OF, CF | OF},
    {"rcr al, 1", 0x0001, 0, 0, 0, CF, 0x0080, -1, -1, -1, CF | OF, CF | OF},
    {"rcl ax, cl", 0x8000, 0, 17, 0, CF, 0x8000, -1, -1, -1, CF, CF},   // 17 bits round
    // mul and imul: the upper half sets carry and overflow
    {"mul bl", 0x0080, 2, 0, 0, 0, 0x0100, -1, -1, -1, CF | OF, CF | OF},
    {"mul bx", 0x1000, 0x10, 0, 0x5555, 0, 0x0000, -1, -1, 0x0001, CF | OF, CF | OF},
    {"imul bl", 0x00FE, 3, 0, 0, CF, 0xFFFA, -1, -1, -1, CF | OF, 0},
    {"imul bl", 0x0040, 2, 0, 0, 0, 0x0080, -1, -1, -1, CF | OF, CF | OF},
    {"imul bx", 0xFFFF, 0xFFFF, 0, 0, 0, 0x0001, -1, -1, 0x0000, CF | OF, 0},
    {"imul ax, bx, 300", 0, 200, 0, 0, 0, 60000 & 0xFFFF, -1, -1, -1, CF | OF, CF | OF},
    // div and idiv: the quotient rounds toward zero, the remainder takes the dividend's sign
    {"div bl", 7, 2, 0, 0, 0, 0x0103, -1, -1, -1, 0, 0},
    {"div bx", 0x0000, 0x0010, 0, 0x0001, 0, 0x1000, -1, -1, 0x0000, 0, 0},
    {"idiv bl", 0xFFF9, 2, 0, 0, 0, 0xFFFD, -1, -1, -1, 0, 0},   // -7 / 2: AL -3, AH -1
    {"idiv bl", 0x0007, 0xFE, 0, 0, 0, 0x01FD, -1, -1, -1, 0, 0},   // 7 / -2: AL -3, AH 1
    {"idiv bx", 0xFFF9, 2, 0, 0xFFFF, 0, 0xFFFD, -1, -1, 0xFFFF, 0, 0},
    {"cbw", 0x0080, 0, 0, 0, 0, 0xFF80, -1, -1, -1, 0, 0},
    {"cwd", 0x8000, 0, 0, 0, 0, 0x8000, -1, -1, 0xFFFF, 0, 0},
    // BCD
    {"add al, 35h\n daa", 0x0079, 0, 0, 0, 0, 0x0014, -1, -1, -1, CF | AF, CF | AF},
    {"sub al, 1\n das", 0x0010, 0, 0, 0, 0, 0x0009, -1, -1, -1, CF, 0},
    {"aam", 0x0023, 0, 0, 0, 0, 0x0305, -1, -1, -1, 0, 0},
    // moves, exchange, addresses, the stack
    {"xchg ax, bx", 1, 2, 0, 0, 0, 2, 1, -1, -1, 0, 0},
    {"xchg al, ah", 0x1234, 0, 0, 0, 0, 0x3412, -1, -1, -1, 0, 0},
    {"lea ax, [bx+si+6]\n", 0, 0x10, 0, 0, 0, 0x0016, -1, -1, -1, 0, 0},
    {"push ax\n push bx\n pop ax\n pop bx", 1, 2, 0, 0, 0, 2, 1, -1, -1, 0, 0},
    {"stc\n pushf\n clc\n popf", 0, 0, 0, 0, 0, -1, -1, -1, -1, CF, CF},
    {"std\n cld\n cmc", 0, 0, 0, 0, 0, -1, -1, -1, -1, CF | 0x400, CF},
    {"mov bl, 0FFh\n mov bh, 1010b\n mov cx, 0x13\n mov dx, 19", 0, 0, 0, 0, 0, -1, 0x0AFF, 0x13, 19, 0, 0},
    // jumps: signed against unsigned, loops, jcxz
    {"cmp ax, 0FFFFh\n jl less\n mov bx, 1\n jmp done\n less: mov bx, 2\n done:", 1, 0, 0, 0, 0, -1, 1, -1, -1, 0, 0},
    {"cmp ax, 0FFFFh\n jb below\n mov bx, 1\n jmp done\n below: mov bx, 2\n done:", 1, 0, 0, 0, 0, -1, 2, -1, -1, 0, 0},
    {"again: add bx, cx\n loop again", 0, 0, 4, 0, 0, -1, 10, 0, -1, 0, 0},
    {"jcxz none\n mov bx, 1\n none: nop", 0, 0, 0, 0, 0, -1, 0, -1, -1, 0, 0},
    {"out 80h, al\n jmp short $+2\n mov bx, 5", 0, 0, 0, 0, 0, -1, 5, -1, -1, 0, 0},   // the I/O delay
    {"l1: inc bx\n cmp bx, 3\n loopne l1", 0, 0, 10, 0, 0, -1, 3, 7, -1, 0, 0},
    {"mov ax, 5\n cmp ax, 5\n jg big\n jge same\n mov bx, 9\n same: mov dx, 1\n big:", 0, 0, 0, 0, 0, -1, 0, -1, 1, 0, 0},
};

std::string hex4(long v) {
    char b[8];
    std::snprintf(b, sizeof b, "%04lX", v & 0xFFFF);
    return b;
}

TEST(AsmRun, InstructionsGiveThe8086sRegistersAndFlags) {
    std::string src = "#include <stdio.h>\n#include <dos.h>\n";
    int n = 0;
    for (const auto& c : cases) {
        src += "void c" + std::to_string(n) + "(void) {\n _AX = " + std::to_string(c.ax) + "; _BX = " +
               std::to_string(c.bx) + "; _CX = " + std::to_string(c.cx) + "; _DX = " + std::to_string(c.dx) +
               "; _SI = 0; _FLAGS = " + std::to_string(c.flags) + ";\n asm {\n " + c.code + "\n }\n"
               " printf(\"%04X %04X %04X %04X %04X\\n\", _AX, _BX, _CX, _DX, _FLAGS);\n}\n";
        ++n;
    }
    src += "int main(void) {\n";
    for (int i = 0; i < n; ++i) src += " c" + std::to_string(i) + "();\n";
    src += " return 0;\n}\n";
    Built b = build("cases", src);
    ASSERT_EQ(b.status, 0) << b.messages;
    EXPECT_EQ(b.messages, "");
    auto r = run(b);
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream in(r.out);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        std::string ax, bx, cx, dx, fl;
        ASSERT_TRUE(in >> ax >> bx >> cx >> dx >> fl) << r.out;
        if (c.want_ax >= 0) { EXPECT_EQ(ax, hex4(c.want_ax)); }
        if (c.want_bx >= 0) { EXPECT_EQ(bx, hex4(c.want_bx)); }
        if (c.want_cx >= 0) { EXPECT_EQ(cx, hex4(c.want_cx)); }
        if (c.want_dx >= 0) { EXPECT_EQ(dx, hex4(c.want_dx)); }
        unsigned f = unsigned(std::stoul(fl, nullptr, 16));
        EXPECT_EQ(f & c.flag_mask, c.want_flags) << "flags " << fl;
    }
}


TEST(AsmRun, StringInstructionsGoEitherWayWithTheDirectionFlag) {
    // In the text screen's memory at B800 (row 12 on, which nothing else
    // writes): copies, stores and loads up and down, a search, a compare, a
    // forward copy onto itself, and the registers each leaves. What it prints
    // waits in a buffer until the memory has been read.
    Built b = build("strings", R"(#include <stdio.h>
#include <dos.h>
char out[1000];
show(tag) char *tag; { sprintf(out + strlen(out), "%s %04X %04X %04X %04X %02X\n", tag, _AX, _CX, _SI, _DI, _FLAGS & 0x41); }
dump(off, n) { int i, c; for (i = 0; i < n; i++) { c = peekb(0xB800, off + i) & 255; out[strlen(out)] = c > 32 && c < 127 ? c : '.'; } strcat(out, "\n"); }
main()
{
    int i;
    for (i = 0; i < 8; i++) pokeb(0xB800, 2000 + i, (char)('a' + i));
    asm {
        mov ax, 0B800h
        mov ds, ax
        mov es, ax
        cld
        mov si, 2000
        mov di, 2100
        mov cx, 4
        rep movsw
    }
    show("movsw+");
    asm {
        std
        mov si, 2007
        mov di, 2207
        mov cx, 8
        rep movsb
        cld
    }
    show("movsb-");
    asm { mov di, 2300; mov ax, 2A2Ah; mov cx, 3; rep stosw }
    show("stosw+");
    asm { std; mov di, 2309; mov al, 2Dh; mov cx, 2; rep stosb; cld }
    show("stosb-");
    asm { mov di, 2000; mov al, 'e'; mov cx, 8; repne scasb }
    show("scasb");
    asm { mov si, 2000; mov di, 2100; mov cx, 8; repe cmpsb }
    show("cmpsb");
    asm { std; mov si, 2003; lodsb; lodsb; cld }
    show("lodsb-");
    asm { mov cx, 0; mov di, 2500; rep stosb }
    show("cx0");
    dump(2100, 8);
    dump(2200, 8);
    dump(2300, 10);
    asm { mov si, 2000; mov di, 2001; mov cx, 4; rep movsb }
    dump(2000, 8);
    asm { cld; mov di, 2400; mov ax, 2B2Ah; mov cx, 7; rep stosw }
    dump(2400, 16);
    asm { mov ax, 40h; mov ds, ax; mov si, 2006; lods byte ptr es:[si]; mov bl, al; mov ax, 0B800h; mov ds, ax }
    sprintf(out + strlen(out), "%c\n", _BL);
    fputs(out, stdout);
    return 0;
}
)");
    ASSERT_EQ(b.status, 0) << b.messages;
    auto r = run(b);
    ASSERT_EQ(r.status, 0) << r.err;
    // AX CX SI DI, then the zero and carry flags (41h).
    EXPECT_EQ(r.out,
              "movsw+ B800 0000 07D8 083C 00\n"
              "movsb- B800 0000 07CF 0897 00\n"
              "stosw+ 2A2A 0000 07CF 0902 00\n"
              "stosb- 2A2D 0000 07CF 0903 00\n"
              "scasb 2A65 0003 07CF 07D5 40\n"    // 'e' at 2004: DI one past it, CX what is left
              "cmpsb 2A65 0000 07D8 083C 40\n"    // all 8 equal
              "lodsb- 2A63 0000 07D1 083C 40\n"   // 'd' then 'c', going down
              "cx0 2A63 0000 07D1 09C4 40\n"      // rep with CX 0 does nothing
              "abcdefgh\n"
              "abcdefgh\n"
              "******..--\n"
              "aaaaafgh\n"     // each byte copied as it was just written
              "*+*+*+*+*+*+*+..\n"     // two bytes to a word, low first
              "g\n");                 // lods with ES for its source
}

TEST(AsmRun, CVariablesAreOperandsWithTheOldSizes) {
    // Globals, locals and parameters (new and old style); int as 16 bits and
    // signed, long as two words, a far pointer for les, bytes of an array.
    Built b = build("vars", R"(#include <stdio.h>
#include <dos.h>
int x = -5, neg;
unsigned count, big16;
long big;
signed char sc;
unsigned char uc, buf[8] = "ABCDEFG";
char far *screen, *made;
int tbl[4] = {1, -2, 3, 4};
struct pt { int x, y; } pt1 = {3, 4}, *pp = &pt1;
char msg[] = "through DS:DX\n$";
long lv = -1;
int twice(void) { _AX = _AX * 2; return 0; }
addup(a, b) int a; unsigned b;
{
    int sum;
    asm mov ax, a
    asm add ax, b
    asm mov sum, ax
    return sum;
}
int main(void)
{
    int local = 7;
    asm mov ax, x
    asm add ax, local; mov count, ax
    asm mov neg, 0FFFFh
    asm mov big16, 0FFFFh
    printf("%d %u %d %u\n", _AX, count, neg, big16);
    asm { mov ax, 1234h; mov dx, 0FFFFh; mov word ptr big, ax; mov word ptr big+2, dx }
    asm mov cx, word ptr big+2
    printf("%ld %04X\n", big, _CX);
    asm { mov sc, 200; mov uc, 200 }
    asm mov al, byte ptr x+1
    printf("%d %d %02X\n", sc, uc, _AL);
    asm { inc count; add local, 0FFFEh }
    printf("%u %d %04X\n", count, local, _FLAGS & 1);
    asm { mov si, 2; mov al, buf[si]; mov bx, 4; mov buf[bx+1], al }
    printf("%s\n", buf);
    asm { mov bx, 2; mov ax, tbl[bx]; mov tbl[bx+4], ax; mov cx, tbl[4]; mov byte ptr tbl[1], 0FFh }
    asm mov word ptr lv[2], 0
    asm { mov ax, pt1.y; mov pp->x, ax }
    asm { mov dx, [tbl]; inc buf; mov cx, word ptr tbl+2 }
    printf("%d %d %d %04X %ld %d %d %c\n", tbl[0], tbl[3], _CX, _AX, lv, pt1.x, _DX, buf[0]);
    screen = MK_FP(0xB800, 0x10);
    asm les di, screen
    printf("%04X %04X\n", _ES, _DI);
    asm { mov cx, word ptr screen; mov dx, word ptr screen+2; mov word ptr made, 20h; mov word ptr made+2, 0B800h }
    *made = 'Q';
    printf("%04X %04X %c\n", _CX, _DX, peekb(0xB800, 0x20));
    asm { mov ax, 21; call twice; mov local, ax }
    printf("%d %d\n", local, addup(30000, 40000u));
    asm { push ds; mov ax, seg msg; mov ds, ax; mov dx, offset msg; mov ah, 9; int 21h; pop ds }
    return 0;
}
)");
    ASSERT_EQ(b.status, 0) << b.messages;
    EXPECT_EQ(b.messages, "");
    auto r = run(b);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "2 2 -1 65535\n"        // -5 + 7; FFFFh is -1 in an int, 65535 unsigned
              "-60876 FFFF\n"         // FFFF1234h as a 32-bit long, its upper word read back
              "-56 200 FF\n"          // 200 in a signed and an unsigned char; x's upper byte
              "3 5 0001\n"            // inc of an unsigned; 7 + FFFEh carries
              "ABCDECG\n"             // buf[2] into buf[5]
              "-255 -2 65534 0004 65535 4 65281 B\n" // an int array's elements 2 bytes apart, signed; members;
                                      // an array's name is its first element
              "B800 0010\n"
              "0010 B800 Q\n"         // a far pointer's two words, read and made
              "42 4464\n"            // a C function called; 30000 + 40000 in 16 bits
              "through DS:DX\n");     // seg and offset of a variable for 21h function 9
}

TEST(AsmRun, CPlusPlusSourcesAndEverySpelling) {
    Built b = build("spell", "");
    std::ofstream(b.dir / "SPELL.CPP") << R"(#include <stdio.h>
#include <dos.h>
static int v;
int main()
{
    _asm mov ax, 3
    __asm { shl ax, 1
            mov v, ax }
    asm mov bx, v; asm add bx, 1
    printf("%d %d\n", v, _BX);
    __emit__(0xB8, 0x34, 0x12, 0x50, 0x5B);   // mov ax, 1234h; push ax; pop bx
    asm { db 0B0h, 7
          dw 4090h }                           // mov al, 7; nop; inc ax
    printf("%04X %04X\n", _BX, _AX);
    return 0;
}
)";
    std::string cmd = "cd '" + b.dir.string() + "' && '" KEWO_TEST_BINARY_DIR "/kewo-cc' SPELL.CPP -o spell > cc.txt 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << slurp(b.dir / "cc.txt");
    b.program = b.dir / "spell";
    auto r = run(b);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "6 7\n1234 1208\n");
}

TEST(AsmRun, ADivideErrorEndsTheProgramAsInterruptZero) {
    Built b = build("divide", R"(#include <stdio.h>
#include <stdlib.h>
#include <dos.h>
int caught;
void interrupt on_divide() { caught++; }
main()
{
    int which = atoi(getenv("WHICH"));
    if (which == 4) setvect(0, on_divide);
    if (which == 4) { asm { mov ax, 1234h; mov dx, 0; mov bx, 0; div bx } }
    if (which == 4) printf("caught %d %04X\n", caught, _AX);
    printf("before\n");
    if (which == 0) { asm { mov ax, 1; mov bl, 0; div bl } }
    if (which == 1) { asm { mov dx, 2; mov ax, 0; mov bx, 2; div bx } }   /* 10000h: too large */
    if (which == 2) { asm { mov ax, -256; mov bl, 2; idiv bl } }          /* -80h on the 8086 */
    if (which == 3) { asm { mov ax, -254; mov bl, 2; idiv bl } }          /* -7Fh fits */
    printf("after %04X\n", _AX);
    return 0;
}
)");
    ASSERT_EQ(b.status, 0) << b.messages;
    for (int which = 0; which < 5; ++which) {
        SCOPED_TRACE(which);
        auto r = kewotest::run_program(b.program.string(), {"KEWO_VIDEO=headless", "WHICH=" + std::to_string(which)});
        if (which < 3) {
            EXPECT_EQ(r.status, 3);
            EXPECT_EQ(r.out, "before\n");
            EXPECT_NE(r.err.find("Divide error"), std::string::npos) << r.err;
        } else if (which == 3) {
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.out, "before\nafter 0081\n");
        } else {
            // The program's own handler on 0: it runs, AX is as it was, the program goes on.
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.out, "caught 1 1234\nbefore\nafter 1234\n");
        }
    }
}

TEST(AsmRun, MemoryThroughASegmentLeftUnsetIsSaidOnce) {
    // FFFF:0010 is linear 0 past the wrap: the same byte as 0000:0000.
    Built b = build("unset", "#include <stdio.h>\n#include <dos.h>\n"
                             "main() { asm { mov bx, 10h; mov al, [bx]; mov [bx], al }\n"
                             " printf(\"%02X %02X\\n\", _AL, peekb(0, 0)); return 0; }\n");
    ASSERT_EQ(b.status, 0) << b.messages;
    auto r = run(b);
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.out.size(), 6u) << r.out;
    EXPECT_EQ(r.out.substr(0, 2), r.out.substr(3, 2));
    EXPECT_EQ(r.err, "kewo: inline assembly used memory at segment FFFFh, which the program never loaded: "
                     "load DS or ES first (mov ax, seg x; mov ds, ax)\n");
}

TEST(AsmRun, CliHoldsTheProgramsHandlersUntilSti) {
    // A 1Ch handler counts ticks; between cli and sti a busy wait of 300 ms
    // sees none, and the ticks come once sti lets them.
    Built b = build("cli", R"(#include <stdio.h>
#include <time.h>
#include <dos.h>
volatile int ticks;
void interrupt tick() { ticks++; }
void interrupt tick_cli() { asm cli; ticks++; }   /* the return gives the flag back, as iret does */
spin(ms) { struct timespec a, n; clock_gettime(CLOCK_MONOTONIC, &a);
  do clock_gettime(CLOCK_MONOTONIC, &n); while ((n.tv_sec - a.tv_sec) * 1000 + (n.tv_nsec - a.tv_nsec) / 1000000 < ms); }
main()
{
    int held, after;
    setvect(0x1C, tick);
    delay(120);
    asm cli
    held = ticks;
    spin(300);
    held = ticks - held;
    asm pushf
    asm pop ax
    asm sti
    after = ticks;
    delay(120);
    printf("%d %d %d\n", held, (_AX & 0x200) != 0, ticks > after);
    setvect(0x1C, tick_cli);
    after = ticks;
    delay(250);
    asm cli
    held = ticks;
    spin(300);
    held = ticks - held;
    asm sti
    printf("%d %d\n", ticks - after > 1, held);
    setvect(0x1C, 0);
    return 0;
}
)");
    ASSERT_EQ(b.status, 0) << b.messages;
    auto r = run(b);
    ASSERT_EQ(r.status, 0) << r.err;
    // A wait for a key between cli and sti gets it, as the BIOS's wait
    // enables interrupts.
    Built k = build("cliwait", "#include <stdio.h>\n#include <conio.h>\n"
                               "main() { int c; asm cli\n c = getch(); asm sti\n printf(\"%c\\n\", c); return 0; }\n");
    ASSERT_EQ(k.status, 0) << k.messages;
    auto kr = run(k, "key a\n");
    EXPECT_EQ(kr.status, 0) << kr.err;
    EXPECT_EQ(kr.out, "a\n");
    // None while held, IF clear in the flags, ticks again after; a handler's
    // own cli ends with it, and the program's next cli holds again.
    EXPECT_EQ(r.out, "0 0 1\n1 0\n");
}

TEST(AsmRun, Mode13hClearedByRepStoswWithAHandlerReadingPort60h) {
    // examples/asm/ASM13.C: int 10h into mode 13h, rep stosw clears it, rep
    // movsb copies a band, each pass waits for the retrace in assembly, and
    // its 09h handler in assembly reads the keys the script types.
    Built b = build("asm13", slurp(fs::path(KEWO_TEST_SOURCE_DIR) / "examples/asm/ASM13.C"));
    ASSERT_EQ(b.status, 0) << b.messages;
    EXPECT_EQ(b.messages, "");
    auto r = run(b,
                 "expect 0 0 32\nexpect 63 0 47\nexpect 64 0 1\nexpect 319 199 1\nexpect 10 105 34\n"
                 "key Space\nexpect 200 50 2\nexpect 10 105 34\nsnap cleared.png\nkey Esc\n");
    ASSERT_EQ(r.status, 0) << r.err;
    int w = 0, h = 0;
    auto px = kewotest::read_png_rgb((b.dir / "cleared.png").string(), w, h);
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 200);
    // Colour 2 everywhere but the 64 pixels of row 0 and the band's ten rows.
    uint32_t cleared = px[50 * 320 + 200];
    int others = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            bool drawn = x < 64 && (y == 0 || (y >= 100 && y < 110));
            if (drawn != (px[y * 320 + x] != cleared)) ++others;
        }
    EXPECT_EQ(others, 0);
}

}  // namespace

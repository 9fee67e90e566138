// What translated inline assembly calls (include/dos/kewo-asm.h): the PC's
// memory at segment:offset, the string instructions in one call each, ports,
// interrupts, cli/sti and the translation's own stack.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "asm_rt.h"
#include "devices.h"
#include "pc/dos.h"
#include <dos/kewo-dos-prelude.h>
#include <dos/dos.h>
#include <dos/kewo-asm.h>

namespace {

// FFFFh is what the segment pseudo-registers hold until the program loads
// one: memory through it is a segment register left unset, said once (the
// PC's memory is there all the same, the top 64 KB wrapping to 0).
void nowhere(unsigned seg) {
    static bool said = false;
    if (seg != 0xFFFF || said) return;
    said = true;
    std::fflush(stdout);
    std::fputs("kewo: inline assembly used memory at segment FFFFh, which the program never loaded: "
               "load DS or ES first (mov ax, seg x; mov ds, ax)\n", stderr);
}

uint8_t* at(unsigned seg, unsigned off) {
    nowhere(seg);
    return static_cast<uint8_t*>(pc_mk_fp(uint16_t(seg), uint16_t(off)));
}

// Bytes reachable from seg:off in one piece, without wrapping the offset.
uint32_t run_at(unsigned seg, unsigned off) {
    return std::min<uint32_t>(pc::dev::far_span(uint16_t(seg), uint16_t(off)), 0x10000u - (off & 0xFFFFu));
}

unsigned long rd(unsigned seg, unsigned off, int w) {
    unsigned long v = 0;
    for (int i = 0; i < w / 8; ++i)
        if (const uint8_t* p = at(seg, (off + unsigned(i)) & 0xFFFFu)) v |= (unsigned long)*p << (8 * i);
    return v;
}

void wr(unsigned seg, unsigned off, int w, unsigned long v) {
    for (int i = 0; i < w / 8; ++i)
        if (uint8_t* p = at(seg, (off + unsigned(i)) & 0xFFFFu)) *p = uint8_t(v >> (8 * i));
}

int step(int w) { return (_FLAGS & KEWO_DF) ? -(w / 8) : w / 8; }
void advance(unsigned short& r, int w) { r = uint16_t(r + step(w)); }

// Whether a repeated compare goes on after an element.
bool goes_on(int rep) {
    if (rep == 1) return (_FLAGS & KEWO_ZF) != 0;
    if (rep == 2) return (_FLAGS & KEWO_ZF) == 0;
    return true;
}

// The program's own stack for push and pop: a ring, so no count of pushes
// reaches outside it.
constexpr unsigned stack_words = 4096;
unsigned short stack[stack_words];
unsigned stack_top = 0;

bool held = false;

}  // namespace

namespace pc {
// The hold of cli too, as iret restores the interrupt flag: the Call depth
// a handler's own cli added goes with the ProgramCode around it.
KeptRegisters::KeptRegisters() : held_(held) { std::memcpy(saved_, &kewo_pseudo, sizeof kewo_pseudo); }
KeptRegisters::~KeptRegisters() {
    std::memcpy(&kewo_pseudo, saved_, sizeof kewo_pseudo);
    held = held_;
}
int cli_depth() { return held ? 1 : 0; }
static_assert(sizeof(kewo_pseudo) <= sizeof(KeptRegisters::saved_), "room for the pseudo-registers");
}  // namespace pc

extern "C" {

unsigned long kewo_asm_rd(unsigned seg, unsigned off, int w) { return rd(seg & 0xFFFFu, off & 0xFFFFu, w); }
void kewo_asm_wr(unsigned seg, unsigned off, int w, unsigned long v) { wr(seg & 0xFFFFu, off & 0xFFFFu, w, v); }

void kewo_asm_stos(int w, int rep) {
    auto& x = kewo_pseudo.x;
    if (!rep) {
        wr(x.es, x.di, w, x.ax);
        advance(x.di, w);
        return;
    }
    int b = w / 8;
    while (x.cx) {
        uint32_t room = (_FLAGS & KEWO_DF) ? 0 : run_at(x.es, x.di) / uint32_t(b);
        if (room == 0) {   // going down, a wrap, a word across a block's end or no memory
            wr(x.es, x.di, w, x.ax);
            advance(x.di, w);
            --x.cx;
            continue;
        }
        uint32_t n = std::min<uint32_t>(room, x.cx);
        uint8_t* p = at(x.es, x.di);
        if (b == 1 || kewo_pseudo.h.al == kewo_pseudo.h.ah) {
            std::memset(p, kewo_pseudo.h.al, n * uint32_t(b));
        } else {
            // Two colours: the pattern doubled in place, at memcpy's speed.
            uint16_t v = x.ax;
            std::memcpy(p, &v, 2);
            for (uint32_t done = 2, total = n * 2; done < total; done *= 2)
                std::memcpy(p + done, p, std::min(done, total - done));
        }
        x.di = uint16_t(x.di + n * uint32_t(b));
        x.cx = uint16_t(x.cx - n);
    }
}

void kewo_asm_movs(int w, int rep, unsigned src) {
    auto& x = kewo_pseudo.x;
    src &= 0xFFFFu;
    int b = w / 8;
    uint32_t count = rep ? x.cx : 1;
    while (count) {
        uint32_t n = 0;
        if (!(_FLAGS & KEWO_DF))
            n = std::min({count, run_at(src, x.si) / uint32_t(b), run_at(x.es, x.di) / uint32_t(b)});
        uint8_t *s = n ? at(src, x.si) : nullptr, *d = n ? at(x.es, x.di) : nullptr;
        // Forward over a source the copy itself rewrites: element by element, as the CPU does.
        if (n && d > s && d < s + n * uint32_t(b)) n = 0;
        if (n == 0) {
            wr(x.es, x.di, w, rd(src, x.si, w));
            advance(x.si, w);
            advance(x.di, w);
            n = 1;
        } else {
            std::memmove(d, s, n * uint32_t(b));
            x.si = uint16_t(x.si + n * uint32_t(b));
            x.di = uint16_t(x.di + n * uint32_t(b));
        }
        count -= n;
        if (rep) x.cx = uint16_t(x.cx - n);
    }
}

void kewo_asm_lods(int w, int rep, unsigned src) {
    auto& x = kewo_pseudo.x;
    uint32_t count = rep ? x.cx : 1;
    for (; count; --count) {
        unsigned long v = rd(src & 0xFFFFu, x.si, w);
        if (w == 8) kewo_pseudo.h.al = uint8_t(v);
        else x.ax = uint16_t(v);
        advance(x.si, w);
        if (rep) --x.cx;
    }
}

void kewo_asm_scas(int w, int rep) {
    auto& x = kewo_pseudo.x;
    if (rep && !x.cx) return;
    do {
        kewo_asm_alu(KEWO_SUB, w == 8 ? kewo_pseudo.h.al : x.ax, rd(x.es, x.di, w), w);
        advance(x.di, w);
        if (rep) --x.cx;
    } while (rep && x.cx && goes_on(rep));
}

void kewo_asm_cmps(int w, int rep, unsigned src) {
    auto& x = kewo_pseudo.x;
    if (rep && !x.cx) return;
    do {
        kewo_asm_alu(KEWO_SUB, rd(src & 0xFFFFu, x.si, w), rd(x.es, x.di, w), w);
        advance(x.si, w);
        advance(x.di, w);
        if (rep) --x.cx;
    } while (rep && x.cx && goes_on(rep));
}

void kewo_asm_outs(int w, int rep, unsigned src) {
    auto& x = kewo_pseudo.x;
    for (uint32_t count = rep ? x.cx : 1; count; --count) {
        kewo_asm_out(x.dx, w, unsigned(rd(src & 0xFFFFu, x.si, w)));
        advance(x.si, w);
        if (rep) --x.cx;
    }
}

void kewo_asm_ins(int w, int rep) {
    auto& x = kewo_pseudo.x;
    for (uint32_t count = rep ? x.cx : 1; count; --count) {
        wr(x.es, x.di, w, kewo_asm_in(x.dx, w));
        advance(x.di, w);
        if (rep) --x.cx;
    }
}

unsigned kewo_asm_in(unsigned port, int w) { return w == 8 ? inportb(port & 0xFFFFu) : inport(port & 0xFFFFu); }

void kewo_asm_out(unsigned port, int w, unsigned v) {
    if (w == 8) outportb(port & 0xFFFFu, (unsigned char)v);
    else outport(port & 0xFFFFu, v & 0xFFFFu);
}

void kewo_asm_int(int n) { geninterrupt(n & 0xFF); }

// Held interrupts: the program's thread counts as inside a PC call, so what
// arrives waits as it does for any call, and runs when sti lets it out.
void kewo_asm_cli(void) {
    if (held) return;
    held = true;
    ++pc::Call::depth;
}

void kewo_asm_sti(void) {
    if (!held) return;
    held = false;
    if (pc::Call::depth > 0 && --pc::Call::depth == 0 && pc::Call::pending) pc::Call::run_pending();
}

int kewo_asm_held(void) { return held; }

void kewo_asm_push(unsigned v) {
    stack[stack_top++ % stack_words] = uint16_t(v);
    kewo_pseudo.x.sp = uint16_t(kewo_pseudo.x.sp - 2);
}

unsigned kewo_asm_pop(void) {
    kewo_pseudo.x.sp = uint16_t(kewo_pseudo.x.sp + 2);
    return stack[--stack_top % stack_words];
}

// Vector 0 as the PC left it holds the handler every unused CPU vector
// shares (1 single step, 3 breakpoint): the old compilers' start-up code
// answered the error then. Anything else is a handler someone installed.
void kewo_asm_divide_error(void) {
    unsigned long v0 = rd(0, 0, 32), v1 = rd(0, 4, 32), v3 = rd(0, 12, 32);
    if (v0 != 0 && v0 != v1 && v0 != v3) {
        geninterrupt(0);
        return;
    }
    std::fflush(stdout);
    std::fputs("Divide error\n", stderr);
    std::exit(3);
}

unsigned long kewo_asm_far_value(const void* p) {
    return (unsigned long)pc_fp_seg(p) << 16 | pc_fp_off(p);
}

void* kewo_asm_far_merge(const void* p, int d, int w, unsigned long v) {
    unsigned long u = kewo_asm_far_value(p);
    unsigned long m = w == 8 ? 0xFFul : 0xFFFFul;
    if (d < 0 || d > 3) return const_cast<void*>(p);
    u = ((u & ~(m << (8 * d))) | ((v & m) << (8 * d))) & 0xFFFFFFFFul;
    return pc_mk_fp(uint16_t(u >> 16), uint16_t(u));
}

unsigned kewo_asm_fp_seg(const void* p) { return pc_fp_seg(p); }
unsigned kewo_asm_fp_off(const void* p) { return pc_fp_off(p); }

}  // extern "C"

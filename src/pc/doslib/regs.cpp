// The pseudo-registers of programs built the DOS way, and the dos.h calls
// that work on them or on segment:offset addresses.
#include <algorithm>
#include <cstring>

#include "devices.h"
#include <dos/dos.h>
#include <dos/mem.h>
#include <dos/kewo-dos-prelude.h>

extern "C" {

// The segment registers name nothing until the program loads one.
union kewo_pseudo_regs kewo_pseudo = {{0, 0, 0, 0, 0, 0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0}};

void geninterrupt(int intno) {
    kewo_pseudo_words& p = kewo_pseudo.x;
    REGS r{};
    r.x.ax = p.ax;
    r.x.bx = p.bx;
    r.x.cx = p.cx;
    r.x.dx = p.dx;
    r.x.si = p.si;
    r.x.di = p.di;
    r.x.flags = p.flags;
    r.x.cflag = p.flags & 1;
    SREGS s{p.es, p.cs, p.ss, p.ds};
    // int86x takes a 16-bit number; one outside 0-FFh must not wrap onto a vector.
    int16_t n = intno >= 0 && intno <= 0xFF ? int16_t(intno) : int16_t(-1);
    pc::dev::bp_register = p.bp;
    int86x(n, &r, &r, &s);
    p.bp = pc::dev::bp_register;
    p.ax = r.x.ax;
    p.bx = r.x.bx;
    p.cx = r.x.cx;
    p.dx = r.x.dx;
    p.si = r.x.si;
    p.di = r.x.di;
    p.flags = uint16_t((r.x.flags & ~1u) | (r.x.cflag ? 1u : 0u));
    p.es = s.es;
    p.cs = s.cs;
    p.ss = s.ss;
    p.ds = s.ds;
}

int kewo_intdos(union REGS* in, union REGS* out) { return int86(0x21, in, out); }

int kewo_intdosx(union REGS* in, union REGS* out, struct SREGS* seg) {
    return int86x(0x21, in, out, seg);
}

void kewo_segread(struct SREGS* seg) {
    if (!seg) return;
    seg->es = kewo_pseudo.x.es;
    seg->cs = kewo_pseudo.x.cs;
    seg->ss = kewo_pseudo.x.ss;
    seg->ds = kewo_pseudo.x.ds;
}

}  // extern "C"

namespace {
// The bytes at seg:off when `n` of them lie inside one block, else null;
// for writing, none of them in a ROM.
uint8_t* place(unsigned seg, unsigned off, uint32_t n, bool write = false) {
    if (seg > 0xFFFF || off > 0xFFFF) return nullptr;
    uint16_t s = uint16_t(seg), o = uint16_t(off);
    if ((write ? pc::dev::far_room(s, o) : pc::dev::far_span(s, o)) < n) return nullptr;
    return static_cast<uint8_t*>(pc_mk_fp(uint16_t(seg), uint16_t(off)));
}
}  // namespace

extern "C" {

int kewo_peek(unsigned seg, unsigned off) {
    const uint8_t* p = place(seg, off, 2);
    return p ? int(int16_t(p[0] | p[1] << 8)) : 0;
}

char kewo_peekb(unsigned seg, unsigned off) {
    const uint8_t* p = place(seg, off, 1);
    return p ? char(p[0]) : 0;
}

void kewo_poke(unsigned seg, unsigned off, int value) {
    if (uint8_t* p = place(seg, off, 2, true)) {
        p[0] = uint8_t(value);
        p[1] = uint8_t(value >> 8);
    }
}

void kewo_pokeb(unsigned seg, unsigned off, char value) {
    if (uint8_t* p = place(seg, off, 1, true)) p[0] = uint8_t(value);
}

void movedata(unsigned srcseg, unsigned srcoff, unsigned destseg, unsigned destoff, size_t n) {
    if (srcseg > 0xFFFF || srcoff > 0xFFFF || destseg > 0xFFFF || destoff > 0xFFFF) return;
    size_t span = std::min<size_t>(pc::dev::far_span(uint16_t(srcseg), uint16_t(srcoff)),
                                   pc::dev::far_room(uint16_t(destseg), uint16_t(destoff)));
    n = std::min(n, span);
    if (n == 0) return;
    std::memmove(pc_mk_fp(uint16_t(destseg), uint16_t(destoff)),
                 pc_mk_fp(uint16_t(srcseg), uint16_t(srcoff)), n);
}

}  // extern "C"

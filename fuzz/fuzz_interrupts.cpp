// Requests to the mouse driver (33h), the expanded-memory manager (67h) and
// DOS (21h) with any registers and segments, mixed with host-side mouse
// input and reads through far pointers.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "devices.h"
#include "kewo/ems.h"
#include "pc/dos.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "reader.h"

namespace {

using kewofuzz::Reader;

// The program's own memory lent to handlers. A segment lent for a pointer
// spans 64K from it, so the buffer holds that much behind every pointer
// handed down and a handler may use all of it.
constexpr std::size_t lend_most = 4096;
alignas(16) uint8_t own[lend_most + 0x10000];

uint8_t* own_pointer(Reader& in) { return own + in.u16() % lend_most; }

int16_t interrupt_number(Reader& in) {
    switch (in.u8() % 6) {
    case 0: case 1: return 0x33;
    case 2: return 0x67;
    case 3: return 0x21;
    case 4: return in.u8();
    default: return in.i16();
    }
}

// A segment the PC knows, one it may not, or one lent for our buffer.
uint16_t segment(Reader& in, uint16_t& off_for_own) {
    static const uint16_t known[] = {0x0000, 0xF000, 0xC800, 0xD000, 0xA000, 0xFFFF, 0x1000};
    switch (in.u8() % 4) {
    case 0: return known[in.u8() % (sizeof known / sizeof known[0])];
    case 1: return in.u16();
    case 2: {
        union REGS r{};
        r.h.ah = 0x41;   // page frame segment, whatever it is now
        int86(0x67, &r, &r);
        return r.x.bx;
    }
    default: {
        uint8_t* p = own_pointer(in);
        off_for_own = FP_OFF(p);
        return FP_SEG(p);
    }
    }
}

void fill_regs(Reader& in, union REGS& r) {
    r.x.ax = in.u16();
    // The function number first matters most; let AH pick among 67h's.
    if (in.flag()) r.h.ah = uint8_t(0x40 + in.u8() % 8);
    r.x.bx = in.u16();
    r.x.cx = in.u16();
    r.x.dx = in.u16();
    r.x.si = in.u16();
    r.x.di = in.u16();
    r.x.cflag = in.u16();
    r.x.flags = in.u16();
}

// On 23h, as a program that lets a break go on: what DOS has there ends
// the program at a break its functions find (after a 1Bh, or a Ctrl+C stored
// in the keystroke buffer), which a run cannot go on from either.
void go_on() {}

void issue(Reader& in, bool with_segments) {
    int16_t n = interrupt_number(in);
    union REGS r{}, out{};
    fill_regs(in, r);
    // Ending the program (21h AH 00h, 31h, 4Ch) is its documented answer, and
    // the one a run cannot go on from: ask for the version instead.
    if (n == 0x21 && (r.h.ah == 0x00 || r.h.ah == 0x31 || r.h.ah == 0x4C)) r.h.ah = 0x30;
    setvect(0x23, go_on);
    if (!with_segments) {
        switch (in.u8() % 3) {
        case 0: int86(n, &r, &out); break;
        case 1: int86(n, &r, &r); break;
        default: int86(n, &r, nullptr); break;
        }
        return;
    }
    struct SREGS s{};
    uint16_t off = r.x.dx;
    s.es = segment(in, off);
    r.x.dx = off;
    uint16_t ds_off = r.x.dx;
    s.ds = segment(in, ds_off);
    if (in.flag()) r.x.dx = ds_off;   // for 21h AH 25h: DS:DX is the new vector
    s.cs = in.u16();
    s.ss = in.u16();
    int86x(n, &r, in.flag() ? &r : &out, in.flag() ? nullptr : &s);
}

// Reads through a far pointer of any segment that names memory: the first
// byte and the last one the segment spans from there.
void read_far(Reader& in) {
    uint16_t off = in.u16();
    uint16_t seg = segment(in, off);
    volatile const uint8_t* p = static_cast<const uint8_t*>(MK_FP(seg, off));
    if (!p) return;
    uint8_t sum = p[0];
    uint32_t span = pc::dev::far_span(seg, off);
    if (span == 0) {
        std::fprintf(stderr, "fuzz_interrupts: MK_FP(%04X, %04X) is not null but spans nothing\n", seg, off);
        std::abort();
    }
    if (off + span - 1 <= 0xFFFF) {
        volatile const uint8_t* q = static_cast<const uint8_t*>(MK_FP(seg, uint16_t(off + span - 1)));
        if (q) sum = uint8_t(sum + *q);
    }
    (void)sum;
}

void vectors(Reader& in) {
    int16_t n = in.flag() ? int16_t(in.u8()) : in.i16();
    switch (in.u8() % 3) {
    case 0: {
        volatile const uint8_t* p = static_cast<const uint8_t*>(getvect(n));
        if (p) (void)*p;
        break;
    }
    case 1: setvect(n, in.flag() ? pc_vector_ptr{nullptr} : getvect(in.u8())); break;
    default: setvect(n, own_pointer(in)); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kewofuzz::use_quiet_host();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pc::reset();
    Reader in(data, size);
    std::memset(own, 0, sizeof own);
    for (std::size_t i = 0; i < 64 && i < size; ++i) own[i] = data[i];
    while (!in.empty()) {
        switch (in.u8() % 11) {
        case 0: case 1: issue(in, false); break;
        case 2: case 3: issue(in, true); break;
        case 4: { int x = in.i32(); pc::mouse::move(x, in.i32()); break; }
        case 5: { int which = in.flag() ? in.u8() % 3 : in.i32(); pc::mouse::button(which, in.flag()); break; }
        case 6: read_far(in); break;
        case 7: vectors(in); break;
        case 8: {
            pc::mouse::Cursor c = pc::mouse::cursor();
            (void)c;
            (void)pc::mouse::buttons();
            (void)pc::mouse::unread();
            break;
        }
        case 9: {
            // The toolkit's side of 67h, over whatever the vectors hold now.
            int16_t a = in.i16(), b = in.i16(), c = in.i16();
            switch (in.u8() % 7) {
            case 0: (void)EMSbaseaddress(); break;
            case 1: (void)EMSversion(); break;
            case 2: (void)EMSstatus(); break;
            case 3: (void)EMSpages(); break;
            case 4: (void)EMSalloc(a); break;
            case 5: (void)EMSfree(a); break;
            default: (void)EMSmap(a, b, c); break;
            }
            break;
        }
        default:
            // The driver fits its limits to each mode change.
            if (in.flag()) {
                int16_t d = in.flag() ? int16_t(EGA) : int16_t(DETECT), m = 0;
                initgraph(&d, &m, "");
            } else {
                closegraph();
            }
            break;
        }
    }
    return 0;
}

// DOS services: segment-addressed memory, the interrupt vector table in low
// memory, software interrupts, and DOS's own interrupt 21h.
#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <vector>

#include "devices.h"
#include "pc/dos.h"
#include "pc/machine.h"

static_assert(sizeof(WORDREGS) == 16 && sizeof(BYTEREGS) == 8, "register records");

namespace pc {
namespace {

constexpr uint16_t low_seg = 0x0000;       // vector table and DOS data
constexpr uint16_t rom_seg = 0xF000;       // where the PC's own handlers live
constexpr uint16_t window_first = 0x1000;  // segments lent to program pointers
constexpr std::size_t window_count = 256;  // the most recent ones are kept
constexpr uint32_t seg_bytes = 0x10000;

struct Region {
    uint8_t* base = nullptr;
    uint32_t size = 0;
};

struct Code {
    Handler fn = nullptr;
    void* ctx = nullptr;
};

struct Dos {
    std::vector<uint8_t> low = std::vector<uint8_t>(seg_bytes);
    std::vector<uint8_t> rom = std::vector<uint8_t>(seg_bytes);
    std::map<uint16_t, Region> regions;
    std::map<uint32_t, Code> code;            // key: seg << 16 | off
    uint16_t next_rom_off = 0x0100;
    std::size_t next_window = 0;              // round robin over window segments
};

Dos& dos() {
    static Dos d;
    return d;
}

uint32_t key(FarAddr a) { return uint32_t(a.seg) << 16 | a.off; }

// The segment whose block holds p, or a window segment lent for it.
uint16_t segment_of(const void* p) {
    Dos& d = dos();
    auto* b = static_cast<const uint8_t*>(p);
    for (auto& [seg, r] : d.regions)
        if (b >= r.base && b < r.base + r.size) return seg;
    uint16_t seg = uint16_t(window_first + d.next_window);
    d.next_window = (d.next_window + 1) % window_count;
    d.regions[seg] = Region{const_cast<uint8_t*>(b), seg_bytes};
    return seg;
}

void write_word(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
uint16_t read_word(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

void call(int16_t intno, REGS& r, SREGS& s) {
    FarAddr a = vector(uint8_t(intno));
    if (a.null()) return;
    auto it = dos().code.find(key(a));
    if (it == dos().code.end()) return;   // nothing answers at that address
    r.x.cflag = 0;
    it->second.fn(r, s, it->second.ctx);
}

// Interrupt 21h: the vector services on the same table programs see.
void dos_services(REGS& r, SREGS& s, void*) {
    switch (r.h.ah) {
    case 0x35: {   // get vector AL into ES:BX
        FarAddr a = vector(r.h.al);
        s.es = a.seg;
        r.x.bx = a.off;
        break;
    }
    case 0x25:     // set vector AL from DS:DX
        set_vector(r.h.al, FarAddr{s.ds, r.x.dx});
        break;
    default:
        break;
    }
}

}  // namespace

uint16_t map_segment(uint16_t seg, void* base, uint32_t size) {
    boot();
    Dos& d = dos();
    if (seg == 0) {
        seg = 0xA000;   // first free segment at or above video memory
        while (d.regions.count(seg)) ++seg;
    }
    d.regions[seg] = Region{static_cast<uint8_t*>(base), size};
    return seg;
}

void unmap_segment(uint16_t seg) {
    if (seg != low_seg && seg != rom_seg) dos().regions.erase(seg);
}

FarAddr install_code(Handler fn, void* ctx, FarAddr at) {
    boot();
    Dos& d = dos();
    if (at.null()) {
        at = FarAddr{rom_seg, d.next_rom_off};
        d.next_rom_off = uint16_t(d.next_rom_off + 16);
        if (d.next_rom_off < 0x0100) d.next_rom_off = 0x0100;
        d.rom[at.off] = 0xCF;   // an IRET where the handler's code would be
    }
    d.code[key(at)] = Code{fn, ctx};
    return at;
}

void remove_code(FarAddr at) { dos().code.erase(key(at)); }

FarAddr vector(uint8_t n) {
    boot();
    const uint8_t* p = dos().low.data() + 4 * n;
    return FarAddr{read_word(p + 2), read_word(p)};
}

void set_vector(uint8_t n, FarAddr a) {
    boot();
    uint8_t* p = dos().low.data() + 4 * n;
    write_word(p, a.off);
    write_word(p + 2, a.seg);
}

VectorHook::VectorHook(uint8_t n, Handler fn, void* ctx)
    : n_(n), prev_(vector(n)), mine_(install_code(fn, ctx)) {
    set_vector(n_, mine_);
}

VectorHook::~VectorHook() {
    if (vector(n_) == mine_) set_vector(n_, prev_);
    remove_code(mine_);
}

namespace dev {
void dos_reset() {
    Dos& d = dos();
    std::fill(d.low.begin(), d.low.end(), 0);
    std::fill(d.rom.begin(), d.rom.end(), 0);
    d.regions.clear();
    d.regions[low_seg] = Region{d.low.data(), seg_bytes};
    d.regions[rom_seg] = Region{d.rom.data(), seg_bytes};
    d.code.clear();
    d.next_rom_off = 0x0100;
    d.next_window = 0;
    set_vector(0x21, install_code(dos_services, nullptr));
}
}  // namespace dev

}  // namespace pc

using namespace pc;

extern "C" {

int16_t int86(int16_t intno, union REGS* in, union REGS* out) {
    boot();
    REGS r = *in;
    SREGS s{};
    s.ds = s.es = 0x1000;
    call(intno, r, s);
    *out = r;
    return int16_t(r.x.ax);
}

int16_t int86x(int16_t intno, union REGS* in, union REGS* out, struct SREGS* seg) {
    boot();
    REGS r = *in;
    SREGS s = *seg;
    call(intno, r, s);
    *out = r;
    *seg = s;
    return int16_t(r.x.ax);
}

void* getvect(int16_t intno) {
    FarAddr a = vector(uint8_t(intno));
    return a.null() ? nullptr : pc_mk_fp(a.seg, a.off);
}

void setvect(int16_t intno, void* handler) {
    set_vector(uint8_t(intno), handler ? FarAddr{pc_fp_seg(handler), pc_fp_off(handler)} : FarAddr{});
}

void* pc_mk_fp(uint16_t seg, uint16_t off) {
    boot();
    auto& regions = dos().regions;
    auto it = regions.find(seg);
    if (it == regions.end()) return nullptr;
    return it->second.base + off;
}

uint16_t pc_fp_seg(const void* p) {
    boot();
    return p ? segment_of(p) : 0;
}

uint16_t pc_fp_off(const void* p) {
    boot();
    if (!p) return 0;
    uint16_t seg = segment_of(p);
    return uint16_t(static_cast<const uint8_t*>(p) - dos().regions[seg].base);
}

}  // extern "C"

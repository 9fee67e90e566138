// DOS services: segment-addressed memory, the interrupt vector table in low
// memory, software interrupts, and DOS's own interrupt 21h.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "asm_rt.h"
#include "devices.h"
#include "font.h"
#include "memory.h"
#include "pc/dos.h"
#include "platform.h"
#include "pc/machine.h"

static_assert(sizeof(WORDREGS) == 16 && sizeof(BYTEREGS) == 8, "register records");

namespace pc {
namespace {

constexpr uint16_t low_seg = 0x0000;       // vector table and DOS data
constexpr uint16_t bda_seg = 0x0040;
constexpr uint16_t rom_seg = 0xF000;       // where the PC's own handlers live
constexpr uint32_t rom_linear = 0xF0000;
// Segments lent to program pointers, and blocks mapped by the PC's drivers,
// hide the memory those segment numbers would reach. Lent ones come from
// high in conventional memory, where a program names no segment of its own.
constexpr uint16_t window_first = 0x8000;
constexpr std::size_t window_count = 256;  // the most recent ones are kept
constexpr uint16_t mapped_first = 0xE000;  // blocks mapped with no segment asked for
constexpr uint32_t seg_bytes = 0x10000;
// What int86 loads into DS and ES: FFFF:0000 holds the ROM's last 16 bytes,
// so a handler reading far through them finds nobody's buffer.
constexpr uint16_t no_seg = 0xFFFF;

struct Region {
    uint8_t* base = nullptr;
    uint32_t size = 0;
    bool window = false;   // lent to a program pointer, may be taken back
};

struct Code {
    Handler fn = nullptr;
    void* ctx = nullptr;
};

struct Dos {
    std::map<uint16_t, Region> regions;      // blocks over linear memory
    std::map<uint32_t, Code> code;            // key: seg << 16 | off
    uint16_t next_rom_off = 0x0100;
    std::size_t next_window = 0;              // round robin over window segments
    // The segments of the latest MK_FPs, newest last: a pointer made from
    // one gives that segment back from FP_SEG, as it did on the PC.
    std::array<uint16_t, 16> made{};
    std::size_t made_next = 0;
};

Dos& dos() {
    static Dos d;
    return d;
}

uint32_t key(FarAddr a) { return uint32_t(a.seg) << 16 | a.off; }

// Only the first 64K of a block is reachable through 16-bit offsets.
bool holds(const Region& r, const uint8_t* b) {
    auto a = reinterpret_cast<uintptr_t>(b), base = reinterpret_cast<uintptr_t>(r.base);
    return a >= base && a - base < std::min(r.size, seg_bytes);
}

// The address of memory the PC knows: a mapped block, or the PC's own
// memory (through a view or a flat window).
bool known_address(const void* p, FarAddr& a) {
    auto* b = static_cast<const uint8_t*>(p);
    for (auto& [seg, r] : dos().regions)
        if (!r.window && holds(r, b)) {
            a = FarAddr{seg, uint16_t(b - r.base)};
            return true;
        }
    // In the PC's memory: the form of the latest MK_FP that reaches it.
    if (!memory::address_of(p, a.seg, a.off)) return false;
    if (memory::window_at(a.seg) && (a.seg == 0x0040 || a.seg == 0xA000 || a.seg == 0xB000 ||
                                     a.seg == 0xB800 || a.seg == rom_seg) &&
        reinterpret_cast<uintptr_t>(p) >> 16 == a.seg)
        return true;   // a flat window's own pointer
    const Dos& d = dos();
    for (std::size_t i = 1; i <= d.made.size(); ++i) {
        uint16_t seg = d.made[(d.made_next + d.made.size() - i) % d.made.size()];
        if (seg == 0 || d.regions.count(seg)) continue;
        uint32_t from = uint32_t(seg) * 16;
        auto* base = memory::at(from);
        uint32_t span = std::min<uint32_t>(seg_bytes, memory::run(from));
        if (b >= base && uint32_t(b - base) < span) {
            a = FarAddr{seg, uint16_t(b - base)};
            break;
        }
    }
    return true;
}

// The address of p: memory the PC knows, else a window segment lent for it.
FarAddr address_of(const void* p) {
    Dos& d = dos();
    auto* b = static_cast<const uint8_t*>(p);
    FarAddr a;
    if (known_address(p, a)) return a;
    for (auto& [seg, r] : d.regions)
        if (r.window && holds(r, b)) return FarAddr{seg, uint16_t(b - r.base)};
    // Never take a window segment someone mapped for themselves.
    for (std::size_t tries = 0; tries < window_count; ++tries) {
        uint16_t seg = uint16_t(window_first + d.next_window);
        d.next_window = (d.next_window + 1) % window_count;
        auto it = d.regions.find(seg);
        if (it != d.regions.end() && !it->second.window) continue;
        d.regions[seg] = Region{const_cast<uint8_t*>(b), seg_bytes, true};
        return FarAddr{seg, 0};
    }
    return FarAddr{};
}

uint32_t linear(uint16_t seg, uint16_t off) { return uint32_t(seg) * 16 + off; }

void write_word(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
uint16_t read_word(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Program functions on vectors: each gets an address in the PC's code
// segment whose code calls it; the same function keeps its address.
using ProgramFn = void (*)(void);
struct ProgramFns {
    std::vector<std::pair<ProgramFn, FarAddr>> fns;
};
ProgramFns& program_fns() {
    static ProgramFns p;
    return p;
}

void program_thunk(REGS&, SREGS&, void* ctx) {
    ProgramFn fn = program_fns().fns[reinterpret_cast<uintptr_t>(ctx)].first;
    ProgramCode outside;
    KeptRegisters kept;
    fn();
}

FarAddr address_of_fn(ProgramFn fn) {
    auto& fns = program_fns().fns;
    for (auto& [f, a] : fns)
        if (f == fn) return a;
    FarAddr a = install_code(program_thunk, reinterpret_cast<void*>(uintptr_t(fns.size())));
    fns.emplace_back(fn, a);
    return a;
}

ProgramFn fn_at(FarAddr a) {
    for (auto& [f, at] : program_fns().fns)
        if (at == a) return f;
    return nullptr;
}

// The PC's own code as something a program can call: one small function per
// address, so `old = getvect(9); ... old();` chains to the BIOS.
constexpr int trampoline_count = 64;
struct Trampolines {
    FarAddr at[trampoline_count];
    int used = 0;
};
Trampolines& tramps() {
    static Trampolines t;
    return t;
}

void call_code(FarAddr a);

template <int N>
void trampoline() {
    call_code(tramps().at[N]);
}

template <int... N>
constexpr std::array<ProgramFn, sizeof...(N)> trampoline_table(std::integer_sequence<int, N...>) {
    return {&trampoline<N>...};
}
constexpr auto trampoline_fns = trampoline_table(std::make_integer_sequence<int, trampoline_count>{});

int trampoline_index(const void* p) {
    for (int i = 0; i < tramps().used; ++i)
        if (reinterpret_cast<const void*>(trampoline_fns[std::size_t(i)]) == p) return i;
    return -1;
}

ProgramFn trampoline_for(FarAddr a) {
    Trampolines& t = tramps();
    for (int i = 0; i < t.used; ++i)
        if (t.at[i] == a) return trampoline_fns[std::size_t(i)];
    if (t.used == trampoline_count) return nullptr;
    t.at[t.used] = a;
    return trampoline_fns[std::size_t(t.used++)];
}

bool executable(const void* p) { return platform::executable(p); }

void vector_used(int n) {
    if (n == 0x08 || n == 0x09 || n == 0x1C) irq::start_clock();
}

void call(int16_t intno, REGS& r, SREGS& s) {
    if (intno < 0 || intno > 0xFF) return;
    FarAddr a = vector(uint8_t(intno));
    if (a.null()) return;
    auto it = dos().code.find(key(a));
    if (it == dos().code.end()) return;   // nothing answers at that address
    r.x.cflag = 0;
    it->second.fn(r, s, it->second.ctx);
}

void call_code(FarAddr a) {
    Call in;
    auto it = dos().code.find(key(a));
    if (it == dos().code.end()) return;
    REGS r{};
    SREGS s{no_seg, no_seg, no_seg, no_seg};
    it->second.fn(r, s, it->second.ctx);
}

// DOS's character output goes to standard output, unbuffered, where the PC
// shows it like printf's.
void dos_out(uint8_t c) {
    std::fputc(c, stdout);
    std::fflush(stdout);
}

void set_zf(REGS& r, bool on) { r.x.flags = uint16_t(on ? r.x.flags | 0x40 : r.x.flags & ~0x40); }

// The console's keyboard is the BIOS's (interrupt 16h), as DOS read it; an
// extended key gives 0, then its scan code at the next read.
int dos_pending_scan = -1;

bool dos_key_waiting() {
    if (dos_pending_scan >= 0) return true;
    REGS k{};
    SREGS ks{};
    k.h.ah = 0x01;
    call(0x16, k, ks);
    return !(k.x.flags & 0x40);
}

uint8_t dos_read_raw() {
    if (dos_pending_scan >= 0) return uint8_t(std::exchange(dos_pending_scan, -1));
    REGS k{};
    SREGS ks{};
    k.h.ah = 0x00;
    call(0x16, k, ks);
    if (k.h.al == 0 || k.h.al == 0xE0) {
        if (k.h.ah) dos_pending_scan = k.h.ah;
        return 0;
    }
    return k.h.al;
}

// DOS's break flag, set by its own handler on 1Bh (the BIOS calls it at
// Ctrl+Break) and seen by the functions that check for a break.
bool break_flag = false;

void break_key(REGS&, SREGS&, void*) { break_flag = true; }

// What 23h does unless the program put its own there: ends the program.
void break_exit(REGS&, SREGS&, void*) { std::exit(3); }

// The keys that are a break when they wait at the buffer's head: Ctrl+C,
// Ctrl+2 and Alt+keypad 3.
bool break_word(uint16_t w) { return w == 0x2E03 || w == 0x0300 || w == 0x0003; }

// A break found: ^C shown, then 23h, which returns (the function goes on)
// or ends the program.
void on_break_found() {
    dos_out('^');
    dos_out('C');
    dos_out('\r');
    dos_out('\n');
    REGS r{};
    SREGS s{};
    call(0x23, r, s);
}

// A key read by a function that checks: Ctrl+C read is a break too.
uint8_t dos_read_key(bool checks = true) {
    for (;;) {
        uint8_t c = dos_read_raw();
        if (!checks || c != 0x03) return c;
        on_break_found();
    }
}

// The console's functions of interrupt 21h.
bool console_function(REGS& r, SREGS& s) {
    switch (r.h.ah) {
    case 0x01: {   // read a character, with echo
        uint8_t c = dos_read_key();
        if (c) dos_out(c);
        r.h.al = c;
        return true;
    }
    case 0x02: dos_out(r.h.dl); return true;
    case 0x06:   // direct console: DL FFh reads if a key waits (ZF clear), else writes DL
        if (r.h.dl == 0xFF) {
            bool waiting = dos_key_waiting();
            set_zf(r, !waiting);
            r.h.al = waiting ? dos_read_key(false) : 0;
        } else {
            dos_out(r.h.dl);
        }
        return true;
    case 0x07: r.h.al = dos_read_key(false); return true;   // without echo or a check
    case 0x08: r.h.al = dos_read_key(); return true;        // without echo
    case 0x09: {   // the string at DS:DX up to '$'
        const auto* p = static_cast<const uint8_t*>(pc_mk_fp(s.ds, r.x.dx));
        uint32_t n = dev::far_span(s.ds, r.x.dx);
        for (uint32_t i = 0; p && i < n && p[i] != '$'; ++i) std::fputc(p[i], stdout);
        std::fflush(stdout);
        r.h.al = '$';
        return true;
    }
    case 0x0A: {   // a line into DS:DX: [0] the room, [1] the count typed, then the text and CR
        auto* p = static_cast<uint8_t*>(pc_mk_fp(s.ds, r.x.dx));
        uint32_t n = dev::far_room(s.ds, r.x.dx);
        if (!p || n < 3 || p[0] == 0) return true;
        uint32_t room = std::min<uint32_t>(p[0], n - 2) - 1;   // the CR takes one
        uint32_t len = 0;
        for (;;) {
            uint8_t c = dos_read_key();
            if (c == 0) {
                dos_read_key();   // an extended key: nothing to type
                continue;
            }
            if (c == '\r') break;
            if (c == 8) {
                if (len > 0) {
                    --len;
                    dos_out(8);
                    dos_out(' ');
                    dos_out(8);
                }
                continue;
            }
            if (len < room) {
                p[2 + len++] = c;
                dos_out(c);
            }
        }
        p[2 + len] = '\r';
        p[1] = uint8_t(len);
        dos_out('\r');
        dos_out('\n');
        return true;
    }
    case 0x0B: r.h.al = dos_key_waiting() ? 0xFF : 0x00; return true;
    case 0x0C: {   // flush the keyboard, then the function in AL
        while (dos_key_waiting()) dos_read_key();
        uint8_t fn = r.h.al;
        if (fn != 0x01 && fn != 0x06 && fn != 0x07 && fn != 0x08 && fn != 0x0A) return true;
        r.h.ah = fn;
        console_function(r, s);
        r.h.ah = 0x0C;
        return true;
    }
    default: return false;
    }
}

// The console functions check for a break on the way in, all of them when
// the program asked (setcbrk, function 33h); direct console I/O never does.
bool checks_break(uint8_t fn) {
    if (fn == 0x06 || fn == 0x07 || fn == 0x33) return false;
    return (fn >= 0x01 && fn <= 0x0C) || dev::break_checking;
}

// Interrupt 21h: the console, the date and time, the version, ending the
// program, and the vector services on the same table programs see.
void dos_services(REGS& r, SREGS& s, void*) {
    if (checks_break(r.h.ah)) dev::check_break();
    if (console_function(r, s)) return;
    switch (r.h.ah) {
    case 0x00: std::exit(0);
    case 0x4C: std::exit(r.h.al);
    case 0x19: r.h.al = 2; break;   // the current drive: C:
    case 0x2A: {   // the date: CX year, DH month, DL day, AL day of the week
        std::time_t now = std::time(nullptr);
        std::tm l{};
        localtime_r(&now, &l);
        r.x.cx = uint16_t(l.tm_year + 1900);
        r.h.dh = uint8_t(l.tm_mon + 1);
        r.h.dl = uint8_t(l.tm_mday);
        r.h.al = uint8_t(l.tm_wday);
        break;
    }
    case 0x2C: {   // the time: CH hour, CL minute, DH second, DL hundredths
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        std::tm l{};
        localtime_r(&now.tv_sec, &l);
        r.h.ch = uint8_t(l.tm_hour);
        r.h.cl = uint8_t(l.tm_min);
        r.h.dh = uint8_t(l.tm_sec);
        r.h.dl = uint8_t(now.tv_nsec / 10000000L);
        break;
    }
    case 0x30:   // the version: 5.0
        r.h.al = 5;
        r.h.ah = 0;
        r.x.bx = 0;
        r.x.cx = 0;
        break;
    case 0x35: {   // get vector AL into ES:BX
        FarAddr a = vector(r.h.al);
        s.es = a.seg;
        r.x.bx = a.off;
        break;
    }
    case 0x33:     // the break check: AL 0 reads it into DL, 1 sets it from DL
        if (r.h.al == 0x00) r.h.dl = dev::break_checking ? 1 : 0;
        else if (r.h.al == 0x01) dev::break_checking = r.h.dl & 1;
        break;
    case 0x25:     // set vector AL from DS:DX
        set_vector(r.h.al, FarAddr{s.ds, r.x.dx});
        break;
    default:
        break;
    }
}

// The system ROM's data at its fixed places, and what the BIOS reports of
// the machine: an AT with 640 KB, a floppy drive and a colour screen.
constexpr uint16_t equipment = 0x0021;
constexpr uint16_t base_memory_kb = 640;

void equipment_list(REGS& r, SREGS&, void*) { r.x.ax = equipment; }
void memory_size(REGS& r, SREGS&, void*) { r.x.ax = base_memory_kb; }

void rom_contents() {
    uint8_t* rom = memory::at(rom_linear);
    std::memcpy(rom + 0xFA6E, font8x8, 128 * 8);   // the 8 x 8 font's lower half
    static const uint8_t reset_jump[5] = {0xEA, 0x5B, 0xE0, 0x00, 0xF0};   // JMP F000:E05B
    std::memcpy(rom + 0xFFF0, reset_jump, sizeof reset_jump);
    std::memcpy(rom + 0xFFF5, "06/10/92", 8);
    rom[0xFFFE] = 0xFC;   // the model: an AT
    uint8_t* bda = memory::at(0x400);
    bda[0x10] = uint8_t(equipment);
    bda[0x11] = uint8_t(equipment >> 8);
    bda[0x13] = uint8_t(base_memory_kb);
    bda[0x14] = uint8_t(base_memory_kb >> 8);
}

}  // namespace

uint16_t map_segment(uint16_t seg, void* base, uint32_t size) {
    boot();
    Dos& d = dos();
    // The segment's own memory already: nothing to put over it.
    if (seg != 0 && base == memory::at(linear(seg, 0)) && !d.regions.count(seg)) return seg;
    if (seg == 0) {
        seg = mapped_first;   // first free one in the upper memory area
        while (seg < rom_seg && d.regions.count(seg)) ++seg;
        if (seg == rom_seg) return 0;
    }
    // The PC's own blocks and the null segment are not anyone's to replace.
    if (seg == low_seg || seg == bda_seg || seg == rom_seg || seg == no_seg || !base) return 0;
    d.regions[seg] = Region{static_cast<uint8_t*>(base), size};
    return seg;
}

void unmap_segment(uint16_t seg) { dos().regions.erase(seg); }

FarAddr install_code(Handler fn, void* ctx, FarAddr at) {
    boot();
    Dos& d = dos();
    if (at.null()) {
        // Next free 16-byte slot; slots are reused once the offsets wrap.
        do {
            at = FarAddr{rom_seg, d.next_rom_off};
            d.next_rom_off = uint16_t(d.next_rom_off + 16);
            if (d.next_rom_off < 0x0100) d.next_rom_off = 0x0100;
        } while (d.code.count(key(at)) && d.code.size() < (seg_bytes - 0x100) / 16);
        *memory::at(rom_linear + at.off) = 0xCF;   // an IRET where the handler's code would be
    }
    d.code[key(at)] = Code{fn, ctx};
    return at;
}

void remove_code(FarAddr at) { dos().code.erase(key(at)); }

FarAddr vector(uint8_t n) {
    boot();
    const uint8_t* p = memory::at(4u * n);
    return FarAddr{read_word(p + 2), read_word(p)};
}

void set_vector(uint8_t n, FarAddr a) {
    boot();
    uint8_t* p = memory::at(4u * n);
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
void check_break(bool ctrl_c) {
    for (;;) {
        bool found = std::exchange(break_flag, false);
        if (!found && ctrl_c) {
            REGS k{};
            SREGS ks{};
            k.h.ah = 0x01;
            call(0x16, k, ks);
            if (!(k.x.flags & 0x40) && break_word(k.x.ax)) {
                k.h.ah = 0x00;   // the ^C is taken from the buffer
                call(0x16, k, ks);
                found = true;
            }
        }
        if (!found) return;
        on_break_found();
    }
}

bool segment_mapped(uint16_t seg) { return dos().regions.count(seg) != 0; }

uint32_t far_span(uint16_t seg, uint16_t off) {
    boot();
    auto& regions = dos().regions;
    auto it = regions.find(seg);
    if (it != regions.end()) return off < it->second.size ? it->second.size - off : 0;
    return std::min<uint32_t>(seg_bytes - off, memory::run(linear(seg, off)));
}

uint32_t far_room(uint16_t seg, uint16_t off) {
    uint32_t span = far_span(seg, off);
    if (segment_mapped(seg)) return span;
    struct Rom {
        uint32_t from, to;
    };
    constexpr Rom roms[] = {{0xC0000, 0xC8000}, {rom_linear, memory::size}};
    uint32_t at = linear(seg, off) % memory::size;
    for (const Rom& r : roms) {
        if (at >= r.from && at < r.to) return 0;
        if (at < r.from) span = std::min(span, r.from - at);
    }
    return span;
}

void dos_reset() {
    Dos& d = dos();
    dos_pending_scan = -1;
    memory::reset();
    d.regions.clear();
    d.code.clear();
    d.next_rom_off = 0x0100;
    d.next_window = 0;
    d.made.fill(0);
    rom_contents();
    irq::program_thread();   // the booting thread is the program's
    clock_reset();
    program_fns().fns.clear();
    tramps().used = 0;
    set_vector(0x21, install_code(dos_services, nullptr));
    set_vector(0x11, install_code(equipment_list, nullptr));
    set_vector(0x12, install_code(memory_size, nullptr));
    // The BIOS and DOS vectors a program may save and chain to hold a
    // handler that returns at once, so what getvect gives can be called.
    // The tables behind 1Dh-1Fh are data, and 33h and 67h stay empty unless
    // their drivers are installed: programs test those for presence.
    FarAddr nothing = install_code([](REGS&, SREGS&, void*) {}, nullptr);
    for (int n = 0x00; n <= 0x2F; ++n)
        if ((n < 0x1D || n > 0x1F) && vector(uint8_t(n)).null()) set_vector(uint8_t(n), nothing);
    set_vector(0x1B, install_code(break_key, nullptr));
    set_vector(0x23, install_code(break_exit, nullptr));
    break_flag = false;
    dev::break_checking = false;
    keyboard_install();
    video_bios_install();
    timer_install();
    ports_reset();
    bios::speaker_reset();
    bios::stdio_install();
}
}  // namespace dev

}  // namespace pc

using namespace pc;

extern "C" {

// A null `in` issues nothing and returns 0; a null `out` or `seg` drops
// those outputs. An interrupt number outside 0-FFh has no vector.
int16_t int86(int16_t intno, union REGS* in, union REGS* out) {
    SREGS s{no_seg, no_seg, no_seg, no_seg};
    return int86x(intno, in, out, &s);
}

int16_t int86x(int16_t intno, union REGS* in, union REGS* out, struct SREGS* seg) {
    boot();
    if (!in) return 0;
    Call inside;
    REGS r = *in;
    SREGS s = seg ? *seg : SREGS{no_seg, no_seg, no_seg, no_seg};
    call(intno, r, s);
    if (out) *out = r;
    if (seg) *seg = s;
    return int16_t(r.x.ax);
}

void* pc_getvect(int intno) {
    if (intno < 0 || intno > 0xFF) return nullptr;
    Call in;
    FarAddr a = vector(uint8_t(intno));
    if (a.null()) return nullptr;
    if (ProgramFn fn = fn_at(a)) return reinterpret_cast<void*>(fn);
    if (a.seg == rom_seg && dos().code.count(key(a)))
        if (ProgramFn t = trampoline_for(a)) return reinterpret_cast<void*>(t);
    return pc_mk_fp(a.seg, a.off);
}

void pc_setvect(int intno, void* handler) {
    if (intno < 0 || intno > 0xFF) return;
    Call in;
    uint8_t n = uint8_t(intno);
    if (!handler) {
        set_vector(n, FarAddr{});
        return;
    }
    vector_used(n);
    int t = trampoline_index(handler);
    if (t >= 0) {
        set_vector(n, tramps().at[t]);
        return;
    }
    for (auto& [f, a] : program_fns().fns)
        if (reinterpret_cast<void*>(f) == handler) {
            set_vector(n, a);
            return;
        }
    // Memory the PC knows is an address; anything else that is code is the
    // program's own handler; other memory gets a segment lent for it.
    FarAddr known;
    if (known_address(handler, known)) {
        set_vector(n, known);
        return;
    }
    if (executable(handler)) {
        set_vector(n, address_of_fn(reinterpret_cast<ProgramFn>(handler)));
        return;
    }
    set_vector(n, FarAddr{pc_fp_seg(handler), pc_fp_off(handler)});
}

void pc_setvect_code(int intno, void (*handler)(void)) {
    if (intno < 0 || intno > 0xFF) return;
    Call in;
    uint8_t n = uint8_t(intno);
    if (!handler) {
        set_vector(n, FarAddr{});
        return;
    }
    vector_used(n);
    int t = trampoline_index(reinterpret_cast<void*>(handler));
    set_vector(n, t >= 0 ? tramps().at[t] : address_of_fn(handler));
}

void* pc_mk_fp(uint16_t seg, uint16_t off) {
    boot();
    // Video memory in a program's hands: the screen is in use.
    if (seg == 0xB800 || seg == 0xA000) bios::used_screen();
    auto& regions = dos().regions;
    auto it = regions.find(seg);
    if (it != regions.end()) return off < it->second.size ? it->second.base + off : nullptr;
    // Any other segment is the PC's memory at segment x 16 + offset, through
    // its flat window when it has one, so that the two are the same pointer.
    // The data area, video memory and the ROM have forms of their own that
    // FP_SEG gives back; other segments are remembered for it.
    bool named = seg == bda_seg || seg == 0xA000 || seg == 0xB000 || seg == 0xB800 || seg == rom_seg;
    if (named && memory::window_at(seg)) return reinterpret_cast<uint8_t*>(uintptr_t(seg) << 16) + off;
    Dos& d = dos();
    if (!named && d.made[(d.made_next + d.made.size() - 1) % d.made.size()] != seg) {
        d.made[d.made_next] = seg;
        d.made_next = (d.made_next + 1) % d.made.size();
    }
    return memory::at(linear(seg, off));
}

// A window may be lent here, which allocates: the timer's signal waits.
uint16_t pc_fp_seg(const void* p) {
    boot();
    Call in;
    return p ? address_of(p).seg : 0;
}

uint16_t pc_fp_off(const void* p) {
    boot();
    Call in;
    return p ? address_of(p).off : 0;
}

}  // extern "C"

// The PC's memory. Two memfds hold it, because the flat windows need their
// first byte on a page boundary: 0x00400000 is linear 400h, 0xB8000000 is
// B8000h. Low memory (below A0000h) is stored 0C00h into its file, so 400h
// starts a page; the upper area (A0000h-FFFFFh) is stored as it is. Each has
// one view that linear addresses reach, and the windows map the same pages.
// Other forms of a ROM address (FFA6:000E is F000:FA6E) get copies of the
// ROM's pages when first touched: the ROM never changes.
#include "memory.h"

#include "devices.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pc::memory {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

constexpr uint32_t page = 0x1000;
constexpr uint32_t low_shift = 0xC00;                         // 400h + C00h = a page
constexpr uint32_t low_file = (upper + low_shift + page - 1) & ~(page - 1);
constexpr uint32_t upper_file = size - upper;
constexpr uint32_t seg_bytes = 0x10000;
// Past each view's end, room for one segment's offsets: pointer arithmetic
// that runs off a piece lands in scratch, never in someone's memory.
constexpr uint32_t spill = seg_bytes;

struct Window {
    uint16_t seg;        // the flat window is at seg << 16
    bool low;            // in low memory's file, else the upper area's
    uint32_t linear;     // its first byte
    bool mapped = false;
};

struct Memory {
    int low_fd = -1, upper_fd = -1;
    uint8_t* low = nullptr;     // linear L at low + L
    uint8_t* high = nullptr;    // linear L at high + (L - upper)
    Window windows[5] = {
        {0x0040, true, 0x00400},
        {0xA000, false, 0xA0000},
        {0xB000, false, 0xB0000},
        {0xB800, false, 0xB8000},
        {0xF000, false, 0xF0000},
    };
};

// Pages copied for the other ROM forms, given back at reset.
constexpr int max_copies = 1024;
uintptr_t copies[max_copies];
volatile sig_atomic_t copy_count = 0;
volatile sig_atomic_t copies_on = 0;
// The data area's page of the flat 0x0040 window, closed until the clock runs.
constexpr uintptr_t data_area_page = uintptr_t(0x0040) << 16;
volatile sig_atomic_t data_area_guarded = 0;
struct sigaction previous_segv;
struct sigaction previous_trap;
volatile sig_atomic_t segv_lent = 0, trap_lent = 0;

// The stepped A000 window (see step_a000). Touched only by the program's
// thread: the handlers, and the calls that turn it on and off.
constexpr int max_open = 8;
constexpr greg_t trap_flag = 0x100;
struct OpenPage {
    uint32_t first;          // window offset
    uint8_t* views[2];       // where it was opened (linear form, flat form)
    alignas(16) uint8_t reads[page];   // what reads give
    alignas(16) uint8_t first_run[page];
};
struct Stepping {
    const WindowCard* card = nullptr;
    bool busy = false;       // an instruction runs under the trap flag
    int run = 0;             // 1: over the inverted bytes, 2: over the real ones
    gregset_t before;
    alignas(64) uint8_t fp[16384];
    size_t fp_bytes = 0;
    sigset_t mask;
    bool read = false;
    uint32_t read_at = 0;
    int open = 0;
    OpenPage pages[max_open];
};
Stepping stepping;

// The far routine's two addresses and what it runs.
volatile uintptr_t far_flat = 0, far_linear = 0;
void (*volatile far_fn)() = nullptr;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "kewo: cannot make the PC's memory (%s): %s\n", what, std::strerror(errno));
    std::exit(1);
}

uint8_t* view(int fd, uint32_t file_bytes) {
    void* base = mmap(nullptr, file_bytes + spill, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) fail("view");
    if (mmap(base, file_bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, fd, 0) == MAP_FAILED)
        fail("view");
    return static_cast<uint8_t*>(base);
}

int file(const char* name, uint32_t bytes) {
    int fd = memfd_create(name, MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, bytes) != 0) fail("memfd");
    return fd;
}

Memory& mem();

uint8_t* window_view(int v) {
    if (v == 0) return mem().high;
    return mem().windows[1].mapped ? reinterpret_cast<uint8_t*>(uintptr_t(0xA000) << 16) : nullptr;
}

void close_window(int how) {
    for (int v = 0; v < 2; ++v)
        if (uint8_t* at = window_view(v)) mprotect(at, seg_bytes, how);
}

size_t fp_size(const ucontext_t* u) {
    if (!u->uc_mcontext.fpregs) return 0;
    const auto* fx = reinterpret_cast<const uint8_t*>(u->uc_mcontext.fpregs);
    _fpx_sw_bytes sw;
    std::memcpy(&sw, fx + 464, sizeof sw);
    size_t n = sw.magic1 == FP_XSTATE_MAGIC1 ? sw.xstate_size : 512;
    return n <= sizeof stepping.fp ? n : 512;
}

uint64_t word(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

void fill(OpenPage& p, uint8_t* at, bool inverted) {
    if (!inverted) {
        std::memcpy(at, p.reads, page);
        return;
    }
    for (uint32_t i = 0; i < page; i += 8) {
        const uint64_t w = ~word(p.reads + i);
        std::memcpy(at + i, &w, 8);
    }
}

[[noreturn]] void too_wide() {
    static const char m[] = "kewo: an instruction reaches too many pages of the video window at once\n";
    ssize_t ignored = write(2, m, sizeof m - 1);
    (void)ignored;
    _exit(70);
}

// The window offset of `size` bytes at `a`, -1 if they are not all in it.
long window_offset(uintptr_t a, int size) {
    for (int v = 0; v < 2; ++v) {
        const uint8_t* base = window_view(v);
        if (base && a >= uintptr_t(base) && a - uintptr_t(base) + uintptr_t(size) <= seg_bytes)
            return long(a - uintptr_t(base));
    }
    return -1;
}

// stos and movs (rep or not, forwards) at the window, done here element by
// element: a clear or a copy costs one fault, not a step a byte. False if
// the instruction is another (nothing done); else the registers as the
// elements done leave them.
bool string_instruction(ucontext_t* u) {
    greg_t* g = u->uc_mcontext.gregs;
    const auto* ip = reinterpret_cast<const uint8_t*>(g[REG_RIP]);
    bool rep = false, op16 = false, rexw = false;
    int len = 0;
    for (; len < 4; ++len) {
        if (ip[len] == 0xF3) rep = true;
        else if (ip[len] == 0x66) op16 = true;
        else break;
    }
    if ((ip[len] & 0xF0) == 0x40) rexw = (ip[len++] & 0x08) != 0;
    const uint8_t op = ip[len++];
    if ((op != 0xAA && op != 0xAB && op != 0xA4 && op != 0xA5) || (g[REG_EFL] & 0x400)) return false;
    const int size = (op == 0xAA || op == 0xA4) ? 1 : rexw ? 8 : op16 ? 2 : 4;
    const bool stos = op == 0xAA || op == 0xAB;
    uint64_t count = rep ? uint64_t(g[REG_RCX]) : 1;
    bool done_any = false;
    while (count) {
        const auto di = uintptr_t(g[REG_RDI]), si = uintptr_t(g[REG_RSI]);
        const long to = window_offset(di, size), from = stos ? -1 : window_offset(si, size);
        if (to < 0 && from < 0) break;
        uint8_t bytes[8];
        uint64_t rax = uint64_t(g[REG_RAX]);
        for (int k = 0; k < size; ++k)
            bytes[k] = stos ? uint8_t(rax >> (8 * k))
                            : from >= 0 ? stepping.card->read(uint32_t(from + k)) : reinterpret_cast<const uint8_t*>(si)[k];
        for (int k = 0; k < size; ++k) {
            if (to >= 0) stepping.card->store(uint32_t(to + k), bytes[k], false);
            else reinterpret_cast<uint8_t*>(di)[k] = bytes[k];
        }
        g[REG_RDI] = greg_t(di + uintptr_t(size));
        if (!stos) g[REG_RSI] = greg_t(si + uintptr_t(size));
        --count;
        if (rep) g[REG_RCX] = greg_t(count);
        done_any = true;
    }
    if (done_any && count == 0) g[REG_RIP] += len;
    return done_any;
}

// The gregs slot of x86 register number n (0 RAX ... 15 R15).
int greg_of(int n) {
    static const int slot[16] = {REG_RAX, REG_RCX, REG_RDX, REG_RBX, REG_RSP, REG_RBP, REG_RSI, REG_RDI,
                                 REG_R8,  REG_R9,  REG_R10, REG_R11, REG_R12, REG_R13, REG_R14, REG_R15};
    return slot[n & 15];
}

// The plain loads and stores compiled code makes of `c = *p` and `*p = c`
// (mov, movzx, movsx of a byte, word, dword or qword, a store of an
// immediate) done here from the decoded instruction: one fault an access,
// no step. False for any other instruction (nothing done).
bool plain_access(uintptr_t a, ucontext_t* u) {
    greg_t* g = u->uc_mcontext.gregs;
    const auto* ip = reinterpret_cast<const uint8_t*>(g[REG_RIP]);
    int len = 0;
    bool op16 = false;
    uint8_t rex = 0;
    for (; len < 4 && ip[len] == 0x66; ++len) op16 = true;
    if ((ip[len] & 0xF0) == 0x40) rex = ip[len++];
    const bool w = rex & 0x08;
    enum { store_reg, store_imm, load, load_zx, load_sx } kind;
    int size = 0;
    uint8_t op = ip[len++];
    switch (op) {
    case 0x88: kind = store_reg; size = 1; break;
    case 0x89: kind = store_reg; size = w ? 8 : op16 ? 2 : 4; break;
    case 0xC6: kind = store_imm; size = 1; break;
    case 0xC7: kind = store_imm; size = w ? 8 : op16 ? 2 : 4; break;
    case 0x8A: kind = load; size = 1; break;
    case 0x8B: kind = load; size = w ? 8 : op16 ? 2 : 4; break;
    case 0x0F:
        op = ip[len++];
        if (op == 0xB6 || op == 0xB7) kind = load_zx;
        else if (op == 0xBE || op == 0xBF) kind = load_sx;
        else return false;
        size = (op & 1) ? 2 : 1;
        break;
    default: return false;
    }
    const uint8_t modrm = ip[len++];
    const int mod = modrm >> 6, rm = modrm & 7;
    const int reg = ((modrm >> 3) & 7) | ((rex & 0x04) ? 8 : 0);
    if (mod == 3) return false;
    if ((op == 0xC6 || op == 0xC7) && ((modrm >> 3) & 7) != 0) return false;
    if (rm == 4) {
        const uint8_t sib = ip[len++];
        if (mod == 0 && (sib & 7) == 5) len += 4;
    } else if (mod == 0 && rm == 5) {
        len += 4;
    }
    len += mod == 1 ? 1 : mod == 2 ? 4 : 0;
    const long off = window_offset(a, size);
    if (off < 0) return false;
    // The register operand: AH-BH for 4-7 as bytes without a REX prefix.
    const bool high_byte = (kind == store_reg || kind == load) && size == 1 && !rex && reg >= 4 && reg < 8;
    greg_t& r = g[greg_of(high_byte ? reg - 4 : reg)];
    const int shift = high_byte ? 8 : 0;
    if (kind == store_reg || kind == store_imm) {
        uint64_t v = 0;
        if (kind == store_reg) {
            v = uint64_t(r) >> shift;
        } else {
            const int imm = size == 1 ? 1 : size == 2 ? 2 : 4;
            for (int k = 0; k < imm; ++k) v |= uint64_t(ip[len + k]) << (8 * k);
            if (size == 8 && (v & 0x80000000u)) v |= 0xFFFFFFFF00000000ull;
            len += imm;
        }
        for (int k = 0; k < size; ++k) stepping.card->store(uint32_t(off + k), uint8_t(v >> (8 * k)), false);
    } else {
        uint64_t v = 0;
        for (int k = 0; k < size; ++k) v |= uint64_t(stepping.card->read(uint32_t(off + k))) << (8 * k);
        const int to = kind == load ? size : w ? 8 : op16 ? 2 : 4;
        if (kind == load_sx && (v >> (8 * size - 1)) & 1) v |= ~0ull << (8 * size);
        const auto old = uint64_t(r);
        uint64_t now;
        if (to == 8 || to == 4) now = to == 4 ? (v & 0xFFFFFFFFu) : v;   // a 32-bit result clears the top
        else if (to == 2) now = (old & ~0xFFFFull) | (v & 0xFFFF);
        else now = (old & ~(0xFFull << shift)) | ((v & 0xFF) << shift);
        r = greg_t(now);
    }
    g[REG_RIP] += len;
    return true;
}

// A fault in the closed window: the page opened over what reads give (or
// its inversion, the first run), the instruction to run alone.
bool window_fault(uintptr_t a, ucontext_t* u) {
    int v = 0;
    uint32_t off = 0;
    for (; v < 2; ++v) {
        const uint8_t* base = window_view(v);
        if (base && a >= uintptr_t(base) && a - uintptr_t(base) < seg_bytes) {
            off = uint32_t(a - uintptr_t(base));
            break;
        }
    }
    if (v == 2) return false;
    Stepping& s = stepping;
    greg_t* g = u->uc_mcontext.gregs;
    const bool write_access = (g[REG_ERR] & 2) != 0;
    if (g[REG_ERR] & 0x10) return false;   // code run from the window: no access to give
    if (!s.busy && (plain_access(a, u) || string_instruction(u))) return true;
    if (!s.busy) {
        s.busy = true;
        s.run = 1;
        s.open = 0;
        s.read = false;
        std::memcpy(s.before, g, sizeof s.before);
        s.fp_bytes = fp_size(u);
        if (s.fp_bytes) std::memcpy(s.fp, u->uc_mcontext.fpregs, s.fp_bytes);
        // Nothing else runs until the instruction is done: no interrupt
        // handler sees the window half-stepped.
        s.mask = u->uc_sigmask;
        sigfillset(&u->uc_sigmask);
        for (int keep : {SIGSEGV, SIGTRAP, SIGBUS, SIGILL, SIGFPE}) sigdelset(&u->uc_sigmask, keep);
        g[REG_EFL] |= trap_flag;
    }
    if (!write_access && s.run == 1) {
        s.read = true;
        s.read_at = off;
    }
    const uint32_t first = off & ~(page - 1);
    uint8_t* at = window_view(v) + first;
    OpenPage* p = nullptr;
    for (int i = 0; i < s.open; ++i)
        if (s.pages[i].first == first) p = &s.pages[i];
    if (p && p->views[v]) return false;   // open and still faulting: not an access we can give
    mprotect(at, page, PROT_READ | PROT_WRITE);
    if (p) {
        p->views[v] = at;   // the other form of the same bytes
        return true;
    }
    if (s.open == max_open) too_wide();
    p = &s.pages[s.open++];
    p->first = first;
    p->views[0] = p->views[1] = nullptr;
    p->views[v] = at;
    s.card->reads(first, off, p->reads);
    fill(*p, at, s.run == 1);
    if (s.run == 2)
        for (uint32_t i = 0; i < page; ++i) p->first_run[i] = uint8_t(~p->reads[i]);
    return true;
}

uint8_t* open_view(const OpenPage& p) { return p.views[0] ? p.views[0] : p.views[1]; }

// The instruction ran: the first time, once more over the real bytes from
// the registers it started with; the second, what it read and stored to
// the card, and the window closed again.
void on_trap(int sig, siginfo_t* si, void* uc) {
    Stepping& s = stepping;
    auto* u = static_cast<ucontext_t*>(uc);
    if (!s.busy) {
        if (previous_trap.sa_flags & SA_SIGINFO) previous_trap.sa_sigaction(sig, si, uc);
        else if (previous_trap.sa_handler != SIG_DFL && previous_trap.sa_handler != SIG_IGN) previous_trap.sa_handler(sig);
        else signal(SIGTRAP, SIG_DFL), raise(SIGTRAP);
        return;
    }
    greg_t* g = u->uc_mcontext.gregs;
    if (s.run == 1) {
        for (int i = 0; i < s.open; ++i) {
            OpenPage& p = s.pages[i];
            std::memcpy(p.first_run, open_view(p), page);
            fill(p, open_view(p), false);
        }
        std::memcpy(g, s.before, sizeof s.before);
        g[REG_EFL] |= trap_flag;
        if (s.fp_bytes && u->uc_mcontext.fpregs) std::memcpy(u->uc_mcontext.fpregs, s.fp, s.fp_bytes);
        s.run = 2;
        return;
    }
    g[REG_EFL] &= ~trap_flag;
    // Address order: a word stored is its low byte, then its high one.
    for (int i = 1; i < s.open; ++i)
        for (int j = i; j > 0 && s.pages[j - 1].first > s.pages[j].first; --j) {
            OpenPage t = s.pages[j];
            s.pages[j] = s.pages[j - 1];
            s.pages[j - 1] = t;
        }
    if (s.read) s.card->read(s.read_at);
    for (int i = 0; i < s.open; ++i) {
        OpenPage& p = s.pages[i];
        const uint8_t* now = open_view(p);
        for (uint32_t i = 0; i < page; i += 8) {
            // A byte stored differs from what that run began with, in one run or both.
            if (((word(p.first_run + i) ^ ~word(p.reads + i)) | (word(now + i) ^ word(p.reads + i))) == 0) continue;
            for (uint32_t j = i; j < i + 8; ++j) {
                const bool stored = p.first_run[j] != uint8_t(~p.reads[j]) || now[j] != p.reads[j];
                if (stored) s.card->store(p.first + j, now[j], !s.read && p.first_run[j] != now[j]);
            }
        }
    }
    for (int i = 0; i < s.open; ++i)
        for (uint8_t* at : s.pages[i].views)
            if (at) mprotect(at, page, PROT_NONE);
    s.open = 0;
    u->uc_sigmask = s.mask;
    s.busy = false;
}

// A touch of an unmapped page of 0xF001xxxx-0xFFFFxxxx: a copy of the ROM
// bytes that form of address names, then the access runs again. Only
// system calls and plain stores here.
void on_segv(int sig, siginfo_t* si, void* uc) {
    auto a = reinterpret_cast<uintptr_t>(si->si_addr);
    if (stepping.card && si->si_code == SEGV_ACCERR && window_fault(a, static_cast<ucontext_t*>(uc))) return;
    // A call of the far routine: it runs, then the call's return.
    if (far_fn && (a == far_flat || a == far_linear)) {
        greg_t* g = static_cast<ucontext_t*>(uc)->uc_mcontext.gregs;
        if (uintptr_t(g[REG_RIP]) == a) {
            far_fn();
            g[REG_RIP] = greg_t(*reinterpret_cast<const uint64_t*>(g[REG_RSP]));
            g[REG_RSP] += 8;
            return;
        }
    }
    // A look at the data area through its flat form before the PC's clock
    // runs: open the page and start the clock, so the tick count counts. A
    // fault of the program's own load, on its own thread, not an interrupt.
    if (data_area_guarded && si->si_code == SEGV_ACCERR && a - data_area_page < page) {
        data_area_guarded = 0;
        mprotect(reinterpret_cast<void*>(data_area_page), page, PROT_READ | PROT_WRITE);
        irq::start_clock(false);
        return;
    }
    if (copies_on && si->si_code == SEGV_MAPERR && a >= 0xF0010000u && a <= 0xFFFFFFFFu) {
        uintptr_t first = a & ~uintptr_t(page - 1);
        void* want = reinterpret_cast<void*>(first);
        void* p = mmap(want, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        if (p == want) {
            uint32_t linear = uint32_t(first >> 16) * 16 + uint32_t(first & 0xFFFF);
            auto* out = static_cast<uint8_t*>(p);
            for (uint32_t i = 0; i < page; ++i) out[i] = *at(linear + i);
            if (copy_count < max_copies) {
                copies[copy_count] = first;
                copy_count = copy_count + 1;
            }
            return;
        }
        if (p != MAP_FAILED) munmap(p, page);
    }
    // Not ours: whoever handled it before, or the default's end.
    if (previous_segv.sa_flags & SA_SIGINFO) {
        previous_segv.sa_sigaction(sig, si, uc);
    } else if (previous_segv.sa_handler != SIG_DFL && previous_segv.sa_handler != SIG_IGN) {
        previous_segv.sa_handler(sig);
    } else {
        signal(SIGSEGV, SIG_DFL);   // the access faults again and ends the program
    }
}

bool lend_segv() {
    if (segv_lent) return true;
    struct sigaction sa{};
    sa.sa_sigaction = on_segv;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigfillset(&sa.sa_mask);
    if (sigaction(SIGSEGV, &sa, &previous_segv) != 0) return false;
    segv_lent = 1;
    return true;
}

void lend_rom_forms() {
    if (sanitized) return;
    if (lend_segv()) copies_on = 1;
}

// The trap and fault handlers the stepped window needs, under the
// sanitizers too (only the ROM's other forms clash with their shadow).
bool lend_window_handlers() {
    if (!lend_segv()) return false;
    if (trap_lent) return true;
    struct sigaction sa{};
    sa.sa_sigaction = on_trap;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigfillset(&sa.sa_mask);
    if (sigaction(SIGTRAP, &sa, &previous_trap) != 0) return false;
    trap_lent = 1;
    return true;
}

Memory make() {
    Memory m;
    m.low_fd = file("kewo-low-memory", low_file);
    m.upper_fd = file("kewo-upper-memory", upper_file);
    m.low = view(m.low_fd, low_file) + low_shift;
    m.high = view(m.upper_fd, upper_file);
    for (Window& w : m.windows) {
        void* want = reinterpret_cast<void*>(uintptr_t(w.seg) << 16);
        off_t at_file = w.low ? off_t(w.linear + low_shift) : off_t(w.linear - upper);
        void* p = mmap(want, seg_bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED_NOREPLACE,
                       w.low ? m.low_fd : m.upper_fd, at_file);
        w.mapped = p == want;
        if (p != MAP_FAILED && !w.mapped) munmap(p, seg_bytes);
    }
    return m;
}

Memory& mem() {
    static Memory m = make();
    return m;
}

}  // namespace

uint8_t* at(uint32_t linear) {
    Memory& m = mem();
    linear &= size - 1;
    return linear < upper ? m.low + linear : m.high + (linear - upper);
}

uint32_t run(uint32_t linear) {
    linear &= size - 1;
    return (linear < upper ? upper : size) - linear;
}

bool address_of(const void* p, uint16_t& seg, uint16_t& off) {
    Memory& m = mem();
    auto a = reinterpret_cast<uintptr_t>(p);
    for (const Window& w : m.windows) {
        uintptr_t base = uintptr_t(w.seg) << 16;
        if (w.mapped && a >= base && a - base < seg_bytes) {
            seg = w.seg;
            off = uint16_t(a - base);
            return true;
        }
    }
    uint32_t linear;
    auto lo = reinterpret_cast<uintptr_t>(m.low), hi = reinterpret_cast<uintptr_t>(m.high);
    if (a >= lo && a - lo < upper) linear = uint32_t(a - lo);
    else if (a >= hi && a - hi < upper_file) linear = uint32_t(a - hi) + upper;
    else return false;
    name_linear(linear, seg, off);
    return true;
}

bool map_a000(int fd, uint64_t offset) {
    Memory& m = mem();
    const bool own = fd < 0;
    if (own) {
        fd = m.upper_fd;
        offset = 0;
    }
    auto place = [&](void* at, int from, uint64_t off) {
        return mmap(at, seg_bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, from, off_t(off)) == at;
    };
    bool ok = place(m.high, fd, offset);
    for (const Window& w : m.windows)
        if (ok && w.seg == 0xA000 && w.mapped) ok = place(reinterpret_cast<void*>(uintptr_t(w.seg) << 16), fd, offset);
    if (!ok && !own) {
        map_a000(-1, 0);
        return false;
    }
    if (stepping.card) close_window(PROT_NONE);
    return ok;
}

bool step_a000(const WindowCard* card) {
    if (!card) {
        if (stepping.card) close_window(PROT_READ | PROT_WRITE);
        stepping.card = nullptr;
        return true;
    }
    if (!lend_window_handlers()) return false;
    stepping.card = card;
    close_window(PROT_NONE);
    return true;
}

bool a000_stepped() { return stepping.card != nullptr; }

bool lend_far_routine(uint16_t seg, uint16_t off, void (*fn)()) {
    if (!lend_segv()) return false;
    far_fn = nullptr;
    far_flat = uintptr_t(seg) << 16 | off;
    far_linear = reinterpret_cast<uintptr_t>(at(uint32_t(seg) * 16 + off));
    far_fn = fn;
    return true;
}

bool window_at(uint16_t seg) {
    for (const Window& w : mem().windows)
        if (w.seg == seg) return w.mapped;
    if (seg > 0xF000) return copies_on != 0;
    return false;
}

void reset() {
    Memory& m = mem();
    step_a000(nullptr);
    map_a000(-1, 0);
    // Punched out, the pages read zero again and take no memory.
    if (fallocate(m.low_fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, low_file) != 0)
        std::memset(m.low, 0, upper);
    if (fallocate(m.upper_fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, upper_file) != 0)
        std::memset(m.high, 0, upper_file);
    // The ROM's copies are made again from the ROM as it is next.
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGSEGV);
    pthread_sigmask(SIG_BLOCK, &block, &old);
    for (int i = 0; i < copy_count; ++i) munmap(reinterpret_cast<void*>(copies[i]), page);
    copy_count = 0;
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    static bool lent = false;
    if (!lent) {
        lent = true;
        lend_rom_forms();
    }
    if (copies_on && m.windows[0].mapped && !irq::clock_running() && !data_area_guarded &&
        mprotect(reinterpret_cast<void*>(data_area_page), page, PROT_NONE) == 0)
        data_area_guarded = 1;
}

void unguard_data_area() {
    if (!data_area_guarded) return;
    data_area_guarded = 0;
    if (mem().windows[0].mapped)
        mprotect(reinterpret_cast<void*>(data_area_page), page, PROT_READ | PROT_WRITE);
}

}  // namespace pc::memory

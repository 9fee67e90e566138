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

// A touch of an unmapped page of 0xF001xxxx-0xFFFFxxxx: a copy of the ROM
// bytes that form of address names, then the access runs again. Only
// system calls and plain stores here.
void on_segv(int sig, siginfo_t* si, void* uc) {
    auto a = reinterpret_cast<uintptr_t>(si->si_addr);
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

void lend_rom_forms() {
    if (sanitized) return;
    struct sigaction sa{};
    sa.sa_sigaction = on_segv;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    if (sigaction(SIGSEGV, &sa, &previous_segv) == 0) copies_on = 1;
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
    if (!ok && !own) map_a000(-1, 0);
    return ok;
}

bool window_at(uint16_t seg) {
    for (const Window& w : mem().windows)
        if (w.seg == seg) return w.mapped;
    if (seg > 0xF000) return copies_on != 0;
    return false;
}

void reset() {
    Memory& m = mem();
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

// The expanded-memory manager on interrupt 67h, functions 40h-46h.
//
// All logical pages live in one sparse memfd. The 64 KB page frame is a
// reserved address range; mapping a logical page into one of its four banks
// mmaps that page of the memfd over the bank, so what a program wrote is
// there again when the page comes back, and a page in two banks is the same
// memory twice. An unmapped bank is fresh anonymous memory and reads as zero.
//
// The web build has no aliasing of memory: there the pages are one array,
// and mapping copies the bank's page back and the new page in, so a page in
// two banks is two copies, each current as it was last mapped.
//
// Handles: 0 belongs to the operating system and is never given out, so
// programs get 1-254; a request naming handle 0 or a free handle gets 83h.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "devices.h"
#include "pc/machine.h"

namespace pc {
namespace {

constexpr uint32_t page_bytes = 16384;
constexpr int banks = 4;
constexpr uint32_t frame_bytes = page_bytes * banks;
constexpr int handle_slots = 255;          // 0 is the operating system's
// Counts go back in 16-bit registers that callers read as signed.
constexpr uint32_t most_pages = 32767;
constexpr uint16_t frame_seg_wanted = 0xD000;
constexpr uint16_t driver_seg_wanted = 0xC800;
constexpr uint16_t unmap_page = 0xFFFF;

// Device header and code offsets inside the driver's segment.
constexpr uint16_t name_off = 0x0A;
constexpr uint16_t strategy_off = 0x20;
constexpr uint16_t interrupt_off = 0x21;
constexpr uint16_t handler_off = 0x30;

enum Status : uint8_t {
    ok = 0x00,
    internal_error = 0x80,
    invalid_handle = 0x83,
    undefined_function = 0x84,
    no_more_handles = 0x85,
    more_than_exist = 0x87,
    more_than_free = 0x88,
    zero_pages = 0x89,
    logical_out_of_range = 0x8A,
    physical_out_of_range = 0x8B,
};

struct Handle {
    bool used = false;
    std::vector<uint32_t> pages;   // logical page -> page of the memfd
};

struct Bank {
    int handle = -1;               // -1: unmapped
    uint16_t page = 0;
};

struct Ems {
    bool installed = false;
    uint32_t total = 0;
    int fd = -1;
    uint8_t* frame = nullptr;
#if defined(__EMSCRIPTEN__)
    std::vector<uint8_t> store;               // the pages, as the memfd holds them natively
    std::vector<uint8_t> frame_copy;          // the frame's own memory
#endif
    uint16_t frame_seg = 0, driver_seg = 0;
    std::vector<uint8_t> driver;              // the driver's whole segment
    std::vector<uint32_t> free_pages;         // memfd pages nobody holds
    std::array<Handle, handle_slots> handles;
    std::array<Bank, banks> bank;
    FarAddr code;
};

Ems& ems() {
    static Ems e;
    return e;
}

void put_word(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// A segment of our own: the one we want if it is free, else any.
uint16_t claim_segment(uint16_t wanted, void* base, uint32_t size) {
    if (!dev::segment_mapped(wanted)) return map_segment(wanted, base, size);
    return map_segment(0, base, size);
}

#if defined(__EMSCRIPTEN__)
// What the program wrote into a bank goes back to its page.
void keep_bank(Ems& e, int b) {
    const Bank& k = e.bank[std::size_t(b)];
    if (k.handle < 0) return;
    std::size_t where = std::size_t(e.handles[std::size_t(k.handle)].pages[k.page]) * page_bytes;
    std::memcpy(e.store.data() + where, e.frame + b * page_bytes, page_bytes);
}

bool blank_bank(Ems& e, int b) {
    keep_bank(e, b);
    std::memset(e.frame + b * page_bytes, 0, page_bytes);
    e.bank[b] = Bank{};
    return true;
}

bool show_page(Ems& e, int b, int handle, uint16_t page) {
    keep_bank(e, b);
    std::size_t where = std::size_t(e.handles[handle].pages[page]) * page_bytes;
    std::memcpy(e.frame + b * page_bytes, e.store.data() + where, page_bytes);
    e.bank[b] = Bank{handle, page};
    return true;
}
#else
// Puts zero-filled private memory over a bank.
bool blank_bank(Ems& e, int b) {
    void* at = e.frame + b * page_bytes;
    void* p = mmap(at, page_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    e.bank[b] = Bank{};
    return p != MAP_FAILED;
}

bool show_page(Ems& e, int b, int handle, uint16_t page) {
    void* at = e.frame + b * page_bytes;
    off_t where = off_t(e.handles[handle].pages[page]) * page_bytes;
    void* p = mmap(at, page_bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, e.fd, where);
    if (p == MAP_FAILED) {
        blank_bank(e, b);
        return false;
    }
    e.bank[b] = Bank{handle, page};
    return true;
}
#endif

bool valid_handle(const Ems& e, uint16_t h) { return h > 0 && h < handle_slots && e.handles[h].used; }

uint32_t free_count(const Ems& e) { return uint32_t(e.free_pages.size()); }

// ---------------------------------------------------------------- functions

void get_status(REGS& r) { r.h.ah = ok; }

void get_page_frame(REGS& r) {
    r.x.bx = ems().frame_seg;
    r.h.ah = ok;
}

void get_page_counts(REGS& r) {
    const Ems& e = ems();
    r.x.bx = uint16_t(free_count(e));
    r.x.dx = uint16_t(e.total);
    r.h.ah = ok;
}

void allocate_pages(REGS& r) {
    Ems& e = ems();
    uint16_t want = r.x.bx;
    if (want == 0) return void(r.h.ah = zero_pages);
    if (want > e.total) return void(r.h.ah = more_than_exist);
    if (want > free_count(e)) return void(r.h.ah = more_than_free);
    int h = 1;
    while (h < handle_slots && e.handles[h].used) ++h;
    if (h == handle_slots) return void(r.h.ah = no_more_handles);
    Handle& slot = e.handles[h];
    slot.used = true;
    slot.pages.assign(e.free_pages.end() - want, e.free_pages.end());
    e.free_pages.resize(e.free_pages.size() - want);
    r.x.dx = uint16_t(h);
    r.h.ah = ok;
}

void map_page(REGS& r) {
    Ems& e = ems();
    uint16_t h = r.x.dx, page = r.x.bx;
    uint8_t b = r.h.al;
    if (!valid_handle(e, h)) return void(r.h.ah = invalid_handle);
    if (b >= banks) return void(r.h.ah = physical_out_of_range);
    if (page == unmap_page) return void(r.h.ah = blank_bank(e, b) ? ok : internal_error);
    if (page >= e.handles[h].pages.size()) return void(r.h.ah = logical_out_of_range);
    r.h.ah = show_page(e, b, h, page) ? ok : internal_error;
}

void release_handle(REGS& r) {
    Ems& e = ems();
    uint16_t h = r.x.dx;
    if (!valid_handle(e, h)) return void(r.h.ah = invalid_handle);
    // Its pages leave the frame, so nothing keeps writing into pages
    // another handle may get next.
    for (int b = 0; b < banks; ++b)
        if (e.bank[b].handle == h) blank_bank(e, b);
    Handle& slot = e.handles[h];
    for (uint32_t p : slot.pages) {
        // Give the memory back; the next owner starts from zeros.
#if defined(__EMSCRIPTEN__)
        std::memset(e.store.data() + std::size_t(p) * page_bytes, 0, page_bytes);
#else
        fallocate(e.fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, off_t(p) * page_bytes, page_bytes);
#endif
        e.free_pages.push_back(p);
    }
    slot = Handle{};
    r.h.ah = ok;
}

void get_version(REGS& r) {
    r.h.al = 0x40;
    r.h.ah = ok;
}

void int67(REGS& r, SREGS&, void*) {
    if (!ems().installed) return void(r.h.ah = internal_error);
    switch (r.h.ah) {
    case 0x40: return get_status(r);
    case 0x41: return get_page_frame(r);
    case 0x42: return get_page_counts(r);
    case 0x43: return allocate_pages(r);
    case 0x44: return map_page(r);
    case 0x45: return release_handle(r);
    case 0x46: return get_version(r);
    default: r.h.ah = undefined_function;
    }
}

void teardown(Ems& e) {
    // After a DOS reset the vector table, segments and code are gone
    // already and the numbers may belong to someone else now.
    if (e.installed) {
        if (vector(0x67) == e.code) set_vector(0x67, FarAddr{});
        if (pc_mk_fp(e.driver_seg, 0) == e.driver.data()) {
            remove_code(e.code);
            remove_code(FarAddr{e.driver_seg, strategy_off});
            remove_code(FarAddr{e.driver_seg, interrupt_off});
            unmap_segment(e.driver_seg);
        }
    }
    if (e.frame && e.frame_seg && pc_mk_fp(e.frame_seg, 0) == e.frame) unmap_segment(e.frame_seg);
#if !defined(__EMSCRIPTEN__)
    if (e.frame) munmap(e.frame, frame_bytes);
#endif
    if (e.fd >= 0) close(e.fd);
    e = Ems{};
}

void give_up(Ems& e, const std::string& why) {
    std::fprintf(stderr, "EMS manager not installed: %s\n", why.c_str());
    teardown(e);
}

#if !defined(__EMSCRIPTEN__)
std::string failed(const char* call) { return std::string(call) + ": " + std::strerror(errno); }
#endif

// The device's own strategy and interrupt entries: nobody opens it as a
// file here, so they only return.
void device_entry(REGS&, SREGS&, void*) {}

}  // namespace

namespace dev {
void ems_reset(uint32_t pages) {
    Ems& e = ems();
    teardown(e);
    if (pages == 0) return;
    if (pages > most_pages) pages = most_pages;

#if defined(__EMSCRIPTEN__)
    e.store.assign(std::size_t(pages) * page_bytes, 0);
    e.frame_copy.assign(frame_bytes, 0);
    e.frame = e.frame_copy.data();
#else
    e.fd = memfd_create("ems-pages", MFD_CLOEXEC);
    if (e.fd < 0) return give_up(e, failed("memfd_create"));
    if (ftruncate(e.fd, off_t(pages) * page_bytes) != 0) return give_up(e, failed("ftruncate"));
    void* frame = mmap(nullptr, frame_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (frame == MAP_FAILED) return give_up(e, failed("mmap"));
    e.frame = static_cast<uint8_t*>(frame);
#endif

    e.total = pages;
    e.free_pages.reserve(pages);
    for (uint32_t p = pages; p-- > 0;) e.free_pages.push_back(p);   // hand out from page 0 up

    e.frame_seg = claim_segment(frame_seg_wanted, e.frame, frame_bytes);
    if (e.frame_seg == 0) return give_up(e, "no free segment for the page frame");

    e.driver.assign(0x10000, 0);
    uint8_t* d = e.driver.data();
    put_word(d + 0, 0xFFFF);                  // next driver: none
    put_word(d + 2, 0xFFFF);
    put_word(d + 4, 0xC000);                  // character device, IOCTL
    put_word(d + 6, strategy_off);
    put_word(d + 8, interrupt_off);
    std::memcpy(d + name_off, "EMMXXXX0", 8);
    d[strategy_off] = d[interrupt_off] = d[handler_off] = 0xCF;   // IRET
    e.driver_seg = claim_segment(driver_seg_wanted, d, uint32_t(e.driver.size()));
    if (e.driver_seg == 0) return give_up(e, "no free segment for the driver");

    install_code(device_entry, nullptr, FarAddr{e.driver_seg, strategy_off});
    install_code(device_entry, nullptr, FarAddr{e.driver_seg, interrupt_off});
    e.code = install_code(int67, nullptr, FarAddr{e.driver_seg, handler_off});
    set_vector(0x67, e.code);
    e.installed = true;
}
}  // namespace dev

}  // namespace pc

// The extended video BIOS (int 10h AH=4Fh): the 256-colour banked modes of
// the card's 2 MB, a memfd whose 64 KB banks the A000 window shows in turn,
// so a program's stores through its far pointers are plain memory. The
// picture is painted from that memory at each publish, the rows that differ.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "devices.h"
#include "memory.h"
#include "pc/machine.h"
#include "vga/vga.h"
#include "video.h"
#include "web/window.h"
// The program's pseudo-registers, which its far calls pass.
#include <dos/kewo-dos-prelude.h>
#undef far
#undef near

namespace pc::bios {
namespace {

// In the video BIOS's ROM at C000h, below its fonts.
constexpr uint16_t rom_seg = 0xC000;
constexpr uint16_t oem_off = 0x0100, modes_off = 0x0140;

struct Vesa {
    int fd = -1;
    uint8_t* memory = nullptr;
    std::unique_ptr<vga::Vbe> vbe;
    FarAddr window_fn;
    uint32_t mapped = ~0u;   // the bank the window shows, ~0: video memory's own
    std::vector<uint8_t> scratch;
};

Vesa& vesa() {
    static Vesa v = [] {
        Vesa v;
#if defined(__EMSCRIPTEN__)   // no memory files: a plain array the window copies
        v.memory = new uint8_t[vga::vbe_memory]();
        v.fd = memory::web_file(v.memory, vga::vbe_memory);
#else
        v.fd = memfd_create("kewo-vbe-memory", MFD_CLOEXEC);
        if (v.fd >= 0 && ftruncate(v.fd, vga::vbe_memory) == 0) {
            void* p = mmap(nullptr, vga::vbe_memory, PROT_READ | PROT_WRITE, MAP_SHARED, v.fd, 0);
            if (p != MAP_FAILED) v.memory = static_cast<uint8_t*>(p);
        }
        if (!v.memory && v.fd >= 0) {
            close(v.fd);
            v.fd = -1;
        }
#endif
        // Without a file to show bank by bank, the modes are not offered.
        v.vbe = v.memory ? std::make_unique<vga::Vbe>(v.memory, vga::vbe_memory) : nullptr;
        return v;
    }();
    return v;
}

uint32_t far(uint16_t seg, uint16_t off) { return uint32_t(seg) << 16 | off; }

void show_bank(Vesa& v) {
    uint32_t bank = v.vbe && v.vbe->mode() ? v.vbe->bank() : ~0u;
    if (bank == v.mapped) return;
    bool ok = bank == ~0u ? memory::map_a000(-1, 0)
                          : memory::map_a000(v.fd, uint64_t(bank) * vga::vbe_window);
    v.mapped = ok ? bank : ~0u;
}

// The picture from the display start: the rows that differ from the page.
void paint(uint8_t* page, int w, int h) {
    Vesa& v = vesa();
    if (!v.vbe || !v.vbe->mode()) return;
    memory::window_out();
    v.scratch.resize(std::size_t(w) * h);
    v.vbe->render(v.scratch.data(), w, 0, 0, w, h);
    for (int y = 0; y < h;) {
        auto differs = [&](int row) {
            std::size_t at = std::size_t(row) * w;
            return std::memcmp(page + at, v.scratch.data() + at, std::size_t(w)) != 0;
        };
        if (!differs(y)) {
            ++y;
            continue;
        }
        int y0 = y;
        while (y < h && differs(y)) ++y;
        std::memcpy(page + std::size_t(y0) * w, v.scratch.data() + std::size_t(y0) * w, std::size_t(y - y0) * w);
        video::touch(0, 0, y0, w - 1, y - 1);
    }
}

// The far routine 4F01h names: 4F05h without int 10h.
void window_function(REGS& r, SREGS&, void*) {
    Vesa& v = vesa();
    if (!v.vbe) return;
    vga::VbeRegs q;
    q.ax = 0x4F05;
    q.bx = r.x.bx;
    q.dx = r.x.dx;
    v.vbe->call(q, nullptr, 0, 0, 0, 0);
    r.x.ax = q.ax;
    r.x.dx = q.dx;
    show_bank(v);
}

#if !defined(__EMSCRIPTEN__)
// The same routine called by a program through the far pointer of the mode
// block (BH the function, BL the window, DX the bank in the pseudo-registers).
void window_call() {
    REGS r{};
    SREGS sr{};
    r.x.bx = kewo_pseudo.x.bx;
    r.x.dx = kewo_pseudo.x.dx;
    window_function(r, sr, nullptr);
    kewo_pseudo.x.ax = r.x.ax;
    kewo_pseudo.x.dx = r.x.dx;
}
#endif

}  // namespace

// The ROM's strings and the window function, once per power-on.
void vesa_install() {
    Vesa& v = vesa();
    uint8_t* rom = memory::at(uint32_t(rom_seg) << 4);
    std::strncpy(reinterpret_cast<char*>(rom + oem_off), vga::vbe_oem, modes_off - oem_off - 1);
    vga::vbe_mode_list(rom + modes_off, 0x40);
    v.window_fn = install_code(window_function, nullptr);
#if !defined(__EMSCRIPTEN__)   // no fault to catch a call with there
    memory::lend_far_routine(v.window_fn.seg, v.window_fn.off, window_call);
#endif
    if (v.vbe) v.vbe->leave();
    show_bank(v);
}

// A mode set through function 00h: the extended mode ends.
void vesa_leave() {
    Vesa& v = vesa();
    if (!v.vbe || !v.vbe->mode()) return;
    v.vbe->leave();
    show_bank(v);
}

// Function 00h, for 4F02h with a VGA mode; the caller's.
void set_video_mode(uint8_t mode);
void vga_window_leave();

void vesa_call(REGS& r, SREGS& s) {
    Vesa& v = vesa();
    const uint8_t function = r.h.al;
    if (function == 0x02 && (r.x.bx & 0x3FFF) < 0x100) {   // a VGA mode: function 00h's
        set_video_mode(uint8_t((r.x.bx & 0x7F) | (r.x.bx & 0x8000 ? 0x80 : 0)));
        r.x.ax = 0x004F;
        return;
    }
    if (!v.vbe) {
        if (function <= 0x07) r.x.ax = 0x014F;
        return;
    }
    if (function == 0x03 && !v.vbe->mode()) {   // a VGA mode: its number
        r.x.ax = 0x004F;
        r.x.bx = memory::at(0x449)[0];
        return;
    }
    vga::VbeRegs q;
    q.ax = r.x.ax;
    q.bx = r.x.bx;
    q.cx = r.x.cx;
    q.dx = r.x.dx;
    uint8_t* buffer = nullptr;
    std::size_t size = 0;
    if (function == 0x00 || function == 0x01) {
        buffer = static_cast<uint8_t*>(MK_FP(s.es, r.x.di));
        size = buffer ? dev::far_room(s.es, r.x.di) : 0;
    }
    memory::window_out();
    v.vbe->call(q, buffer, size, far(rom_seg, oem_off), far(rom_seg, modes_off),
                far(v.window_fn.seg, v.window_fn.off));
    memory::window_in();
    r.x.ax = q.ax;
    r.x.bx = q.bx;
    r.x.cx = q.cx;
    r.x.dx = q.dx;
    if (function == 0x02 && q.ax == 0x004F) {
        const vga::VbeMode* m = v.vbe->mode();
        v.mapped = ~0u;
        vga_window_leave();   // the window is video memory's own, then the bank's
        video::set_card_mode(m->width, m->height, paint);
        vga::card().invalidate();
        sync_mode();
        show_bank(v);
        video::publish();
    } else if (function == 0x05) {
        show_bank(v);
    }
}

}  // namespace pc::bios

// The A000 window when a program takes mode 13h's memory out of chain 4
// (unchained 256 colours, "mode X") or programs the graphics controller:
// the card's four planes live in a memfd, and the window shows
//  - mode 13h's own memory while the registers are as the BIOS left them
//    (chain 4, write mode 0, nothing else), the picture published from it;
//  - the one plane the map mask names, when the graphics controller passes
//    bytes through unchanged: a store is then a store into that plane;
//  - otherwise a page of scratch holding the read map's plane, whose changed
//    bytes go through the card's write() before the next port write and at
//    each publish. A store of the byte already there is not seen there.
// Outside chain 4 the card paints the picture (its shape from the CRTC).
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "devices.h"
#include "memory.h"
#include "pc/machine.h"
#include "vga/vga.h"
#include "video.h"

namespace pc::bios {
namespace {

constexpr uint32_t plane = vga::plane_bytes;
constexpr uint32_t scratch_at = 4 * plane;   // after the four planes in the file

enum class Shows { own, plane, scratch };

struct Window {
    int fd = -1;
    uint8_t* file = nullptr;          // 4 planes, then the scratch page
    bool mode13 = false;              // the BIOS's mode is 13h
    bool card_picture = false;        // the card paints the picture
    Shows shows = Shows::own;
    int which = 0;                    // Shows::plane: the plane
    std::vector<uint8_t> before;      // Shows::scratch: what it held
    std::vector<uint8_t> frame;       // paint's render
};

Window& win() {
    static Window w;
    return w;
}

bool make_file(Window& w) {
    if (w.file) return true;
    w.fd = memfd_create("kewo-vga-planes", MFD_CLOEXEC);
    if (w.fd < 0) return false;
    const size_t bytes = 5 * size_t(plane);
    void* p = MAP_FAILED;
    if (ftruncate(w.fd, off_t(bytes)) == 0) p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, w.fd, 0);
    if (p == MAP_FAILED) {
        close(w.fd);
        w.fd = -1;
        return false;
    }
    w.file = static_cast<uint8_t*>(p);
    vga::card().use_memory(w.file);
    return true;
}

uint8_t* a000() { return memory::at(0xA0000); }

// The graphics controller passes a byte through to the planes unchanged.
bool plain(const vga::Vga& c) {
    return (c.gc[5] & 0x0B) == 0 && (c.gc[1] & 0x0F) == 0 && (c.gc[3] & 0x1F) == 0 && c.gc[8] == 0xFF;
}

bool single(uint8_t mask) { return mask == 1 || mask == 2 || mask == 4 || mask == 8; }

// The DAC survives the video module's mode changes made here.
struct KeepDac {
    uint8_t rgb[256][3];
    KeepDac() {
        for (int i = 0; i < 256; ++i) video::dac(i, rgb[i][0], rgb[i][1], rgb[i][2]);
    }
    ~KeepDac() {
        for (int i = 0; i < 256; ++i) video::set_dac(i, rgb[i][0], rgb[i][1], rgb[i][2]);
    }
};

// Scratch's changed bytes through the card's write(), with the registers
// they were stored under; then scratch holds the read map's plane again.
void flush(Window& w) {
    if (w.shows != Shows::scratch) return;
    vga::Vga& c = vga::card();
    uint8_t* s = w.file + scratch_at;
    const uint8_t* b = w.before.data();
    for (uint32_t i = 0; i < plane; i += 8) {
        if (std::memcmp(s + i, b + i, 8) == 0) continue;
        for (uint32_t j = i; j < i + 8; ++j)
            if (s[j] != b[j]) c.write(j, s[j]);
    }
    std::memcpy(s, c.planes[c.gc[4] & 3].data(), plane);
    std::memcpy(w.before.data(), s, plane);
}

void paint(uint8_t* page, int w, int h) {
    Window& v = win();
    vga::Vga& c = vga::card();
    flush(v);
    c.retrace();   // at the display's rate, if the program never looked at 3DAh
    v.frame.resize(size_t(w) * size_t(h));
    c.render(v.frame.data(), w, 0, 0, w, h);
    for (int y = 0; y < h;) {
        auto differs = [&](int row) {
            size_t at = size_t(row) * size_t(w);
            return std::memcmp(page + at, v.frame.data() + at, size_t(w)) != 0;
        };
        if (!differs(y)) {
            ++y;
            continue;
        }
        int y0 = y;
        while (y < h && differs(y)) ++y;
        std::memcpy(page + size_t(y0) * w, v.frame.data() + size_t(y0) * w, size_t(y - y0) * size_t(w));
        video::touch(0, 0, y0, w - 1, y - 1);
    }
}

void show(Window& w, Shows s, int which) {
    if (s == w.shows && (s != Shows::plane || which == w.which)) return;
    flush(w);
    vga::Vga& c = vga::card();
    bool ok = true;
    switch (s) {
    case Shows::own: ok = memory::map_a000(-1, 0); break;
    case Shows::plane: ok = memory::map_a000(w.fd, uint64_t(which) * plane); break;
    case Shows::scratch:
        w.before.resize(plane);
        std::memcpy(w.file + scratch_at, c.planes[c.gc[4] & 3].data(), plane);
        std::memcpy(w.before.data(), w.file + scratch_at, plane);
        ok = memory::map_a000(w.fd, scratch_at);
        break;
    }
    w.shows = ok ? s : Shows::own;
    w.which = which;
}

}  // namespace

// Before a port write to the card: stores made under the registers as they are.
void vga_window_flush() { flush(win()); }

// After a port write to the card: the window and the picture as the
// registers now say.
void vga_window_update() {
    Window& w = win();
    if (!w.mode13) return;
    vga::Vga& c = vga::card();
    const bool chain4 = c.seq[4] & 0x08;
    const uint8_t mask = c.seq[2] & 0x0F;
    if (!w.card_picture && chain4 && plain(c) && mask == 0x0F) return;   // as the BIOS left it
    if (!make_file(w)) return;
    if (!w.card_picture) {
        // Out of the BIOS's state: the window's bytes are the chain-4 planes.
        vga::planes_from_chain4(c, a000(), 0, plane - 1);
    }
    if (chain4 && plain(c) && mask == 0x0F) {
        // Back to plain mode 13h: its memory from the planes.
        show(w, Shows::own, 0);
        KeepDac keep;
        video::set_mode(video::Kind::graphics, 320, 200, 1, 256);
        vga::chain4_from_planes(c, a000(), 0, plane - 1);
        w.card_picture = false;
        return;
    }
    if (!chain4 && plain(c) && single(mask)) show(w, Shows::plane, __builtin_ctz(mask));
    else show(w, Shows::scratch, 0);
    vga::Shape s = c.shape();
    const bool fits = s.width > 0 && s.height > 0 && s.width <= 1024 && s.height <= 768;
    if (fits && (!w.card_picture || s.width != video::width() || s.height != video::height())) {
        KeepDac keep;
        video::set_card_mode(s.width, s.height, paint);
        w.card_picture = true;
    }
}

// A mode set through the BIOS: the window is video memory's own again.
void vga_window_leave() {
    Window& w = win();
    show(w, Shows::own, 0);
    w.card_picture = false;
    w.mode13 = false;
}

void vga_window_mode(int mode) { win().mode13 = mode == 0x13; }

// Power-on: the window is the PC's memory's own (memory's reset mapped it).
void vga_window_install() {
    Window& w = win();
    w.shows = Shows::own;
    w.card_picture = false;
    w.mode13 = false;
}

}  // namespace pc::bios

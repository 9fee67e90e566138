// The A000 window when a program takes mode 13h's memory out of chain 4
// (unchained 256 colours, "mode X") or programs the graphics controller:
// the card's four planes live in a memfd, and the window shows
//  - mode 13h's own memory while the registers are as the BIOS left them
//    (chain 4, write mode 0, nothing else), the picture published from it;
//  - the one plane the map mask names, when the graphics controller passes
//    bytes through unchanged: a store is then a store into that plane;
//  - otherwise scratch, stepped: its pages closed, each access of the
//    program's faults and runs alone, its read loading the latches and
//    giving what the card's read gives, each byte it stores going through
//    the card's write(), a store of the byte already there too. Where the
//    window cannot be stepped (the web build: no signals), scratch holds the
//    read map's plane and its changed bytes go through write() before the
//    next port write and at each publish.
// Outside chain 4 the card paints the picture (its shape from the CRTC).
// In the 16-colour modes the picture stays the graphics library's pages:
// each byte a program stores goes through the card from the 8 pixels the
// page has there, and back into them.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "devices.h"
#include "memory.h"
#include "pc/machine.h"
#include "vga/vga.h"
#include "video.h"
#include "web/window.h"

namespace pc::bios {
namespace {

constexpr uint32_t plane = vga::plane_bytes;
constexpr uint32_t scratch_at = 4 * plane;   // after the four planes in the file

enum class Shows { own, plane, scratch };

struct Window {
    int fd = -1;
    uint8_t* file = nullptr;          // 4 planes, then the scratch page
    bool mode13 = false;              // the BIOS's mode is 13h
    uint32_t page16 = 0;              // a 16-colour mode's page size in the planes, else 0
    int read_map = -1;                // the plane scratch holds
    bool used = false;                // 16 colours: the program stored or wrote a port since the mode set
    bool card_picture = false;        // the card paints the picture
    bool stepped = false;             // Shows::scratch with each access caught
    Shows shows = Shows::own;
    int which = 0;                    // Shows::plane: the plane
    int synced_visual = 0;            // 16 colours: the library's visual page and the
    uint16_t synced_start = 0;        //   start address shown, when last made one
    std::vector<uint8_t> before;      // Shows::scratch: what it held
    std::vector<uint8_t> frame;       // paint's render
};

Window& win() {
    static Window w;
    return w;
}

#if defined(__EMSCRIPTEN__)
void take_pending(Window& w);
void watch(bool on);
#endif

bool make_file(Window& w) {
    if (w.file) return true;
#if defined(__EMSCRIPTEN__)   // no memory files: a plain array the window copies
    w.file = new uint8_t[5 * size_t(plane)]();
    w.fd = memory::web_file(w.file, 5 * size_t(plane));
#else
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
#endif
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

// A 16-colour mode's byte j: the page and the rectangle of its 8 pixels.
bool pixels_of(const Window& w, uint32_t j, int& n, vga::Span& r) {
    const int width = video::width(), row = width / 8;
    n = int(j / w.page16);
    const uint32_t in = j % w.page16;
    const int y = int(in / uint32_t(row)), x = int(in % uint32_t(row)) * 8;
    if (n >= video::pages() || y >= video::height() || !video::page(n)) return false;
    r = vga::Span{x, y, x + 7, y};
    return true;
}

// Scratch holds the read map's plane, the planes first made from the
// 16-colour pages.
void refresh(Window& w) {
    vga::Vga& c = vga::card();
    if (w.stepped) {   // nothing kept: each access asks the card
        w.read_map = c.gc[4] & 3;
        return;
    }
    if (w.page16) {
        const int width = video::width(), height = video::height();
        for (int n = 0; n < video::pages(); ++n)
            if (const uint8_t* px = video::page(n))
                vga::planes_from_pixels(c, uint32_t(n) * w.page16, px, width, height,
                                        vga::Span{0, 0, width - 1, height - 1});
    }
    w.read_map = c.gc[4] & 3;
    w.before.resize(plane);
    std::memcpy(w.file + scratch_at, c.planes[w.read_map].data(), plane);
    std::memcpy(w.before.data(), w.file + scratch_at, plane);
    memory::window_in();
}

// Scratch's changed bytes through the card's write(), with the registers
// they were stored under, the latches loaded from that byte first as the
// read before such a store does.
void flush(Window& w) {
    if (w.shows != Shows::scratch || w.stepped) return;
#if defined(__EMSCRIPTEN__)
    take_pending(w);
#endif
    memory::window_out();
    vga::Vga& c = vga::card();
    uint8_t* s = w.file + scratch_at;
    uint8_t* b = w.before.data();
    for (uint32_t i = 0; i < plane; i += 8) {
        if (std::memcmp(s + i, b + i, 8) == 0) continue;
        for (uint32_t j = i; j < i + 8; ++j) {
            if (s[j] == b[j]) continue;
            int n = 0;
            vga::Span r;
            const bool shown = w.page16 && pixels_of(w, j, n, r);
            const int width = video::width(), height = video::height();
            if (shown) vga::planes_from_pixels(c, uint32_t(n) * w.page16, video::page(n), width, height, r);
            c.read(j);
            c.write(j, s[j]);
            if (shown) {
                vga::pixels_from_planes(c, uint32_t(n) * w.page16, video::page(n), width, height, r);
                video::touch(n, r.x0, r.y0, r.x1, r.y1);
            }
            s[j] = b[j] = c.planes[w.read_map][j];
            w.used = true;
        }
    }
    memory::window_in();
}

// The card's side of a stepped access (in the fault handler).
// The planes under a 16-colour byte from the 8 pixels the library's page has there.
void planes_at(Window& w, uint32_t j) {
    int n = 0;
    vga::Span r;
    if (w.page16 && pixels_of(w, j, n, r))
        vga::planes_from_pixels(vga::card(), uint32_t(n) * w.page16, video::page(n), video::width(),
                                video::height(), r);
}

void step_reads(uint32_t first, uint32_t at, uint8_t* out) {
    Window& w = win();
    vga::Vga& c = vga::card();
    // The read map's plane, exact where the access can reach.
    std::memcpy(out, c.planes[c.gc[4] & 3].data() + first, 4096);
    const uint32_t lo = at >= first + 64 ? at - 64 : first, hi = std::min(at + 64, first + 4095);
    for (uint32_t j = lo; j <= hi; ++j) {
        planes_at(w, j);
        out[j - first] = c.peek(j);
    }
}

uint8_t step_read(uint32_t offset) {
    planes_at(win(), offset);
    return vga::card().read(offset);
}

void step_store(uint32_t offset, uint8_t value, bool read_first) {
    Window& w = win();
    vga::Vga& c = vga::card();
    int n = 0;
    vga::Span r;
    const bool shown = w.page16 && pixels_of(w, offset, n, r);
    const int width = video::width(), height = video::height();
    if (shown) vga::planes_from_pixels(c, uint32_t(n) * w.page16, video::page(n), width, height, r);
    if (read_first) c.read(offset);
    c.write(offset, value);
    if (shown) {
        vga::pixels_from_planes(c, uint32_t(n) * w.page16, video::page(n), width, height, r);
        video::touch(n, r.x0, r.y0, r.x1, r.y1);
    }
}

[[maybe_unused]] const memory::WindowCard stepped_card{step_reads, step_read, step_store};

#if defined(__EMSCRIPTEN__)
// A page catches no faults, but a program's own code (built by kewo-cc --web)
// reports each load and store before it is made (src/pc/web/branch.cpp).
// While scratch is shown the card gets those of the window: a load the
// card's read (the latches loaded, its byte in the window), a store the
// card's write of the byte stored, which is taken at the next report or
// card call, a store of the byte already there too. The libraries' stores
// are not reported: the comparison at flush still sees those that change
// a byte.
uint32_t pending_at = 0, pending_bytes = 0;   // the store reported last, not yet taken

void take_pending(Window& w) {
    if (!pending_bytes) return;
    uint8_t* win_bytes = a000();
    vga::Vga& c = vga::card();
    for (uint32_t j = pending_at; j < pending_at + pending_bytes; ++j) {
        step_store(j, win_bytes[j], false);
        win_bytes[j] = w.before[j] = w.file[scratch_at + j] = c.planes[w.read_map][j];
        w.used = true;
    }
    pending_bytes = 0;
}

#endif

}  // namespace
}  // namespace pc::bios

#if defined(__EMSCRIPTEN__)
// A000's first byte while the card wants the window's accesses, else null.
extern "C" uint8_t* kewo_web_window = nullptr;

extern "C" void kewo_web_window_access(uint8_t* p, uint32_t n, bool store) {
    using namespace pc::bios;
    Window& w = win();
    take_pending(w);
    const uint32_t at = uint32_t(p - a000());
    n = std::min(n, plane - at);
    if (store) {
        pending_at = at;
        pending_bytes = n;
        return;
    }
    uint8_t* win_bytes = a000();
    for (uint32_t j = at; j < at + n; ++j) win_bytes[j] = w.before[j] = w.file[scratch_at + j] = step_read(j);
}

namespace pc::bios {
namespace {
void watch(bool on) { kewo_web_window = on ? a000() : nullptr; }
}  // namespace
}  // namespace pc::bios
#endif

namespace pc::bios {
namespace {

bool step(bool on) {
#if defined(__EMSCRIPTEN__)
    (void)on;
    return false;
#else
    return memory::step_a000(on ? &stepped_card : nullptr) && on;
#endif
}

void show(Window& w, Shows s, int which) {
    if (s == w.shows && (s != Shows::plane || which == w.which)) return;
    flush(w);
    if (w.stepped) w.stepped = step(false);
#if defined(__EMSCRIPTEN__)
    watch(false);
#endif
    bool ok = true;
    switch (s) {
    case Shows::own: ok = memory::map_a000(-1, 0); break;
    case Shows::plane: ok = memory::map_a000(w.fd, uint64_t(which) * plane); break;
    case Shows::scratch:
        ok = memory::map_a000(w.fd, scratch_at);
        w.stepped = ok && step(true);
        refresh(w);
        break;
    }
    w.shows = ok ? s : Shows::own;
    w.which = which;
#if defined(__EMSCRIPTEN__)
    watch(w.shows == Shows::scratch);
#endif
}


// After a mode set through the BIOS. The 16-colour modes' pages in the
// planes as the BIOS lays them out: 0Dh 2000h bytes a page, 0Eh 4000h,
// 10h 8000h, 12h one.
void vga_window_mode_of(Window& w, int mode) {
    w.mode13 = mode == 0x13;
    w.used = false;
    w.synced_visual = 0;
    w.synced_start = 0;
    switch (mode) {
    case 0x0D: w.page16 = 0x2000; break;
    case 0x0E: w.page16 = 0x4000; break;
    case 0x10: w.page16 = 0x8000; break;
    case 0x12: w.page16 = 0x10000; break;
    default: w.page16 = 0; break;
    }
    if (w.page16 && make_file(w)) {
        if (w.shows == Shows::scratch) refresh(w);
        else show(w, Shows::scratch, 0);
    }
    if (w.page16 && w.shows != Shows::scratch) w.page16 = 0;   // no file: the window stays plain memory
}

// The graphics library sets its modes in the video module alone: the card
// follows when it is next looked at.
void follow_video(Window& w) {
    const bool sixteen = video::kind() == video::Kind::graphics && video::colours() == 16;
    const int h = video::height(), wd = video::width();
    const int mode = !sixteen ? 0 : h >= 480 ? 0x12 : h >= 350 ? 0x10 : wd >= 640 ? 0x0E : 0x0D;
    const uint32_t page16 = mode == 0x12 ? 0x10000 : mode == 0x10 ? 0x8000 : mode == 0x0E ? 0x4000 : mode ? 0x2000 : 0;
    if (page16 == w.page16) return;
    if (!sixteen) {
        show(w, Shows::own, 0);
        w.page16 = 0;
        return;
    }
    vga::set_bios_mode(vga::card(), mode);
    vga_window_mode_of(w, mode);
}

// The 16-colour page shown is the library's visual page and the CRTC's
// start address alike, as the BIOS lays the pages out: whichever moved
// since they were last made one moves the other. A start address between
// pages leaves the visual page as it was: the picture is then composed from
// the scan (video_planar.cpp).
void sync_pages(Window& w) {
    if (!w.page16) return;
    vga::Vga& c = vga::card();
    const int visual = video::visual_page();
    if (visual != w.synced_visual) {
        const uint32_t start = uint32_t(visual) * w.page16;
        c.crtc[0x0C] = uint8_t(start >> 8);
        c.crtc[0x0D] = uint8_t(start);
        c.retrace();
    } else if (c.shown_start() != w.synced_start) {
        const uint32_t start = c.shown_start();
        if (start % w.page16 == 0) video::set_visual_page(int(start / w.page16));
    }
    w.synced_visual = video::visual_page();
    w.synced_start = c.shown_start();
}

// The text screen as the CRTC shows it, while the card's shape is the
// video module's (mode 03h's registers, 80 columns): the start address,
// offset, preset row scan and pel panning.
bool text_origin(video::TextOrigin& o) {
    const vga::Vga& c = vga::card();
    if (video::kind() != video::Kind::text || c.shape().layout != vga::Layout::text) return false;
    const vga::Vga::TextView t = c.text_view();
    if (t.columns != video::text_columns() || t.cell_height != video::text_cell_height()) return false;
    o.first_byte = t.first_byte;
    o.row_bytes = t.row_bytes;
    o.first_line = std::min(t.first_line, t.cell_height - 1);
    o.pan = std::min(t.pan, 7);   // the cells are drawn 8 dots wide
    return true;
}

// The 16-colour picture as the CRTC scans it, while the card's shape is
// the library's mode.
bool planar_view(video::PlanarView& o) {
    const Window& w = win();
    const vga::Vga& c = vga::card();
    if (!w.page16 || video::kind() != video::Kind::graphics || video::colours() != 16 ||
        c.shape().layout != vga::Layout::planar16)
        return false;
    const vga::Vga::PlanarScan s = c.planar_scan();
    o.start = s.start;
    o.row_step = s.row_step;
    o.page_bytes = w.page16;
    o.addressing = s.addressing;
    o.pan = s.pan;
    o.row_lines = s.row_lines;
    o.first_line = s.first_line;
    o.line_step = s.line_step;
    o.line_compare = s.line_compare;
    o.split_unpanned = s.split_unpanned;
    for (int p = 0; p < 4; ++p) o.planes[p] = c.planes[p].data();
    return true;
}

// Before a publish: what the program stored since the last port write.
void before_publish() {
    Window& w = win();
    memory::window_out();   // the program's stores into the plane shown
    follow_video(w);
    if (video::kind() == video::Kind::text) vga::card().retrace();
    if (w.page16) {
        vga::card().retrace();   // at the display's rate, if the program never looked at 3DAh
        sync_pages(w);
    }
    if (w.shows != Shows::scratch) return;
    flush(w);
    if (w.page16 && w.used && !w.stepped) refresh(w);   // the library may have drawn since
}

void paint(uint8_t* page, int w, int h) {
    Window& v = win();
    vga::Vga& c = vga::card();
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

}  // namespace

// Before a port write to the card: stores made under the registers as they are.
void vga_window_flush() { flush(win()); }

// Before a port read of the card, and at each retrace: the start address
// and the library's visual page one.
void vga_window_sync() {
    Window& w = win();
    follow_video(w);
    sync_pages(w);
}

// After a port write to the card: the window and the picture as the
// registers now say.
void vga_window_update() {
    Window& w = win();
    vga::Vga& c = vga::card();
    follow_video(w);
    if (w.page16) w.used = true;
    if (w.shows == Shows::scratch && (c.gc[4] & 3) != w.read_map) refresh(w);
    if (!w.mode13) return;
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
    w.page16 = 0;
}

void vga_window_mode(int mode) { vga_window_mode_of(win(), mode); }

// Power-on: the window is the PC's memory's own (memory's reset mapped it).
void vga_window_install() {
    Window& w = win();
    w.shows = Shows::own;
    w.stepped = false;   // memory's reset ended it
#if defined(__EMSCRIPTEN__)
    watch(false);
#endif
    w.card_picture = false;
    w.mode13 = false;
    w.page16 = 0;
    video::set_publish_hook(before_publish);
    video::set_text_origin_hook(text_origin);
    video::set_planar_view_hook(planar_view);
}

}  // namespace pc::bios

// The VGA below the BIOS: its register file, four 64 KB planes with their
// latches, and a renderer from the planes to palette indices; and the
// extended BIOS's 256-colour banked modes over a larger linear memory.
// Self-contained: nothing here knows the rest of the PC. The video module
// routes ports and the A000 window here and publishes what render() gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc::vga {

constexpr uint32_t plane_bytes = 0x10000;

// A rectangle of the displayed picture, inclusive corners.
struct Span {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool empty() const { return x1 < x0 || y1 < y0; }
};

enum class Layout {
    text,      // attribute controller in alphanumeric mode: the text module draws it
    planar16,  // 4 bits a pixel, one from each plane
    packed256  // 8 bits a pixel, four pixels an address across the planes
};

// The shape the registers give the picture now.
struct Shape {
    Layout layout = Layout::text;
    int width = 0, height = 0;  // in pixels of the mode (320 in mode 13h; 720x400 in 80x25 text)
    int scan_lines = 0;         // lines the CRTC shows (400 in mode 13h)
};

// One 64 KB plane: the card's own memory or memory it was given.
class Plane {
public:
    uint8_t& operator[](size_t i) { return p_[i]; }
    const uint8_t& operator[](size_t i) const { return p_[i]; }
    uint8_t* data() { return p_; }
    const uint8_t* data() const { return p_; }
    uint8_t* begin() { return p_; }
    uint8_t* end() { return p_ + plane_bytes; }
    static constexpr size_t size() { return plane_bytes; }

private:
    friend class Vga;
    uint8_t* p_ = nullptr;
};

class Vga {
public:
    Vga() : own_(4 * size_t(plane_bytes), 0) {
        use_memory(nullptr);
        reset();
    }
    Vga(const Vga&) = delete;
    Vga& operator=(const Vga&) = delete;
    // The planes in `memory` (4 x 64 KB, plane p at p x 64 KB: a mapping the
    // A000 window can show plane by plane), or null: the card's own. The
    // bytes are copied across.
    void use_memory(uint8_t* memory);
    // Power-on: every register 0, planes cleared, flip-flop at the index,
    // colour I/O addresses (3Dxh), DAC mask FFh.
    void reset();

    // Port-level access. Unknown ports read FFh and ignore writes; owns()
    // says which ports are ours (3C0h-3C6h, 3CAh, 3CCh, 3CEh/3CFh, the
    // CRTC and status ports of the I/O base the miscellaneous output picks).
    static bool owns(uint16_t port);
    uint8_t in(uint16_t port);
    void out(uint16_t port, uint8_t value);
    // A word write is the index then the data (3C4h, 3CEh, 3D4h pairs).
    void outw(uint16_t port, uint16_t value);

    // The CPU's window into video memory. offset is from A0000h; window()
    // says what the graphics controller's memory map decodes (-1 outside).
    int window(uint32_t physical) const;
    uint8_t read(uint32_t offset);
    uint8_t peek(uint32_t offset) const;   // what read() gives, the latches untouched
    void write(uint32_t offset, uint8_t value);

    // The picture. render() fills w x h palette indices (through the
    // attribute controller's palette, colour select and plane enable, then
    // the DAC mask) at out with `stride` bytes a row, for the rectangle at
    // (x, y) of the picture; what lies outside the picture is 0.
    Shape shape() const;
    void render(uint8_t* out, int stride, int x, int y, int w, int h) const;
    // The text screen as the CRTC shows it, for the module that draws text:
    // the byte offset into B800h of the first cell shown, the bytes a row,
    // the cell's scan lines and the first of them shown (preset row scan),
    // the pixels the picture moves left (pel panning: 9-dot cells read 8 as
    // 0 and 0-7 as 1-8), and the cells a row and rows shown.
    struct TextView {
        uint32_t first_byte = 0, row_bytes = 0;
        int cell_height = 0, first_line = 0, pan = 0, columns = 0, rows = 0;
    };
    TextView text_view() const;
    // A 16-colour picture as the CRTC scans it: the counter of the first
    // row (byte panning in) and its step a row of addresses, the addressing
    // (0 bytes, 1 words with bit 13 into bit 0, 2 words with bit 15, 3
    // doublewords), the pixels the picture moves left, the scan lines of a
    // row of addresses (maximum scan line + 1, counted after any doubling)
    // and the first shown (preset row scan), the scan lines a line is (2
    // when doubled), and the line compare (below it unpanned if asked).
    struct PlanarScan {
        uint32_t start = 0, row_step = 0;
        int addressing = 0, pan = 0, row_lines = 1, first_line = 0, line_step = 1, line_compare = 0;
        bool split_unpanned = false;
    };
    PlanarScan planar_scan() const;
    // The vertical retrace: the start address and pel panning written since
    // take effect now, as the CRTC latches them.
    void retrace();

    // What changed since the last call: the rows of the picture written
    // through the window, or all of it after a register that shapes it.
    Span take_changes();
    void invalidate() { all_changed_ = true; }

    // Register file, for the BIOS and tests (index masked to the file's size).
    uint8_t seq[8] = {};
    uint8_t gc[16] = {};
    uint8_t crtc[32] = {};
    uint8_t attr[32] = {};
    uint8_t misc = 0;
    uint8_t dac_mask = 0xFF;
    uint8_t seq_index = 0, gc_index = 0, crtc_index = 0;
    uint8_t attr_index = 0;     // bits 0-4 the register, bit 5 the display enabled
    bool attr_data = false;     // the flip-flop: the next 3C0h write is data
    uint8_t input_status = 0;   // bits 3DAh returns; the video module keeps the retrace in them
    uint8_t latch[4] = {};
    Plane planes[4];

    // The start address and pel panning the display uses (latched at retrace).
    uint16_t shown_start() const { return shown_start_; }

private:
    uint32_t plane_address(uint32_t offset, int& plane_pick) const;
    void mark(uint32_t address);
    int rows_of(uint32_t address_lo, uint32_t address_hi) const;
    uint16_t start_register() const { return uint16_t(crtc[0x0C] << 8 | crtc[0x0D]); }

    uint16_t shown_start_ = 0;
    uint8_t shown_pan_ = 0;
    bool all_changed_ = true;
    uint32_t dirty_lo_ = 1, dirty_hi_ = 0;   // plane addresses written (lo > hi: none)
    std::vector<uint8_t> own_;
};

// Keeping the planes and a byte-a-pixel copy of them one picture: a
// 16-colour page as the graphics library draws it (width pixels a row, the
// low 4 bits) and the planes from `base` (width / 8 bytes a row), the
// rectangle `r` copied one way or the other (clipped to the page). And mode
// 13h's window as plain memory (a byte at each offset) and the chain-4
// planes, the offsets [lo, hi] (clipped to 64 KB).
void planes_from_pixels(Vga& vga, uint32_t base, const uint8_t* pixels, int width, int height, Span r);
void pixels_from_planes(const Vga& vga, uint32_t base, uint8_t* pixels, int width, int height, Span r);
void planes_from_chain4(Vga& vga, const uint8_t* window, uint32_t lo, uint32_t hi);
void chain4_from_planes(const Vga& vga, uint8_t* window, uint32_t lo, uint32_t hi);

// The BIOS's register sets for modes 03h (80x25 text), 0Dh, 0Eh, 10h, 12h
// and 13h; false for other modes (nothing changed). Clears the planes unless keep.
bool set_bios_mode(Vga& vga, int mode, bool keep = false);

// The one card the PC's port and memory handlers talk to.
Vga& card();
uint8_t vga_in(uint16_t port);
void vga_out(uint16_t port, uint8_t value);
void vga_outw(uint16_t port, uint16_t value);

// ---- The extended BIOS (version 1.2) for 256-colour banked modes ----

constexpr uint16_t vbe_version = 0x0102;
constexpr uint32_t vbe_memory = 2u << 20;    // 2 MB
constexpr uint32_t vbe_window = 0x10000;     // window A: 64 KB at A000h, 64 KB granularity

struct VbeMode {
    uint16_t number;
    int width, height;
};
// 100h 640x400, 101h 640x480, 103h 800x600, 105h 1024x768; null if not ours.
const VbeMode* vbe_find(uint16_t mode);
// The mode list a controller block points to: words, FFFFh last.
size_t vbe_mode_list(uint8_t* out, size_t size);
extern const char vbe_oem[];   // NUL-terminated

// 4F00h: the 256-byte controller block, with far pointers (segment << 16 |
// offset) to the OEM string and the mode list where the caller put them.
// False (nothing written) if size < 256.
bool vbe_controller_info(uint8_t* out, size_t size, uint32_t oem_ptr, uint32_t modes_ptr,
                         uint32_t memory = vbe_memory);
// 4F01h: the 256-byte mode block; window_fn is the far pointer a program
// may call instead of 4F05h. False (nothing written) for another mode or size < 256.
bool vbe_mode_info(uint16_t mode, uint8_t* out, size_t size, uint32_t window_fn,
                   uint32_t memory = vbe_memory);

// The registers of one call, as int 10h has them on entry and gives back.
struct VbeRegs {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};

class Vbe {
public:
    // The memory is its own, or the caller's (a mapping the A000 window can
    // show bank by bank), at least 1 MB; a smaller one is not used.
    Vbe() : own_(vbe_memory, 0), mem_(own_.data()), size_(own_.size()) {}
    Vbe(uint8_t* memory, size_t size)
        : own_(memory && size >= (1u << 20) ? 0 : vbe_memory, 0),
          mem_(own_.empty() ? memory : own_.data()), size_(own_.empty() ? size : own_.size()) {}
    Vbe(const Vbe&) = delete;
    Vbe& operator=(const Vbe&) = delete;
    uint8_t* memory() { return mem_; }
    const uint8_t* memory() const { return mem_; }
    size_t memory_size() const { return size_; }

    // 4F02h: false for a mode that is not ours (nothing changed). Bit 15
    // keeps memory; the window at 0, line length the width, start 0.
    bool set_mode(uint16_t mode);
    void leave() { mode_ = nullptr; }   // a VGA mode was set
    const VbeMode* mode() const { return mode_; }
    uint16_t mode_number() const { return number_; }   // as set, bit 15 included

    // 4F05h: window 0 (A) only; position in 64 KB units within memory.
    bool set_bank(int window, uint32_t position);
    uint32_t bank() const { return bank_; }
    // 4F06h: the logical line at least the mode's width, at most what lets
    // the mode's height fit in memory. False (unchanged) past that.
    bool set_line_pixels(uint32_t pixels);
    uint32_t line_bytes() const { return line_; }
    uint32_t max_lines() const { return line_ ? uint32_t(size_ / line_) : 0; }
    // 4F07h: false (unchanged) if the picture would run past memory.
    bool set_display_start(uint32_t x, uint32_t y);
    uint32_t start_x() const { return start_x_; }
    uint32_t start_y() const { return start_y_; }

    // The program's window at A000h: offset 0-FFFFh into the bank.
    uint8_t read(uint32_t offset) const;
    void write(uint32_t offset, uint8_t value);

    // Mode-sized picture from the display start, as VGA render (no mode: 0s).
    void render(uint8_t* out, int stride, int x, int y, int w, int h) const;
    Span take_changes();

    // The 4Fh functions of int 10h: AX back as 004Fh on success, 014Fh on a
    // failure, and 0x4F?? with AH=2/3 as documented. buffer is ES:DI (256
    // bytes) for 00h and 01h, and oem/modes/window_fn are far pointers
    // where the BIOS keeps those. A VGA mode through 02h is the caller's.
    void call(VbeRegs& r, uint8_t* buffer, size_t size, uint32_t oem_ptr, uint32_t modes_ptr,
              uint32_t window_fn);

private:
    std::vector<uint8_t> own_;
    uint8_t* mem_;
    size_t size_;
    const VbeMode* mode_ = nullptr;
    uint16_t number_ = 0;
    uint32_t bank_ = 0, line_ = 0, start_x_ = 0, start_y_ = 0;
    bool all_changed_ = true;
    uint32_t dirty_lo_ = 1, dirty_hi_ = 0;
};

}  // namespace pc::vga

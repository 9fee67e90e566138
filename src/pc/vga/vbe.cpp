// The extended video BIOS, version 1.2: 256-colour packed-pixel modes in a
// 2 MB linear memory seen through one 64 KB window at A000h, the bank the
// program picks, and the blocks of 4F00h and 4F01h byte for byte.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "vga.h"

namespace pc::vga {

namespace {

// Lookup, mode list and mode information all run from this table. A pixel is one byte, so 1024 x
// 768 takes 786432 bytes.
const VbeMode vbe_modes[] = {
    {0x100, 640, 400},
    {0x101, 640, 480},
    {0x103, 800, 600},
    {0x105, 1024, 768},
};

// Low byte first whatever the host's order, as the program reading the block expects.
void put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void put32(uint8_t* p, uint32_t v) {
    put16(p, uint16_t(v));
    put16(p + 2, uint16_t(v >> 16));
}

// AL 4Fh says the function is supported; AH is 0 for success and 1 for failure.
constexpr uint16_t ok = 0x004F, failed = 0x014F;

}  // namespace

const char vbe_oem[] = "KEWO emulated VGA";

// The nine low bits are the number, the higher ones flags: 0x8101 finds mode 0x101.
const VbeMode* vbe_find(uint16_t mode) {
    for (const auto& m : vbe_modes)
        if (m.number == (mode & 0x1FF)) return &m;
    return nullptr;
}

// Returns the bytes written, or 0 with nothing written if they do not fit. Four modes and the
// closing 0xFFFF take 10.
size_t vbe_mode_list(uint8_t* out, size_t size) {
    const size_t need = (std::size(vbe_modes) + 1) * 2;
    if (size < need) return 0;
    size_t i = 0;
    for (const auto& m : vbe_modes) put16(out + 2 * i++, m.number);
    put16(out + 2 * i, 0xFFFF);
    return need;
}

bool vbe_controller_info(uint8_t* out, size_t size, uint32_t oem_ptr, uint32_t modes_ptr,
                         uint32_t memory) {
    if (size < 256) return false;
    std::memset(out, 0, 256);
    std::memcpy(out, "VESA", 4);
    put16(out + 0x04, vbe_version);
    put32(out + 0x06, oem_ptr);
    put32(out + 0x0A, 0);   // capabilities: a fixed 6-bit DAC
    put32(out + 0x0E, modes_ptr);
    // Counted in 64 KB blocks: 2 MB is stored as 32.
    put16(out + 0x12, uint16_t(std::min<uint32_t>(memory / 0x10000, 0xFFFF)));
    return true;
}

bool vbe_mode_info(uint16_t mode, uint8_t* out, size_t size, uint32_t window_fn, uint32_t memory) {
    const VbeMode* m = vbe_find(mode);
    if (!m || size < 256) return false;
    std::memset(out, 0, 256);
    // Supported, extended fields valid, colour, graphics (no BIOS text output).
    put16(out + 0x00, 0x001B);
    out[0x02] = 0x07;   // window A: exists, readable, writable
    out[0x03] = 0x00;   // no window B
    // Granularity equals the window's size, so each bank number moves on by one whole window, as
    // set_bank() reckons.
    put16(out + 0x04, uint16_t(vbe_window / 1024));   // granularity, KB
    put16(out + 0x06, uint16_t(vbe_window / 1024));   // size, KB
    put16(out + 0x08, 0xA000);
    put16(out + 0x0A, 0x0000);
    put32(out + 0x0C, window_fn);
    put16(out + 0x10, uint16_t(m->width));   // bytes per scan line
    put16(out + 0x12, uint16_t(m->width));
    put16(out + 0x14, uint16_t(m->height));
    out[0x16] = 8;    // character cell
    out[0x17] = 16;
    out[0x18] = 1;    // planes
    out[0x19] = 8;    // bits per pixel
    out[0x1A] = 1;    // banks
    out[0x1B] = 4;    // packed pixel
    out[0x1C] = 0;    // bank size
    const uint32_t pages = memory / (uint32_t(m->width) * uint32_t(m->height));
    // The field holds the pages beyond the first: 2 MB over 640 x 400 is 8, stored as 7. The clamp
    // keeps the result within a byte.
    out[0x1D] = uint8_t(std::clamp<uint32_t>(pages, 1, 256) - 1);
    return true;
}

bool Vbe::set_mode(uint16_t mode) {
    const VbeMode* m = vbe_find(mode);
    if (!m || (mode & 0x1FF) < 0x100) return false;
    mode_ = m;
    number_ = mode;
    // Bit 15 of the number asks for memory to be kept. It stays in number_ and is taken off when
    // function 03h reports the mode.
    if (!(mode & 0x8000)) std::fill(mem_, mem_ + size_, uint8_t(0));
    bank_ = 0;
    line_ = uint32_t(m->width);
    start_x_ = start_y_ = 0;
    all_changed_ = true;
    return true;
}

bool Vbe::set_bank(int window, uint32_t position) {
    // The window's first byte must lie inside memory: with 2 MB, banks 0 to 31 pass and 32 fails.
    // The product is taken in 64 bits so that a large position cannot wrap into range.
    if (!mode_ || window != 0 || uint64_t(position) * vbe_window >= size_) return false;
    bank_ = position;
    return true;
}

bool Vbe::set_line_pixels(uint32_t pixels) {
    if (!mode_) return false;
    // A shorter line than the mode's width is raised to it, not refused. Function 06h returns the
    // length in force, so the program has to use that one.
    pixels = std::max(pixels, uint32_t(mode_->width));
    if (uint64_t(pixels) * uint64_t(mode_->height) > size_) return false;
    line_ = pixels;
    all_changed_ = true;
    return true;
}

bool Vbe::set_display_start(uint32_t x, uint32_t y) {
    if (!mode_) return false;
    // The end of the last visible line, one past its final pixel. At 640 x 480 with y 480 it is
    // 959 * 640 + 640 = 614400, which fits in 2 MB.
    const uint64_t last = (uint64_t(y) + uint64_t(mode_->height) - 1) * line_ + x + uint64_t(mode_->width);
    if (x >= line_ || last > size_) return false;
    start_x_ = x;
    start_y_ = y;
    all_changed_ = true;
    return true;
}

uint8_t Vbe::read(uint32_t offset) const {
    // The offset wraps inside the window, and the mask needs vbe_window to be a power of two. Bank
    // 2 with offset 0x10 is address 0x20010.
    const uint64_t a = uint64_t(bank_) * vbe_window + (offset & (vbe_window - 1));
    return a < size_ ? mem_[a] : 0xFF;
}

void Vbe::write(uint32_t offset, uint8_t value) {
    const uint64_t a = uint64_t(bank_) * vbe_window + (offset & (vbe_window - 1));
    if (a >= size_) return;
    mem_[a] = value;
    // The range is in memory addresses, not window offsets, so it holds across bank switches.
    const auto a32 = uint32_t(a);
    if (dirty_lo_ > dirty_hi_) {
        dirty_lo_ = dirty_hi_ = a32;
    } else {
        dirty_lo_ = std::min(dirty_lo_, a32);
        dirty_hi_ = std::max(dirty_hi_, a32);
    }
}

void Vbe::render(uint8_t* out, int stride, int x, int y, int w, int h) const {
    if (w <= 0 || h <= 0) return;
    for (int row = 0; row < h; ++row) {
        uint8_t* o = out + size_t(row) * size_t(stride);
        const int py = y + row;
        if (!mode_ || py < 0 || py >= mode_->height) {
            std::memset(o, 0, size_t(w));
            continue;
        }
        // The columns inside both the mode's width and memory, copied as one run.
        const uint64_t line = (uint64_t(start_y_) + uint64_t(py)) * line_ + start_x_;
        const int64_t from = std::max<int64_t>(x, 0);
        int64_t to = std::min<int64_t>(int64_t(x) + w, mode_->width);
        // A row starting past the end of memory copies nothing, and one that crosses it is cut
        // there; the rest of the row stays 0.
        if (line >= size_) to = from;
        else to = std::min<int64_t>(to, int64_t(size_ - line));
        std::memset(o, 0, size_t(w));
        if (to > from) std::memcpy(o + (from - x), mem_ + line + uint64_t(from), size_t(to - from));
    }
}

Span Vbe::take_changes() {
    Span span;
    if (mode_) {
        const int w = mode_->width, h = mode_->height;
        if (all_changed_) {
            span = {0, 0, w - 1, h - 1};
        } else if (dirty_lo_ <= dirty_hi_) {
            const uint64_t first = uint64_t(start_y_) * line_ + start_x_;
            if (dirty_hi_ >= first) {
                // Writes that began before the display start count from its first pixel.
                const uint64_t lo = dirty_lo_ > first ? dirty_lo_ - first : 0;
                // Addresses 1300 to 2000 with 640 a line are rows 2 to 3. A range wholly below the
                // picture leaves the span untouched, yet the marks are cleared all the same.
                const uint64_t y0 = lo / line_, y1 = (dirty_hi_ - first) / line_;
                if (y0 < uint64_t(h)) span = {0, int(y0), w - 1, int(std::min<uint64_t>(y1, uint64_t(h) - 1))};
            }
        }
    }
    all_changed_ = false;
    dirty_lo_ = 1;
    dirty_hi_ = 0;
    return span;
}

// Carries out the function in AL on the registers in place. The two information functions need a
// buffer and fail on null; the others ignore it.
void Vbe::call(VbeRegs& r, uint8_t* buffer, size_t size, uint32_t oem_ptr, uint32_t modes_ptr,
               uint32_t window_fn) {
    const uint8_t function = uint8_t(r.ax);
    const uint8_t bl = uint8_t(r.bx), bh = uint8_t(r.bx >> 8);
    auto status = [&](bool good) { r.ax = good ? ok : failed; };
    switch (function) {
        case 0x00: status(buffer && vbe_controller_info(buffer, size, oem_ptr, modes_ptr, uint32_t(size_))); break;
        case 0x01: status(buffer && vbe_mode_info(r.cx, buffer, size, window_fn, uint32_t(size_))); break;
        case 0x02: status(set_mode(r.bx)); break;
        case 0x03:
            status(mode_ != nullptr);
            if (mode_) r.bx = number_ & 0x7FFF;
            break;
        case 0x05:
            if (bh == 0x00) {
                status(set_bank(bl, r.dx));
            } else if (bh == 0x01) {
                status(mode_ && bl == 0);
                if (mode_ && bl == 0) r.dx = uint16_t(bank_);
            } else {
                status(false);
            }
            break;
        case 0x06:
            // BL 0 sets the length and BL 1 asks for it; both answer through the same registers,
            // with BX in bytes and CX in pixels.
            if (bl == 0x00 ? set_line_pixels(r.cx) : (bl == 0x01 && mode_)) {
                r.ax = ok;
                r.bx = uint16_t(line_);
                r.cx = uint16_t(line_);   // a byte a pixel
                r.dx = uint16_t(std::min<uint32_t>(max_lines(), 0xFFFF));
            } else {
                status(false);
            }
            break;
        case 0x07:
            // BL 80h is handled just as 0, with the new start taking effect at once.
            if (bl == 0x00 || bl == 0x80) {
                status(set_display_start(r.cx, r.dx));
            } else if (bl == 0x01 && mode_) {
                r.ax = ok;
                r.bx = 0;
                r.cx = uint16_t(start_x_);
                r.dx = uint16_t(start_y_);
            } else {
                status(false);
            }
            break;
        default:
            break;   // not supported: AL stays the function, never 4Fh
    }
}

}  // namespace pc::vga

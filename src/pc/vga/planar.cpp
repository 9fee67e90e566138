// The VGA's registers, its planar memory as the CPU sees it through the
// graphics controller, and the picture the CRTC and attribute controller
// make of the planes.
#include <algorithm>
#include <cstring>

#include "vga.h"

namespace pc::vga {

namespace {

// Graphics controller registers.
enum : int { gc_set_reset, gc_enable_sr, gc_compare, gc_rotate, gc_read_map, gc_mode, gc_misc, gc_dont_care, gc_bit_mask };

// Spreads one plane's bit of a 4-bit colour over a whole byte, eight pixels alike: expand(0x5, 2)
// is 0xFF and expand(0x5, 1) is 0x00.
uint8_t expand(uint8_t bits, int plane) { return (bits >> plane) & 1 ? 0xFF : 0x00; }

// The bits shifted out on the right come back on the left: 0x81 by 1 gives 0x40 | 0x80 = 0xC0.
uint8_t rotate_right(uint8_t v, int n) {
    n &= 7;
    return n ? uint8_t(v >> n | v << (8 - n)) : v;
}

// Combines with the latch, not with the byte now in memory, so the result depends on the last
// read(). Function 0 passes the data through.
uint8_t apply(int function, uint8_t data, uint8_t latch) {
    switch (function & 3) {
        case 1: return data & latch;
        case 2: return data | latch;
        case 3: return data ^ latch;
        default: return data;
    }
}

}  // namespace

// With every register at zero the attribute mode says text and the sequencer odd/even addressing,
// until set_bios_mode() or the program loads real values. A dirty range of 1 to 0, low above high,
// is the empty one that mark() and take_changes() test for.
void Vga::reset() {
    std::memset(seq, 0, sizeof seq);
    std::memset(gc, 0, sizeof gc);
    std::memset(crtc, 0, sizeof crtc);
    std::memset(attr, 0, sizeof attr);
    misc = 0x01;   // colour I/O addresses
    dac_mask = 0xFF;
    seq_index = gc_index = crtc_index = 0;
    attr_index = 0;
    attr_data = false;
    input_status = 0;
    std::memset(latch, 0, sizeof latch);
    for (auto& p : planes) std::fill(p.begin(), p.end(), uint8_t(0));
    shown_start_ = 0;
    shown_pan_ = 0;
    all_changed_ = true;
    dirty_lo_ = 1;
    dirty_hi_ = 0;
}

// The four planes lie one after another, so the caller's block must hold 4 * plane_bytes and
// outlive its use here: the pointer is kept. Null goes back to own_. What the planes held moves
// along with them.
void Vga::use_memory(uint8_t* memory) {
    uint8_t* to = memory ? memory : own_.data();
    for (int p = 0; p < 4; ++p) {
        uint8_t* at = to + size_t(p) * plane_bytes;
        if (planes[p].p_ && planes[p].p_ != at) std::memmove(at, planes[p].p_, plane_bytes);
        planes[p].p_ = at;
    }
}

// The DAC's ports 3C7h to 3C9h are absent, so they give false although the pixel mask at 3C6h is
// answered here.
bool Vga::owns(uint16_t port) {
    switch (port) {
        case 0x3C0: case 0x3C1: case 0x3C2: case 0x3C4: case 0x3C5: case 0x3C6:
        case 0x3CA: case 0x3CC: case 0x3CE: case 0x3CF:
        case 0x3B4: case 0x3B5: case 0x3BA: case 0x3D4: case 0x3D5: case 0x3DA:
            return true;
        default:
            return false;
    }
}

// Index registers read back whole, while the data ports use just their low bits to pick an entry.
// A port with nothing behind it reads 0xFF.
uint8_t Vga::in(uint16_t port) {
    // The CRTC and status answer at 3Dxh or 3Bxh as the miscellaneous output's bit 0 says.
    const uint16_t base = (misc & 1) ? 0x3D0 : 0x3B0;
    if ((port & 0xFFF0) == 0x3B0 || (port & 0xFFF0) == 0x3D0) {
        if ((port & 0xFFF0) != base) return 0xFF;
        switch (port & 0xF) {
            case 0x4: return crtc_index;
            case 0x5: return crtc[crtc_index & 0x1F];
            // Reading the status sets the attribute controller back to expecting an index, so a
            // program reads it before it writes 3C0h. A read at the address range not selected has
            // returned above and leaves attr_data alone.
            case 0xA: attr_data = false; return input_status;
            default: return 0xFF;
        }
    }
    switch (port) {
        case 0x3C0: return attr_index;
        case 0x3C1: return attr[attr_index & 0x1F];
        case 0x3C2: return 0x00;   // input status 0: no switch sense, no CRT interrupt
        case 0x3C4: return seq_index;
        case 0x3C5: return seq[seq_index & 7];
        case 0x3C6: return dac_mask;
        case 0x3CA: return 0x00;   // feature control
        case 0x3CC: return misc;
        case 0x3CE: return gc_index;
        case 0x3CF: return gc[gc_index & 0xF];
        default: return 0xFF;
    }
}

// Registers that shape the picture set all_changed_, for a full redraw at the next take_changes().
// Those that steer just the CPU's access to memory do not.
void Vga::out(uint16_t port, uint8_t value) {
    const uint16_t base = (misc & 1) ? 0x3D0 : 0x3B0;
    if ((port & 0xFFF0) == 0x3B0 || (port & 0xFFF0) == 0x3D0) {
        if ((port & 0xFFF0) != base) return;
        if ((port & 0xF) == 0x4) {
            crtc_index = value;
        } else if ((port & 0xF) == 0x5) {
            const int i = crtc_index & 0x1F;
            // Bit 7 of the vertical retrace end protects 0-7, but for the line compare's bit 8.
            if ((crtc[0x11] & 0x80) && i <= 7) {
                // Bit 4 is taken from the new value and the rest stays: with 0x1F stored, writing
                // 0x00 leaves 0x0F.
                if (i == 7) crtc[7] = uint8_t((crtc[7] & ~0x10) | (value & 0x10));
            } else {
                crtc[i] = value;
            }
            all_changed_ = true;
        }
        return;   // 3xAh writes are the feature control: ignored
    }
    switch (port) {
        case 0x3C0:
        case 0x3C1:   // taken as 3C0h, so a word write to 3C0h gives index and data
            // One port takes index and data in turn, attr_data telling which is due. Bit 5 is kept
            // in attr_index because render() reads it as the palette being in the display's hands.
            if (!attr_data) {
                attr_index = value & 0x3F;
            } else {
                const int i = attr_index & 0x1F;
                // While the display reads the palette (bit 5), its 16 registers are locked.
                if (!(i < 0x10 && (attr_index & 0x20))) attr[i] = value;
            }
            attr_data = !attr_data;
            all_changed_ = true;
            break;
        case 0x3C2: misc = value; all_changed_ = true; break;
        case 0x3C4: seq_index = value; break;
        case 0x3C5:
            seq[seq_index & 7] = value;
            // Register 1 holds the screen-off bit and the character width, which the picture
            // depends on; the map mask and memory mode affect CPU access.
            if ((seq_index & 7) == 1) all_changed_ = true;
            break;
        case 0x3C6: dac_mask = value; all_changed_ = true; break;
        case 0x3CE: gc_index = value; break;
        case 0x3CF:
            gc[gc_index & 0xF] = value;
            // Bit 6 of the mode register chooses the 256-colour layout in scan_of(), so this one
            // graphics register can change the picture without a memory write.
            if ((gc_index & 0xF) == gc_mode) all_changed_ = true;
            break;
        default: break;
    }
}

// The low byte goes first, so an index and data pair works in one write: outw(0x3C4, 0x0F02)
// selects sequencer register 2 and then stores 0x0F in it.
void Vga::outw(uint16_t port, uint16_t value) {
    out(port, uint8_t(value));
    out(uint16_t(port + 1), uint8_t(value >> 8));
}

// Returns the offset into the window, or -1 when the address is outside it. With gc_misc at 0x05
// the select is 1, so A1234h gives 0x1234; text mode 03h has 0x0E, select 3, the window at B8000h.
int Vga::window(uint32_t physical) const {
    // Memory map select: A0000h 128 KB, A0000h 64 KB, B0000h 32 KB, B8000h 32 KB.
    static const uint32_t start[4] = {0xA0000, 0xA0000, 0xB0000, 0xB8000};
    static const uint32_t size[4] = {0x20000, 0x10000, 0x8000, 0x8000};
    const int m = (gc[gc_misc] >> 2) & 3;
    if (physical < start[m] || physical >= start[m] + size[m]) return -1;
    return int(physical - start[m]);
}

// The plane address a CPU offset reaches, and the planes it may write
// (plane_pick: a mask) before the map mask.
uint32_t Vga::plane_address(uint32_t offset, int& plane_pick) const {
    // Offset 5 reaches plane 1 at address 4. The address keeps its place instead of being divided
    // by four, which matches the doubleword addressing memory_address() uses for display.
    if (seq[4] & 0x08) {   // chain 4: the low two bits pick the plane
        plane_pick = 1 << (offset & 3);
        return offset & 0xFFFC;
    }
    // Offset 0x101 reaches planes 1 and 3 at address 0x100.
    if (!(seq[4] & 0x04)) {   // odd/even: bit 0 picks planes 0/2 or 1/3
        plane_pick = (offset & 1) ? 0xA : 0x5;
        return offset & 0xFFFE;
    }
    plane_pick = 0xF;
    return offset & 0xFFFF;
}

// All four planes are latched whatever the read mode, since write() takes its unmasked bits from
// the latches. A read therefore changes state; peek() gives the same byte without doing so.
uint8_t Vga::read(uint32_t offset) {
    int pick = 0;
    const uint32_t a = plane_address(offset, pick);
    for (int p = 0; p < 4; ++p) latch[p] = planes[p][a];
    return peek(offset);
}

uint8_t Vga::peek(uint32_t offset) const {
    int pick = 0;
    const uint32_t a = plane_address(offset, pick);
    if (gc[gc_mode] & 0x08) {
        // Read mode 1: a bit is set where every plane not cared about matches the colour compare.
        uint8_t differ = 0;
        for (int p = 0; p < 4; ++p)
            if ((gc[gc_dont_care] >> p) & 1) differ |= planes[p][a] ^ expand(gc[gc_compare], p);
        // With no plane cared about, differ stays 0 and every pixel matches: 0xFF. Comparing for
        // colour 5 on all planes sets a bit for each of the eight pixels that is exactly 5.
        return uint8_t(~differ);
    }
    // The read map register decides alone in planar addressing. Chain 4 replaces it by the
    // offset's low two bits, and odd/even replaces its bit 0 by the offset's.
    int plane = gc[gc_read_map] & 3;
    if (seq[4] & 0x08)
        plane = int(offset & 3);
    else if (!(seq[4] & 0x04))
        plane = (plane & 2) | int(offset & 1);
    return planes[plane][a];
}

// Each enabled plane gets its own byte, made from the CPU's value, the set/reset colour and the
// latches as the write mode says. Modes 0, 2 and 3 then pass through the logical function and the
// bit mask.
void Vga::write(uint32_t offset, uint8_t value) {
    int pick = 0;
    const uint32_t a = plane_address(offset, pick);
    const int planes_on = pick & seq[2] & 0xF;
    // The map mask can shut out every plane the address picks; then memory is untouched and
    // nothing is marked for redrawing.
    if (!planes_on) return;
    const int mode = gc[gc_mode] & 3;
    const int function = (gc[gc_rotate] >> 3) & 3;
    const uint8_t rotated = rotate_right(value, gc[gc_rotate] & 7);
    uint8_t mask = gc[gc_bit_mask];
    // In mode 3 the CPU's byte narrows the bit mask instead of being the data, which comes from
    // set/reset on each plane whatever gc_enable_sr holds.
    if (mode == 3) mask &= rotated;
    for (int p = 0; p < 4; ++p) {
        if (!((planes_on >> p) & 1)) continue;
        uint8_t out;
        // Mode 1 ignores the value, the function and the bit mask, so one read and one write copy
        // eight pixels through the latches.
        if (mode == 1) {
            out = latch[p];
        } else {
            uint8_t data;
            if (mode == 0)
                data = ((gc[gc_enable_sr] >> p) & 1) ? expand(gc[gc_set_reset], p) : rotated;
            else if (mode == 2)
                data = expand(value, p);
            else
                data = expand(gc[gc_set_reset], p);
            data = apply(function, data, latch[p]);
            // Bits masked off come from the latch, so a program has to read the address first to
            // preserve its neighbours. Mask 0x80, data 0xFF and latch 0x01 store 0x81.
            out = uint8_t((data & mask) | (latch[p] & ~mask));
        }
        planes[p][a] = out;
    }
    mark(a);
}

// Keeps one inclusive range that grows until take_changes() empties it. Writes at two distant
// addresses cover all between them, which costs extra redrawing but loses no change.
void Vga::mark(uint32_t address) {
    if (dirty_lo_ > dirty_hi_) {
        dirty_lo_ = dirty_hi_ = address;
    } else {
        dirty_lo_ = std::min(dirty_lo_, address);
        dirty_hi_ = std::max(dirty_hi_, address);
    }
}

namespace {

// What the CRTC and attribute controller make of the registers, for one frame.
struct Scan {
    Shape shape;
    int chars = 0;          // character clocks a line
    int repeat = 1;         // scan lines a row of the picture
    int line_compare = 0;   // scan line after which the address restarts at 0
    uint32_t row_step = 0;  // address counter per row
    uint16_t start = 0;
    int pan = 0;            // pixels
};

Scan scan_of(const Vga& v, uint16_t start, uint8_t pan_register) {
    Scan s;
    const uint8_t* c = v.crtc;
    // The text test comes first, so with the graphics bit clear the 256-colour bits count for
    // nothing.
    if (!(v.attr[0x10] & 0x01))
        s.shape.layout = Layout::text;
    else if ((v.gc[gc_mode] & 0x40) || (v.attr[0x10] & 0x40))
        s.shape.layout = Layout::packed256;
    else
        s.shape.layout = Layout::planar16;
    const bool packed = s.shape.layout == Layout::packed256;
    // The register holds one less than the count: 0x4F is 80 characters, 320 pixels when packed
    // and 640 in 16 colours.
    s.chars = c[0x01] + 1;
    s.shape.width = s.chars * (packed ? 4 : 8);
    // The ninth and tenth bits sit in the overflow register. Mode 12h has 0xDF with overflow 0x3E,
    // giving 0x1DF = 479 and so 480 lines.
    const int display_end = c[0x12] | ((c[0x07] >> 1) & 1) << 8 | ((c[0x07] >> 6) & 1) << 9;
    s.shape.scan_lines = display_end + 1;
    // Mode 13h stores 0x41, two scan lines a row, which turns its 400 lines into 200 rows. The
    // height below rounds up so that a cut last row still counts.
    s.repeat = ((c[0x09] & 0x1F) + 1) * ((c[0x09] & 0x80) ? 2 : 1);
    s.shape.height = (s.shape.scan_lines + s.repeat - 1) / s.repeat;
    if (s.shape.layout == Layout::text) {
        s.shape.width = s.chars * ((v.seq[1] & 1) ? 8 : 9);
        s.shape.height = s.shape.scan_lines;
    }
    // The BIOS modes set all ten bits, 1023, a line beyond their display end, so no split shows
    // until a program lowers it.
    s.line_compare = c[0x18] | ((c[0x07] >> 4) & 1) << 8 | ((c[0x09] >> 6) & 1) << 9;
    s.row_step = uint32_t(c[0x13]) * 2;
    s.start = uint16_t(start + ((c[0x08] >> 5) & 3));   // byte panning
    const int p = pan_register & 0x0F;
    // In 256 colours the register counts half pixels: 2, 4 and 6 shift by 1, 2 and 3. In 16
    // colours a value of 8 or more means no shift.
    s.pan = packed ? (p & 7) >> 1 : (p < 8 ? p : 0);
    return s;
}

// The memory address a character clock's counter reads: doubleword, word
// (the counter's bit 13 or 15 into bit 0) or byte addressing.
uint32_t memory_address(const uint8_t* crtc, uint32_t counter) {
    counter &= 0xFFFF;
    // The two bits shifted out at the top return at the bottom: counter 1 reads address 4, and
    // counter 0x4000 reads address 1. This test precedes the byte/word one, so doubleword wins
    // when both are set.
    if (crtc[0x14] & 0x40) return ((counter << 2) | ((counter >> 14) & 3)) & 0xFFFF;
    if (!(crtc[0x17] & 0x40)) {
        const uint32_t bit = (crtc[0x17] & 0x20) ? (counter >> 15) & 1 : (counter >> 13) & 1;
        return ((counter << 1) | bit) & 0xFFFF;
    }
    return counter;
}

// The counter of the first character of row y, and whether the line compare
// has restarted it (panning then as the mode control says).
uint32_t row_counter(const Scan& s, int y, bool& split) {
    const int line = y * s.repeat;
    split = line > s.line_compare;
    if (!split) return s.start + uint32_t(y) * s.row_step;
    const int rows_after = (line - s.line_compare - 1) / s.repeat;
    return uint32_t(rows_after) * s.row_step;
}

}  // namespace

// Start and pan have no influence on the shape; they are passed because scan_of() works out the
// whole frame.
Shape Vga::shape() const { return scan_of(*this, shown_start_, shown_pan_).shape; }

Vga::TextView Vga::text_view() const {
    const Scan s = scan_of(*this, shown_start_, shown_pan_);
    TextView t;
    t.first_byte = memory_address(crtc, s.start);
    // The row step passes through the same addressing as a position does: mode 03h has 0x28 * 2 =
    // 80 counts, which word addressing makes 160 bytes, a character and an attribute for each of
    // 80 columns.
    t.row_bytes = memory_address(crtc, s.row_step);
    t.cell_height = (crtc[0x09] & 0x1F) + 1;
    t.first_line = crtc[0x08] & 0x1F;
    const int p = shown_pan_ & 0x0F;
    // With nine-dot characters 8 means unshifted and 0 to 7 shift by 1 to 8 pixels; with eight
    // dots the value is the shift itself.
    t.pan = (seq[1] & 1) ? (p < 8 ? p : 0) : (p < 8 ? p + 1 : 0);
    t.columns = s.chars;
    t.rows = s.shape.scan_lines / t.cell_height;
    return t;
}

Vga::PlanarScan Vga::planar_scan() const {
    const Scan s = scan_of(*this, shown_start_, shown_pan_);
    PlanarScan p;
    p.start = s.start;
    p.row_step = s.row_step;
    // Numbers the addressing as 0 byte, 1 word with bit 13, 2 word with bit 15 and 3 doubleword,
    // tested in the order of memory_address(). The two must stay in step.
    p.addressing = (crtc[0x14] & 0x40) ? 3 : (crtc[0x17] & 0x40) ? 0 : (crtc[0x17] & 0x20) ? 2 : 1;
    p.pan = s.shape.layout == Layout::planar16 ? s.pan : 0;
    p.row_lines = (crtc[0x09] & 0x1F) + 1;
    // Held inside the row, since a first line beyond the row's last would leave nothing of it to
    // show.
    p.first_line = std::min(crtc[0x08] & 0x1F, p.row_lines - 1);
    p.line_step = (crtc[0x09] & 0x80) ? 2 : 1;
    p.line_compare = s.line_compare;
    p.split_unpanned = (attr[0x10] & 0x20) != 0;
    return p;
}

// Start and pan written by the program reach the picture here and not at the register write, so a
// start address changed in two byte writes is not shown half done. Call it once a frame, before
// rendering.
void Vga::retrace() {
    if (shown_start_ != start_register() || shown_pan_ != attr[0x13]) all_changed_ = true;
    shown_start_ = start_register();
    shown_pan_ = attr[0x13];
}

// Writes a byte a pixel, an index into the DAC's colours, for the rectangle at x, y. Pixels
// outside the picture, and the whole of a text mode, come out as 0. It clears no change marks;
// take_changes() does that.
void Vga::render(uint8_t* out, int stride, int x, int y, int w, int h) const {
    if (w <= 0 || h <= 0) return;
    const Scan s = scan_of(*this, shown_start_, shown_pan_);
    const bool packed = s.shape.layout == Layout::packed256;
    // Blank: the sequencer's screen off, or the attribute index with the palette given to the CPU.
    const bool screen_off = (seq[1] & 0x20) != 0;
    const bool palette_free = !(attr_index & 0x20);
    const uint8_t overscan = attr[0x11];
    uint8_t lut[16];
    for (int p = 0; p < 16; ++p) {
        // The plane enable masks the pixel before the palette lookup. The colour select register
        // then supplies bits 6 and 7, and bits 4 and 5 too if the mode control's bit 7 is set:
        // entry 0x14 with select 0x05 becomes 0x14, then 0x54.
        uint8_t v = attr[p & attr[0x12] & 0xF] & 0x3F;
        if (attr[0x10] & 0x80) v = uint8_t((v & 0x0F) | (attr[0x14] & 3) << 4);
        v = uint8_t(v | (attr[0x14] & 0x0C) << 4);
        lut[p] = v & dac_mask;
    }
    for (int row = 0; row < h; ++row) {
        uint8_t* o = out + size_t(row) * size_t(stride);
        const int py = y + row;
        if (py < 0 || py >= s.shape.height || s.shape.layout == Layout::text) {
            std::memset(o, 0, size_t(w));
            continue;
        }
        if (screen_off || palette_free) {
            std::memset(o, screen_off ? 0 : overscan & dac_mask, size_t(w));
            continue;
        }
        bool split = false;
        const uint32_t counter = row_counter(s, py, split);
        const int pan = (split && (attr[0x10] & 0x20)) ? 0 : s.pan;
        // A value no counter reaches, so the first pixel of each row fetches its bytes.
        uint32_t fetched = ~0u;
        uint8_t bytes[4] = {};
        for (int col = 0; col < w; ++col) {
            const int px = x + col;
            if (px < 0 || px >= s.shape.width) {
                o[col] = 0;
                continue;
            }
            const int q = px + pan;
            // Four pixels share a counter, one in each plane. Pixel 5 is counter + 1 in plane 1;
            // with doubleword addressing from 0 that is address 4, the very place chain 4 writes
            // for offset 5.
            if (packed) {
                const uint32_t a = memory_address(crtc, counter + uint32_t(q >> 2));
                o[col] = planes[q & 3][a] & dac_mask;
            } else {
                // Eight pixels an address: the four bytes are fetched once for them.
                const uint32_t c = counter + uint32_t(q >> 3);
                if (c != fetched) {
                    const uint32_t a = memory_address(crtc, c);
                    for (int p = 0; p < 4; ++p) bytes[p] = planes[p][a];
                    fetched = c;
                }
                // The leftmost pixel of a byte is its bit 7, and plane p supplies bit p of the
                // colour.
                const int bit = 7 - (q & 7);
                const int pixel = ((bytes[0] >> bit) & 1) | ((bytes[1] >> bit) & 1) << 1 |
                                  ((bytes[2] >> bit) & 1) << 2 | ((bytes[3] >> bit) & 1) << 3;
                o[col] = lut[pixel];
            }
        }
    }
}

// Hands over what changed and forgets it, so one consumer should call it and redraw what it
// returns. A text mode drops the marks and returns the default Span.
Span Vga::take_changes() {
    const Scan s = scan_of(*this, shown_start_, shown_pan_);
    Span span;
    if (s.shape.layout == Layout::text) {
        all_changed_ = false;
        dirty_lo_ = 1;
        dirty_hi_ = 0;
        return span;
    }
    if (all_changed_) {
        span = {0, 0, s.shape.width - 1, s.shape.height - 1};
    } else if (dirty_lo_ <= dirty_hi_) {
        // Rows whose addresses (one character past the line, for panning) meet what was written.
        const uint32_t per_row = uint32_t(s.chars) + 1;
        for (int y = 0; y < s.shape.height; ++y) {
            bool split = false;
            const uint32_t c = row_counter(s, y, split);
            const uint32_t a = memory_address(crtc, c);
            const uint32_t b = memory_address(crtc, c + per_row) + 3;
            // An end below the start means the addresses wrapped past 0xFFFF, and the row is then
            // taken as hit. In mode 12h a write at 200 misses row 1, 80 to 164, and meets row 2,
            // 160 to 244.
            const bool meets = b < a ? true : !(dirty_hi_ < a || dirty_lo_ > b);
            if (!meets) continue;
            // The span runs from the first row hit to the last at full width, including rows
            // between them that were not written.
            if (span.empty()) span = {0, y, s.shape.width - 1, y};
            span.y1 = y;
        }
    }
    all_changed_ = false;
    dirty_lo_ = 1;
    dirty_hi_ = 0;
    return span;
}

// ---- One picture in two stores ----

namespace {

// Corners are inclusive and may come in either order. The rectangle is cut in place; false means
// nothing of it is left and the caller must not loop.
bool clip(Span& r, int width, int height) {
    if (r.x0 > r.x1) std::swap(r.x0, r.x1);
    if (r.y0 > r.y1) std::swap(r.y0, r.y1);
    r.x0 = std::max(r.x0, 0);
    r.y0 = std::max(r.y0, 0);
    r.x1 = std::min(r.x1, width - 1);
    r.y1 = std::min(r.y1, height - 1);
    return width > 0 && height > 0 && !r.empty();
}

}  // namespace

// Rows are packed at width / 8 bytes rounded up from base, independent of the CRTC's row step, and
// addresses wrap at 64 KB.
void planes_from_pixels(Vga& vga, uint32_t base, const uint8_t* pixels, int width, int height, Span r) {
    if (!clip(r, width, height)) return;
    const uint32_t row_bytes = uint32_t(width + 7) / 8;
    for (int y = r.y0; y <= r.y1; ++y) {
        const uint8_t* src = pixels + size_t(y) * size_t(width);
        for (int bx = r.x0 / 8; bx <= r.x1 / 8; ++bx) {
            const uint32_t a = (base + uint32_t(y) * row_bytes + uint32_t(bx)) & 0xFFFF;
            const int x0 = std::max(bx * 8, r.x0), x1 = std::min(bx * 8 + 7, r.x1);
            // Pixels that share a byte with the rectangle but lie outside it keep their bits:
            // columns 3 to 5 make keep 0xE3.
            uint8_t keep = 0xFF;
            uint8_t set[4] = {};
            for (int x = x0; x <= x1; ++x) {
                const uint8_t bit = uint8_t(0x80 >> (x & 7));
                keep = uint8_t(keep & ~bit);
                for (int p = 0; p < 4; ++p)
                    if ((src[x] >> p) & 1) set[p] |= bit;
            }
            for (int p = 0; p < 4; ++p) vga.planes[p][a] = uint8_t((vga.planes[p][a] & keep) | set[p]);
        }
    }
    // These stores bypass write() and so mark(), hence the picture must be flagged by hand.
    vga.invalidate();
}

// The reverse of planes_from_pixels(), with the same row packing and wrap; base and width must
// agree with those used there. Pixels outside the rectangle are left as they are.
void pixels_from_planes(const Vga& vga, uint32_t base, uint8_t* pixels, int width, int height, Span r) {
    if (!clip(r, width, height)) return;
    const uint32_t row_bytes = uint32_t(width + 7) / 8;
    for (int y = r.y0; y <= r.y1; ++y) {
        uint8_t* dst = pixels + size_t(y) * size_t(width);
        for (int x = r.x0; x <= r.x1; ++x) {
            const uint32_t a = (base + uint32_t(y) * row_bytes + uint32_t(x) / 8) & 0xFFFF;
            const int bit = 7 - (x & 7);
            int c = 0;
            for (int p = 0; p < 4; ++p) c |= ((vga.planes[p][a] >> bit) & 1) << p;
            dst[x] = uint8_t(c);
        }
    }
}

// Copies offsets lo to hi inclusive, using the placement of plane_address() in chain 4. The limit
// keeps the loop within one 64 KB plane, and lo above hi copies nothing.
void planes_from_chain4(Vga& vga, const uint8_t* window, uint32_t lo, uint32_t hi) {
    hi = std::min<uint32_t>(hi, 0xFFFF);
    for (uint32_t o = lo; o <= hi; ++o) vga.planes[o & 3][o & 0xFFFC] = window[o];
    vga.invalidate();
}

void chain4_from_planes(const Vga& vga, uint8_t* window, uint32_t lo, uint32_t hi) {
    hi = std::min<uint32_t>(hi, 0xFFFF);
    for (uint32_t o = lo; o <= hi; ++o) window[o] = vga.planes[o & 3][o & 0xFFFC];
}

// ---- The BIOS's register sets ----

namespace {

// One row of the table, in the order set_bios_mode() copies it. The array sizes here are the
// number of registers loaded.
struct ModeRegs {
    int mode;
    uint8_t misc;
    uint8_t seq[5];
    uint8_t crtc[25];
    uint8_t gc[9];
    uint8_t attr[21];
};

// 16-colour palettes: the EGA's 16 colours at 00h-07h, 38h-3Fh (350 and 480
// lines) or 10h-17h (200 lines, the CGA's colours).
const ModeRegs bios_modes[] = {
    {0x03, 0x67, {0x03, 0x00, 0x03, 0x00, 0x02},
     {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
      0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF},
     {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF},
     {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
      0x0C, 0x00, 0x0F, 0x08, 0x00}},
    {0x0D, 0x63, {0x03, 0x09, 0x0F, 0x00, 0x06},
     {0x2D, 0x27, 0x28, 0x90, 0x2B, 0x80, 0xBF, 0x1F, 0x00, 0xC0, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x14, 0x00, 0x96, 0xB9, 0xE3, 0xFF},
     {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0F, 0xFF},
     {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
      0x01, 0x00, 0x0F, 0x00, 0x00}},
    {0x0E, 0x63, {0x03, 0x01, 0x0F, 0x00, 0x06},
     {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0xC0, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x00, 0x96, 0xB9, 0xE3, 0xFF},
     {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0F, 0xFF},
     {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
      0x01, 0x00, 0x0F, 0x00, 0x00}},
    {0x10, 0xA3, {0x03, 0x01, 0x0F, 0x00, 0x06},
     {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x40, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x83, 0x85, 0x5D, 0x28, 0x0F, 0x63, 0xBA, 0xE3, 0xFF},
     {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0F, 0xFF},
     {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
      0x01, 0x00, 0x0F, 0x00, 0x00}},
    {0x12, 0xE3, {0x03, 0x01, 0x0F, 0x00, 0x06},
     {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0x0B, 0x3E, 0x00, 0x40, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0xEA, 0x8C, 0xDF, 0x28, 0x00, 0xE7, 0x04, 0xE3, 0xFF},
     {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0F, 0xFF},
     {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
      0x01, 0x00, 0x0F, 0x00, 0x00}},
    {0x13, 0x63, {0x03, 0x01, 0x0F, 0x00, 0x0E},
     {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF},
     {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x05, 0x0F, 0xFF},
     {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
      0x41, 0x00, 0x0F, 0x00, 0x00}},
};

}  // namespace

// An unknown mode returns false before anything is touched. With keep the planes hold their
// contents through the change.
bool set_bios_mode(Vga& vga, int mode, bool keep) {
    const ModeRegs* m = nullptr;
    for (const auto& r : bios_modes)
        if (r.mode == mode) m = &r;
    if (!m) return false;
    vga.misc = m->misc;
    std::memcpy(vga.seq, m->seq, sizeof m->seq);
    std::memcpy(vga.crtc, m->crtc, sizeof m->crtc);
    std::memcpy(vga.gc, m->gc, sizeof m->gc);
    std::memcpy(vga.attr, m->attr, sizeof m->attr);
    // Bit 5 gives the palette to the display; without it render() would fill the picture with the
    // overscan colour.
    vga.attr_index = 0x20;
    vga.attr_data = false;
    vga.dac_mask = 0xFF;
    if (!keep)
        for (auto& p : vga.planes) std::fill(p.begin(), p.end(), uint8_t(0));
    // Takes up the new start and pan at once, so the old mode's values do not last until the next
    // frame.
    vga.retrace();
    vga.invalidate();
    return true;
}

// Built on the first call and shared by all callers, so the port functions below act on the same
// registers and planes.
Vga& card() {
    static Vga vga;
    return vga;
}

uint8_t vga_in(uint16_t port) { return card().in(port); }
void vga_out(uint16_t port, uint8_t value) { card().out(port, value); }
void vga_outw(uint16_t port, uint16_t value) { card().outw(port, value); }

}  // namespace pc::vga

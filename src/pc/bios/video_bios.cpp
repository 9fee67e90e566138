// The video BIOS on interrupt 10h, and the character output it shares with
// the console and standard output: cells in text mode, glyphs in the ROM
// font of the mode's height in graphics modes.
#include <algorithm>
#include <cstring>

#include "devices.h"
#include "memory.h"
#include "font.h"
#include "font16.h"
#include "pc/machine.h"
#include "video.h"
#include "vga/vga.h"

namespace pc {
namespace bios {
// The extended BIOS (vesa.cpp).
void vesa_install();
void vesa_leave();
void vesa_call(REGS& r, SREGS& s);
// The A000 window outside chain 4 (vga_window.cpp).
void vga_window_install();
void vga_window_leave();
void vga_window_mode(int mode);
}  // namespace bios

namespace {

struct State {
    video::Kind kind = video::Kind::text;
    int w = 640, h = 400;
    int cols = 80, lines = 25;   // text
    bool seen = false;
};

State& st() {
    static State s;
    return s;
}

int font_h() {
    if (video::kind() == video::Kind::text) return video::text_cell_height();
    int h = video::height();
    return h >= 480 ? 16 : h >= 350 ? 14 : 8;
}

const uint8_t* glyph(uint8_t ch, int fh) {
    if (fh == 16) return font8x16[ch];
    if (fh == 14) return font8x14[ch];
    return font8x8[ch];
}

bool text() { return video::kind() == video::Kind::text; }

uint8_t mode_number();

// The video BIOS's ROM at C000h: its signature, then the fonts int 10h
// AX=1130h points to. The 8 x 8 font's upper half is also what 1Fh points to.
constexpr uint16_t video_rom_seg = 0xC000;
constexpr uint16_t font8_off = 0x1000, font8_upper_off = 0x1400;
constexpr uint16_t font14_off = 0x1800, font16_off = 0x2600;

void video_rom() {
    uint8_t* rom = memory::at(uint32_t(video_rom_seg) << 4);
    rom[0] = 0x55;
    rom[1] = 0xAA;
    rom[2] = 0x40;   // 32 KB, in 512-byte blocks
    std::memcpy(rom + font8_off, font8x8, sizeof font8x8);
    std::memcpy(rom + font14_off, font8x14, sizeof font8x14);
    std::memcpy(rom + font16_off, font8x16, sizeof font8x16);
    set_vector(0x1F, FarAddr{video_rom_seg, font8_upper_off});
    set_vector(0x43, FarAddr{video_rom_seg, font8_off});
}

// AX=1130h: ES:BP to the font BH names; CX the height of the font on screen
// and DL its last row, whatever font was asked for.
void font_information(REGS& r, SREGS& s) {
    FarAddr a;
    switch (r.h.bh) {
    case 0x00: a = vector(0x1F); break;
    case 0x01: a = vector(0x43); break;
    case 0x02: case 0x05: a = FarAddr{video_rom_seg, font14_off}; break;
    case 0x03: a = FarAddr{video_rom_seg, font8_off}; break;
    case 0x04: a = FarAddr{video_rom_seg, font8_upper_off}; break;
    case 0x06: case 0x07: a = FarAddr{video_rom_seg, font16_off}; break;
    default: return;
    }
    s.es = a.seg;
    dev::bp_register = a.off;
    r.x.cx = uint16_t(font_h());
    r.h.dl = uint8_t(bios::rows() - 1);
}

// What the data area says of the screen, for programs that read it there.
void data_area() {
    uint8_t* d = memory::at(0x400);
    auto word = [&](int off, int v) {
        d[off] = uint8_t(v);
        d[off + 1] = uint8_t(v >> 8);
    };
    int col = 0, row = 0;
    bios::cursor(col, row);
    d[0x49] = mode_number();
    word(0x4A, bios::cols());
    word(0x4C, text() ? bios::cols() * bios::rows() * 2 : 0);
    word(0x50, row << 8 | col);
    video::TextCursor c = video::text_cursor();
    word(0x60, c.start << 8 | c.end);
    word(0x63, 0x3D4);
    d[0x84] = uint8_t(bios::rows() - 1);
    word(0x85, font_h());
}

uint8_t* cell(int col, int row) {
    return video::text_cells() + (std::size_t(row) * video::text_columns() + col) * 2;
}

// Graphics: one cell's rectangle filled or copied, on the active page.
void gfx_fill(int l, int t, int r, int b, uint8_t colour) {
    uint8_t* p = video::active();
    if (!p) return;
    int w = video::width(), fh = font_h();
    for (int y = t * fh; y < (b + 1) * fh && y < video::height(); ++y)
        std::memset(p + std::size_t(y) * w + l * 8, colour, std::size_t((r - l + 1) * 8));
    video::touch_active(l * 8, t * fh, (r + 1) * 8 - 1, (b + 1) * fh - 1);
}

// The mode number the BIOS reports for what video shows.
uint8_t mode_number() {
    if (text()) return video::text_columns() == 40 ? 0x01 : 0x03;
    if (video::colours() == 256) return 0x13;
    int h = video::height(), w = video::width();
    if (h >= 480) return 0x12;
    if (h >= 350) return 0x10;
    return w >= 640 ? 0x0E : 0x0D;
}

bool have_mode(uint8_t mode) {
    switch (mode & 0x7F) {
    case 0x00: case 0x01: case 0x02: case 0x03: case 0x07: case 0x0D: case 0x0E: case 0x10: case 0x12: return true;
    case 0x13: return settings().adapter == Adapter::vga;
    default: return false;
    }
}

void set_mode(uint8_t mode) {
    if (!have_mode(mode)) return;   // a mode this adapter does not have
    // The window at A000 is video memory's own again before the mode clears it.
    bios::vesa_leave();
    bios::vga_window_leave();
    switch (mode & 0x7F) {
    case 0x00: case 0x01:
        video::set_mode(video::Kind::text);
        video::set_text_shape(40, 16);
        break;
    case 0x02: case 0x03: case 0x07: video::set_mode(video::Kind::text); break;
    case 0x0D: video::set_mode(video::Kind::graphics, 320, 200, 4); break;
    case 0x0E: video::set_mode(video::Kind::graphics, 640, 200, 4); break;
    case 0x10: video::set_mode(video::Kind::graphics, 640, 350, 2); break;
    case 0x12: video::set_mode(video::Kind::graphics, 640, 480, 1); break;
    case 0x13:   // the VGA's alone
        if (settings().adapter != Adapter::vga) return;
        video::set_mode(video::Kind::graphics, 320, 200, 1, 256);
        break;
    default: return;   // a mode this adapter does not have
    }
    // The card's registers as this mode's set leaves them (bit 7: the memory kept).
    vga::set_bios_mode(vga::card(), mode & 0x7F, mode & 0x80);
    vga::card().invalidate();
    bios::vga_window_mode(mode & 0x7F);
    bios::sync_mode();
    video::publish();
}

// AX=1012h and 1017h: CX colours from BX, three bytes each at ES:DX. A
// table that does not reach that far is taken as far as it goes.
void dac_block(REGS& r, const SREGS& s, bool set) {
    auto* p = static_cast<uint8_t*>(MK_FP(s.es, r.x.dx));
    if (!p) return;
    uint32_t fits = (set ? dev::far_span(s.es, r.x.dx) : dev::far_room(s.es, r.x.dx)) / 3;
    uint32_t n = std::min<uint32_t>(r.x.cx, fits);
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t* c = p + 3 * i;
        int at = (r.x.bx + int(i)) & 255;
        if (set) video::set_dac(at, c[0], c[1], c[2]);
        else video::dac(at, c[0], c[1], c[2]);
    }
}

// Function 10h's palette registers are the attribute controller's: the
// 16 palette registers also go to the video module, which shows through them.
void set_attr(int i, uint8_t v) {
    vga::Vga& card = vga::card();
    card.attr[i & 0x1F] = v;
    card.invalidate();
    if ((i & 0x1F) < 16) video::set_palette_register(i & 15, v & 0x3F);
}

void attribute_services(REGS& r, const SREGS& s) {
    vga::Vga& card = vga::card();
    auto* block = static_cast<uint8_t*>(MK_FP(s.es, r.x.dx));
    switch (r.h.al) {
    case 0x00:
        if (r.h.bl < 0x15) set_attr(r.h.bl, r.h.bh);
        break;
    case 0x01: set_attr(0x11, r.h.bh); break;
    case 0x02:   // ES:DX: the 16 registers, then the overscan
        if (!block || dev::far_span(s.es, r.x.dx) < 17) break;
        for (int i = 0; i < 17; ++i) set_attr(i < 16 ? i : 0x11, block[i]);
        break;
    case 0x03:   // BL 1: blinking, 0: bright backgrounds
        set_attr(0x10, uint8_t((card.attr[0x10] & ~0x08) | (r.h.bl & 1 ? 0x08 : 0)));
        break;
    case 0x07: r.h.bh = r.h.bl < 0x15 ? card.attr[r.h.bl] : 0; break;
    case 0x08: r.h.bh = card.attr[0x11]; break;
    case 0x09:
        if (!block || dev::far_room(s.es, r.x.dx) < 17) break;
        for (int i = 0; i < 17; ++i) block[i] = card.attr[i < 16 ? i : 0x11];
        break;
    case 0x13:   // BL 0: BH picks 4 blocks of 64 or 16 of 16; BL 1: BH the block
        if (r.h.bl == 0) {
            set_attr(0x10, uint8_t((card.attr[0x10] & 0x7F) | (r.h.bh & 1 ? 0x80 : 0)));
        } else if (r.h.bl == 1) {
            set_attr(0x14, (card.attr[0x10] & 0x80) ? uint8_t(r.h.bh & 0x0F) : uint8_t((r.h.bh & 3) << 2));
        }
        break;
    case 0x1A:   // the colour page state: BL the paging mode, BH the page
        r.h.bl = card.attr[0x10] >> 7;
        r.h.bh = (card.attr[0x10] & 0x80) ? card.attr[0x14] & 0x0F : (card.attr[0x14] >> 2) & 3;
        break;
    default: break;
    }
}

void video_services(REGS& r, SREGS& s, void*) {
    bios::used_screen();
    bios::sync_mode();
    int col = 0, row = 0;
    bios::cursor(col, row);
    switch (r.h.ah) {
    case 0x00: set_mode(r.h.al); break;
    case 0x01: {   // cursor shape: CH start (bit 5 hides), CL end
        video::TextCursor c = video::text_cursor();
        c.shown = !(r.h.ch & 0x20);
        c.start = r.h.ch & 0x1F;
        c.end = r.h.cl & 0x1F;
        video::set_text_cursor(c);
        video::text_invalidate_cell(c.col, c.row);
        break;
    }
    case 0x02: bios::set_cursor(r.h.dl, r.h.dh); break;
    case 0x03: {
        video::TextCursor c = video::text_cursor();
        r.h.dl = uint8_t(col);
        r.h.dh = uint8_t(row);
        r.h.ch = uint8_t(c.start | (c.shown ? 0 : 0x20));
        r.h.cl = uint8_t(c.end);
        break;
    }
    case 0x05:
        if (!text()) {
            video::set_visual_page(r.h.al);
        } else if (r.h.al < 8) {
            // The page's cells from its place in B800h's 32 KB, a page the
            // screen's size rounded to 2 KB; the CRTC counts in cells.
            const uint32_t bytes = (uint32_t(video::text_columns()) * video::text_lines() * 2 + 0x7FF) & ~0x7FFu;
            const uint32_t start = r.h.al * bytes / 2;
            vga::card().crtc[0x0C] = uint8_t(start >> 8);
            vga::card().crtc[0x0D] = uint8_t(start);
            memory::at(0x462)[0] = r.h.al;
            memory::at(0x44E)[0] = uint8_t(r.h.al * bytes);
            memory::at(0x44F)[0] = uint8_t((r.h.al * bytes) >> 8);
            video::maybe_publish();
        }
        break;
    case 0x06:
    case 0x07:
        bios::scroll(r.h.cl, r.h.ch, r.h.dl, r.h.dh, r.h.al, r.h.ah == 0x06, r.h.bh);
        break;
    case 0x08:
        if (text()) {
            r.h.al = cell(col, row)[0];
            r.h.ah = cell(col, row)[1];
        } else {
            r.x.ax = 0;
        }
        break;
    case 0x09:
    case 0x0A:
        for (int i = 0; i < r.x.cx && col + i < bios::cols(); ++i) {
            uint8_t attr = r.h.ah == 0x09 || !text() ? r.h.bl : cell(col + i, row)[1];
            bios::put_cell(col + i, row, r.h.al, attr);
        }
        break;
    case 0x0C: {
        uint8_t* p = video::page(r.h.bh);
        if (!p || r.x.cx >= video::width() || r.x.dx >= video::height()) break;
        uint8_t& px = p[std::size_t(r.x.dx) * video::width() + r.x.cx];
        // 256 colours: the byte as it is (bit 7 is a colour bit, not XOR).
        if (video::colours() == 256) px = r.h.al;
        else px = (r.h.al & 0x80) ? uint8_t((px ^ r.h.al) & 0x0F) : uint8_t(r.h.al & 0x0F);
        video::touch(r.h.bh, r.x.cx, r.x.dx, r.x.cx, r.x.dx);
        break;
    }
    case 0x0D: {
        uint8_t* p = video::page(r.h.bh);
        r.h.al = p && r.x.cx < video::width() && r.x.dx < video::height()
                     ? p[std::size_t(r.x.dx) * video::width() + r.x.cx]
                     : 0;
        break;
    }
    case 0x0E: bios::teletype(r.h.al, r.h.bl, text()); break;
    case 0x4F: bios::vesa_call(r, s); break;
    case 0x11:   // the ROM fonts loaded for text: 8x14 (28 lines), 8x8 (50), 8x16 (25)
    {
        if (r.h.al == 0x30) {
            font_information(r, s);
            break;
        }
        int height = 0;
        switch (r.h.al) {
        case 0x01: case 0x11: height = 14; break;
        case 0x02: case 0x12: height = 8; break;
        case 0x04: case 0x14: height = 16; break;
        default: break;
        }
        if (!text() || !height) break;
        video::set_text_shape(video::text_columns(), height);
        bios::sync_mode();
        video::publish();
        break;
    }
    case 0x0F:
        r.h.al = mode_number();
        r.h.ah = uint8_t(bios::cols());
        r.h.bh = uint8_t(text() ? 0 : video::active_page());
        break;
    case 0x10:
        switch (r.h.al) {
        case 0x00: case 0x01: case 0x02: case 0x03: case 0x07: case 0x08: case 0x09: case 0x13: case 0x1A:
            attribute_services(r, s);
            break;
        case 0x10: video::set_dac(r.x.bx, r.h.dh, r.h.ch, r.h.cl); break;
        case 0x12: dac_block(r, s, true); break;
        case 0x15: video::dac(r.x.bx, r.h.dh, r.h.ch, r.h.cl); break;
        case 0x17: dac_block(r, s, false); break;
        default: break;
        }
        break;
    default: break;
    }
    data_area();
    video::maybe_publish();
}

}  // namespace

namespace bios {

void set_video_mode(uint8_t mode) { set_mode(mode); }

void sync_mode() {
    State& s = st();
    if (s.seen && s.kind == video::kind() && s.w == video::width() && s.h == video::height() &&
        s.cols == video::text_columns() && s.lines == video::text_lines())
        return;
    bool was_seen = s.seen;
    s.seen = true;
    s.kind = video::kind();
    s.w = video::width();
    s.h = video::height();
    s.cols = video::text_columns();
    s.lines = video::text_lines();
    if (was_seen) {
        video::TextCursor c = video::text_cursor();
        c.col = c.row = 0;
        video::set_text_cursor(c);
        dev::conio_reset();
    }
    data_area();
}

int cols() { return text() ? video::text_columns() : video::width() / 8; }
int rows() { return text() ? video::text_lines() : video::height() / font_h(); }

void cursor(int& col, int& row) {
    video::TextCursor c = video::text_cursor();
    col = std::clamp(c.col, 0, cols() - 1);
    row = std::clamp(c.row, 0, rows() - 1);
}

void set_cursor(int col, int row) {
    video::TextCursor c = video::text_cursor();
    col = std::clamp(col, 0, cols() - 1);
    row = std::clamp(row, 0, rows() - 1);
    if (c.col == col && c.row == row) return;
    if (text()) video::text_invalidate_cell(c.col, c.row);
    c.col = col;
    c.row = row;
    video::set_text_cursor(c);
    if (text()) video::text_invalidate_cell(col, row);
    memory::at(0x450)[0] = uint8_t(col);
    memory::at(0x450)[1] = uint8_t(row);
}

void put_cell(int col, int row, uint8_t ch, uint8_t attr) {
    if (col < 0 || row < 0 || col >= cols() || row >= rows()) return;
    if (text()) {
        cell(col, row)[0] = ch;
        cell(col, row)[1] = attr;
        return;
    }
    uint8_t* p = video::active();
    if (!p) return;
    int w = video::width(), fh = font_h();
    const uint8_t* g = glyph(ch, fh);
    uint8_t fg = attr & 0x0F;
    bool x = attr & 0x80;
    for (int y = 0; y < fh; ++y) {
        uint8_t* line = p + std::size_t(row * fh + y) * w + col * 8;
        for (int i = 0; i < 8; ++i) {
            bool on = g[y] & (0x80 >> i);
            if (x) {
                if (on) line[i] = uint8_t((line[i] ^ fg) & 0x0F);
            } else {
                line[i] = on ? fg : 0;
            }
        }
    }
    video::touch_active(col * 8, row * fh, col * 8 + 7, row * fh + fh - 1);
}

void scroll(int l, int t, int r, int b, int lines, bool up, uint8_t attr) {
    l = std::max(l, 0);
    t = std::max(t, 0);
    r = std::min(r, cols() - 1);
    b = std::min(b, rows() - 1);
    if (l > r || t > b) return;
    int height = b - t + 1;
    if (lines <= 0 || lines > height) lines = height;
    if (text()) {
        std::size_t span = std::size_t(r - l + 1) * 2;
        for (int i = 0; i < height - lines; ++i) {
            int dst = up ? t + i : b - i, src = up ? dst + lines : dst - lines;
            std::memmove(cell(l, dst), cell(l, src), span);
        }
        for (int i = 0; i < lines; ++i) {
            int row = up ? b - i : t + i;
            for (int c = l; c <= r; ++c) {
                cell(c, row)[0] = ' ';
                cell(c, row)[1] = attr;
            }
        }
        return;
    }
    uint8_t* p = video::active();
    if (!p) return;
    int w = video::width(), fh = font_h();
    std::size_t span = std::size_t(r - l + 1) * 8;
    for (int i = 0; i < (height - lines) * fh; ++i) {
        int dst = up ? t * fh + i : (b + 1) * fh - 1 - i, src = up ? dst + lines * fh : dst - lines * fh;
        std::memmove(p + std::size_t(dst) * w + l * 8, p + std::size_t(src) * w + l * 8, span);
    }
    video::touch_active(l * 8, t * fh, (r + 1) * 8 - 1, (b + 1) * fh - 1);
    if (up) gfx_fill(l, b - lines + 1, r, b, uint8_t(attr & 0x0F));
    else gfx_fill(l, t, r, t + lines - 1, uint8_t(attr & 0x0F));
}

void teletype(uint8_t ch, uint8_t attr, bool keep_attr) {
    sync_mode();
    int col = 0, row = 0;
    cursor(col, row);
    auto line_feed = [&] {
        if (row + 1 < rows()) {
            ++row;
        } else {
            uint8_t fill = text() ? (keep_attr ? cell(col, row)[1] : attr) : 0;
            scroll(0, 0, cols() - 1, rows() - 1, 1, true, fill);
        }
    };
    switch (ch) {
    case '\r': col = 0; break;
    case '\n': line_feed(); break;
    case '\b': if (col > 0) --col; break;
    case '\a': break;
    default: {
        uint8_t a = text() && keep_attr ? cell(col, row)[1] : attr;
        put_cell(col, row, ch, a);
        if (++col >= cols()) {
            col = 0;
            line_feed();
        }
        break;
    }
    }
    set_cursor(col, row);
}

}  // namespace bios

namespace dev {
void video_bios_install() {
    set_vector(0x10, install_code(video_services, nullptr));
    video_rom();
    bios::vesa_install();
    bios::vga_window_install();
    st().seen = false;   // the data area is filled at the next look
}
}  // namespace dev

}  // namespace pc

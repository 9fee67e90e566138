// The console: conio's text window, attribute and cursor over the BIOS's
// character output, and the keystrokes kbhit and getch read from the BIOS
// buffer that interrupt 09h fills.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "devices.h"
#include "pc/conio.h"
#include "pc/machine.h"
#include "video.h"

namespace pc {
namespace {

// Shared by every conio call. The window's edges are inclusive and 1-based, while the BIOS calls
// take 0-based cells, hence the - 1 wherever the two meet. Both key slots use -1 for empty because
// every byte from 0 to 255 can be a key.
struct Console {
    int left = 1, top = 1, right = 80, bottom = 25;   // the window, 1-based screen cells
    uint8_t attr = 0x07, normal = 0x07;
    int mode = C80;
    int pushed_back = -1;          // ungetch
    int pending_scan = -1;         // the second byte of an extended key
};

Console& con() {
    static Console c;
    return c;
}

void full_window(Console& c) {
    c.left = c.top = 1;
    c.right = bios::cols();
    c.bottom = bios::rows();
}

// Every conio entry: the screen is in use, and a mode change since the last
// one gave the window back its whole screen.
void enter() {
    // The order matters: sync_mode must settle the mode before cols and rows are compared with the
    // window. After a switch from 80 to 40 columns, a window ending at column 80 no longer fits
    // and becomes 1 to 40.
    boot();
    bios::used_screen();
    bios::sync_mode();
    Console& c = con();
    if (c.right > bios::cols() || c.bottom > bios::rows()) full_window(c);
}

bool text() { return video::kind() == video::Kind::text; }

// A character at the cursor in the window, as conio writes: LF moves down,
// CR to the window's left edge, and the window scrolls at its bottom.
void put(uint8_t ch) {
    Console& c = con();
    int col = 0, row = 0;
    bios::cursor(col, row);
    int l = c.left - 1, t = c.top - 1, r = c.right - 1, b = c.bottom - 1;
    // The BIOS cursor can lie outside the window, so it is pulled in first. With a window of
    // columns 10 to 20, a cursor at 0-based column 30 writes at 19.
    col = std::clamp(col, l, r);
    row = std::clamp(row, t, b);
    // On the last row the cursor stays and the text moves up instead. In graphics modes scroll
    // takes its fill colour from the low four bits, so the background is shifted down: attribute
    // 1Eh fills with 1.
    auto down = [&] {
        if (row < b) ++row;
        else bios::scroll(l, t, r, b, 1, true, text() ? c.attr : uint8_t(c.attr >> 4));
    };
    switch (ch) {
    case '\n': down(); break;
    case '\r': col = l; break;
    // Backspace only moves; read_line erases by writing a blank as well.
    case '\b': if (col > l) --col; break;
    case '\a': break;
    default:
        // In graphics modes bit 7 would make put_cell XOR the glyph, so only the foreground colour
        // is passed: 9Eh draws in 0Eh.
        bios::put_cell(col, row, ch, text() ? c.attr : uint8_t(c.attr & 0x0F));
        // The wrap comes right after the last column is drawn, so a character in the window's
        // bottom right cell scrolls the window at once.
        if (++col > r) {
            col = l;
            down();
        }
        break;
    }
    bios::set_cursor(col, row);
}

// Blocks until there is a byte to return. Callers hold exactly one Call: irq::window does nothing
// at a greater depth unless the program's cli accounts for it, and interrupt 09h could then not
// fill the buffer waited on here.
int read_key() {
    Console& c = con();
    for (bool first = true;; first = false) {
        // The first pass does not wait, so a key that is already there returns at once.
        if (!first) {
            host().wait_key();
            irq::window();
        }
        poll(Poll::keyboard);
        irq::window();
        // These slots go before the buffer, which keeps a scan code directly behind the 0 that
        // announced it unless a key was pushed back in between.
        if (c.pushed_back >= 0) return std::exchange(c.pushed_back, -1);
        if (c.pending_scan >= 0) return std::exchange(c.pending_scan, -1);
        if (bios::key_waiting()) break;
    }
    uint16_t w = bios::pop_key();
    uint8_t ch = uint8_t(w), scan = uint8_t(w >> 8);
    // An extended key takes two reads: the word 4800h gives 0 now and 48h next time. The scan code
    // must be nonzero, so 00E0h is returned as the plain character E0h.
    if (scan && (ch == 0 || ch == 0xE0)) {
        c.pending_scan = scan;
        return 0;
    }
    return ch;
}

// A line typed with echo, as cgets and cscanf read it; at most `max` characters.
std::size_t read_line(char* out, std::size_t max) {
    // `out` needs max + 1 bytes for the terminator. Once `max` characters are held, further ones
    // are neither stored nor echoed, but reading goes on until Enter, which is not echoed either.
    std::size_t n = 0;
    for (;;) {
        int k = read_key();
        if (k == 0) {
            read_key();   // an extended key's scan code: ignored
            continue;
        }
        if (k == '\r' || k == '\n') break;
        if (k == 8) {
            if (n > 0) {
                --n;
                put('\b');
                put(' ');
                put('\b');
            }
            continue;
        }
        if (n < max) {
            out[n++] = char(k);
            put(uint8_t(k));
        }
    }
    out[n] = '\0';
    return n;
}

uint8_t* cell(int col, int row) {
    // Two bytes a cell, 0-based: in 80 columns, column 5 of row 2 is at (2 * 80 + 5) * 2 = 330.
    return video::text_cells() + (std::size_t(row) * video::text_columns() + col) * 2;
}

bool valid_rect(int l, int t, int r, int b) {
    return l >= 1 && t >= 1 && r <= bios::cols() && b <= bios::rows() && l <= r && t <= b;
}

}  // namespace

namespace bios {
uint8_t text_attribute() { return con().attr; }

// Called on every conio entry; start_clock returns at once when the clock already runs.
void used_screen() {
    video::want_window();
    irq::start_clock();
}
}  // namespace bios

namespace dev {
void conio_reset() {
    Console& c = con();
    int mode = c.mode;
    uint8_t attr = c.attr, normal = c.normal;
    // Clears the window and any key byte held back; the mode and colours are carried over.
    c = Console{};
    c.mode = mode;
    c.attr = attr;
    c.normal = normal;
    full_window(c);
}

void console_power_on() { con() = Console{}; }
}  // namespace dev

namespace keyboard {
std::size_t waiting() {
    boot();
    Console& c = con();
    // Counts bytes as getch would return them, not keys.
    return std::size_t(c.pending_scan >= 0) + std::size_t(c.pushed_back >= 0) +
           bios::keys_queued_bytes() + bios::buffered_bytes();
}

void clear() {
    boot();
    Call in;
    while (bios::key_waiting()) bios::pop_key();
    // Without this, read_key would still return the held bytes ahead of any new key.
    con().pending_scan = con().pushed_back = -1;
}
}  // namespace keyboard

}  // namespace pc

using namespace pc;

extern "C" {

KEWO_WEAK int kbhit(void) {
    enter();
    Call in;
    Console& c = con();
    poll(Poll::keyboard);
    irq::window();
    // Ctrl+Break as DOS's check finds it; a Ctrl+C stays a key for getch.
    dev::check_break(false);
    // Nothing is consumed. The second byte of an extended key counts too, so a loop of kbhit and
    // getch gets both halves.
    return c.pushed_back >= 0 || c.pending_scan >= 0 || bios::key_waiting() ? 1 : 0;
}

KEWO_WEAK int getch(void) {
    enter();
    Call in;
    return read_key();
}

KEWO_WEAK int getche(void) {
    int k = getch();
    if (k != 0) putch(k);
    return k;
}

KEWO_WEAK int ungetch(int ch) {
    boot();
    Console& c = con();
    // There is one slot: a second ungetch before the first is read fails and leaves the first in
    // place.
    if (c.pushed_back >= 0 || ch < 0) return EOF;
    c.pushed_back = ch & 0xFF;
    return c.pushed_back;
}

KEWO_WEAK void clrscr(void) {
    enter();
    Call in;
    Console& c = con();
    // Zero lines clears the whole rectangle, here the window only.
    bios::scroll(c.left - 1, c.top - 1, c.right - 1, c.bottom - 1, 0, true,
                 text() ? c.attr : uint8_t(c.attr >> 4));
    bios::set_cursor(c.left - 1, c.top - 1);
    video::maybe_publish();
}

KEWO_WEAK void clreol(void) {
    enter();
    Call in;
    Console& c = con();
    int col = 0, row = 0;
    bios::cursor(col, row);
    bios::scroll(col, row, c.right - 1, row, 0, true, text() ? c.attr : uint8_t(c.attr >> 4));
    video::maybe_publish();
}

KEWO_WEAK void delline(void) {
    enter();
    Call in;
    Console& c = con();
    int col = 0, row = 0;
    bios::cursor(col, row);
    // The rows below the cursor move up over its row, and the window's last row becomes blank.
    // insline scrolls the same rectangle down, losing the last row.
    bios::scroll(c.left - 1, row, c.right - 1, c.bottom - 1, 1, true, text() ? c.attr : uint8_t(c.attr >> 4));
    video::maybe_publish();
}

KEWO_WEAK void insline(void) {
    enter();
    Call in;
    Console& c = con();
    int col = 0, row = 0;
    bios::cursor(col, row);
    bios::scroll(c.left - 1, row, c.right - 1, c.bottom - 1, 1, false, text() ? c.attr : uint8_t(c.attr >> 4));
    video::maybe_publish();
}

KEWO_WEAK void gotoxy(int x, int y) {
    enter();
    Call in;
    Console& c = con();
    if (x < 1 || y < 1 || x > c.right - c.left + 1 || y > c.bottom - c.top + 1) return;   // outside: ignored
    // With the window's left edge at 10, x = 3 is 0-based column 9 + 2 = 11; wherex turns that
    // back into 11 - 9 + 1 = 3.
    int col = c.left - 1 + x - 1, row = c.top - 1 + y - 1;
    bios::set_cursor(col, row);
}

KEWO_WEAK int wherex(void) {
    enter();
    int col = 0, row = 0;
    bios::cursor(col, row);
    return col - (con().left - 1) + 1;
}

KEWO_WEAK int wherey(void) {
    enter();
    int col = 0, row = 0;
    bios::cursor(col, row);
    return row - (con().top - 1) + 1;
}

KEWO_WEAK void window(int left, int top, int right, int bottom) {
    enter();
    Call in;
    // A bad rectangle leaves both window and cursor as they were.
    if (!valid_rect(left, top, right, bottom)) return;
    Console& c = con();
    c.left = left;
    c.top = top;
    c.right = right;
    c.bottom = bottom;
    bios::set_cursor(left - 1, top - 1);
}

KEWO_WEAK void textcolor(int colour) {
    Console& c = con();
    // Replaces the foreground and the blink bit and keeps the background: 17h with colour 8Eh
    // becomes 9Eh.
    c.attr = uint8_t((c.attr & 0x70) | (colour & 0x8F));
}

KEWO_WEAK void textbackground(int colour) {
    Console& c = con();
    // Keeps the foreground and blink: 9Eh with background 4 becomes CEh.
    c.attr = uint8_t((c.attr & 0x8F) | ((colour & 0x07) << 4));
}

KEWO_WEAK void textattr(int attr) { con().attr = uint8_t(attr); }
KEWO_WEAK void highvideo(void) { con().attr |= 0x08; }
KEWO_WEAK void lowvideo(void) { con().attr &= uint8_t(~0x08); }
KEWO_WEAK void normvideo(void) { con().attr = con().normal; }

KEWO_WEAK void textmode(int mode) {
    boot();
    bios::used_screen();
    Call in;
    Console& c = con();
    // A mode the library does not know is 80-column colour, as BIOS mode 3.
    if (mode != LASTMODE) c.mode = mode == BW40 || mode == C40 || mode == BW80 || mode == C80 || mode == MONO ||
                                          mode == C4350 ? mode : C80;
    // Mode, then shape, then sync_mode: full_window reads the columns and rows that these steps
    // establish.
    video::set_mode(video::Kind::text);
    // 40 columns in BW40 and C40; the 8x8 font's 50 lines in C4350.
    video::set_text_shape(c.mode == BW40 || c.mode == C40 ? 40 : 80, c.mode == C4350 ? 8 : 16);
    bios::sync_mode();
    full_window(c);
    c.attr = c.normal;
    video::publish();
}

KEWO_WEAK void _setcursortype(int type) {
    enter();
    Call in;
    video::TextCursor t = video::text_cursor();
    t.shown = type != _NOCURSOR;
    t.start = type == _SOLIDCURSOR ? 0 : 14;
    t.end = 15;
    video::set_text_cursor(t);
    // No character changes here, so the cursor's cell has to be marked for redrawing.
    video::text_invalidate_cell(t.col, t.row);
}

KEWO_WEAK int putch(int ch) {
    enter();
    Call in;
    put(uint8_t(ch));
    video::maybe_publish();
    return ch & 0xFF;
}

KEWO_WEAK int cputs(const char* s) {
    if (!s) return 0;
    enter();
    Call in;
    int last = 0;
    // Bytes are read unsigned, so a last character above 7Fh is returned as a positive value; an
    // empty string returns 0.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p) put(last = *p);
    video::maybe_publish();
    return last;
}

KEWO_WEAK int cprintf(const char* format, ...) {
    if (!format) return 0;
    char small[512];
    va_list ap;
    va_start(ap, format);
    int n = std::vsnprintf(small, sizeof small, format, ap);
    va_end(ap);
    if (n < 0) return n;
    std::vector<char> big;
    const char* text = small;
    // vsnprintf's count leaves out the terminator, so 511 characters still fit and 512 do not. The
    // first pass used up `ap`, so it is started again for the second.
    if (std::size_t(n) >= sizeof small) {
        big.resize(std::size_t(n) + 1);
        va_start(ap, format);
        std::vsnprintf(big.data(), big.size(), format, ap);
        va_end(ap);
        text = big.data();
    }
    enter();
    Call in;
    for (int i = 0; i < n; ++i) put(uint8_t(text[i]));
    video::maybe_publish();
    return n;
}

KEWO_WEAK char* cgets(char* buf) {
    if (!buf) return nullptr;
    enter();
    Call in;
    // buf[0] is the room for text with its terminator, buf[1] receives the length and the text
    // starts at buf[2]. With buf[0] = 81, up to 80 characters are read and buf needs 83 bytes.
    std::size_t max = uint8_t(buf[0]);
    if (max == 0) {
        buf[1] = 0;
        buf[2] = 0;
        return buf + 2;
    }
    std::vector<char> line(max + 1);
    std::size_t n = read_line(line.data(), max - 1 > 0 ? max - 1 : 0);
    std::memcpy(buf + 2, line.data(), n + 1);
    buf[1] = char(n);
    return buf + 2;
}

KEWO_WEAK int cscanf(const char* format, ...) {
    if (!format) return 0;
    char line[256];
    {
        // The Call ends with this block, so waiting interrupts are delivered before the line is
        // parsed.
        enter();
        Call in;
        read_line(line, sizeof line - 1);
    }
    va_list ap;
    va_start(ap, format);
    int n = std::vsscanf(line, format, ap);
    va_end(ap);
    return n;
}

KEWO_WEAK int gettext(int left, int top, int right, int bottom, void* dest) {
    enter();
    if (!dest || !text() || !valid_rect(left, top, right, bottom)) return 0;
    auto* out = static_cast<uint8_t*>(dest);
    std::size_t span = std::size_t(right - left + 1) * 2;
    // Rows are packed without gaps, two bytes a cell: 10 columns by 3 rows fill 60 bytes of
    // `dest`.
    for (int row = top - 1; row < bottom; ++row, out += span) std::memcpy(out, cell(left - 1, row), span);
    return 1;
}

KEWO_WEAK int puttext(int left, int top, int right, int bottom, void* source) {
    enter();
    if (!source || !text() || !valid_rect(left, top, right, bottom)) return 0;
    Call in;
    auto* in_p = static_cast<const uint8_t*>(source);
    std::size_t span = std::size_t(right - left + 1) * 2;
    for (int row = top - 1; row < bottom; ++row, in_p += span) std::memcpy(cell(left - 1, row), in_p, span);
    video::maybe_publish();
    return 1;
}

KEWO_WEAK int movetext(int left, int top, int right, int bottom, int destleft, int desttop) {
    enter();
    int dr = destleft + right - left, db = desttop + bottom - top;
    if (!text() || !valid_rect(left, top, right, bottom) || !valid_rect(destleft, desttop, dr, db)) return 0;
    // Going through a copy lets source and destination overlap. Both rectangles were checked
    // beforehand, so nothing is moved if either leaves the screen.
    std::vector<uint8_t> copy(std::size_t(right - left + 1) * 2 * std::size_t(bottom - top + 1));
    gettext(left, top, right, bottom, copy.data());
    return puttext(destleft, desttop, dr, db, copy.data());
}

KEWO_WEAK void gettextinfo(struct text_info* r) {
    if (!r) return;
    enter();
    Console& c = con();
    int col = 0, row = 0;
    bios::cursor(col, row);
    r->winleft = uint8_t(c.left);
    r->wintop = uint8_t(c.top);
    r->winright = uint8_t(c.right);
    r->winbottom = uint8_t(c.bottom);
    r->attribute = c.attr;
    r->normattr = c.normal;
    // FFh stands for a graphics mode, where c.mode only holds the last text mode.
    r->currmode = uint8_t(text() ? c.mode : 0xFF);
    r->screenheight = uint8_t(bios::rows());
    r->screenwidth = uint8_t(bios::cols());
    r->curx = uint8_t(col - (c.left - 1) + 1);
    r->cury = uint8_t(row - (c.top - 1) + 1);
}

}  // extern "C"

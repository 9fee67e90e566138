// The mouse driver on interrupt 33h: functions 0-0Bh, 21h and 24h as a PC driver answers
// them, and the host side that feeds it moves and button presses.
#include <algorithm>
#include <array>
#include <climits>

#include "devices.h"
#include "video.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace pc {
namespace {

constexpr int button_count = 3;  // left, right, middle
constexpr uint8_t mouse_vector = 0x33;
constexpr uint16_t count_max = 0xFFFF;  // press/release counts stop here

// The default arrow, drawn by hand: '#' outline (black), 'o' body (white),
// '.' transparent. Screen mask keeps the screen where '.', cursor mask
// XORs white where 'o'.
constexpr const char* arrow[16] = {
    "#...............", "##..............", "#o#.............", "#oo#............",
    "#ooo#...........", "#oooo#..........", "#ooooo#.........", "#oooooo#........",
    "#ooooooo#.......", "#oooo#####......", "#oo#oo#.........", "#o#.#oo#........",
    "##..#oo#........", "#....#oo#.......", ".....#oo#.......", "......##........",
};

constexpr uint16_t mask_row(const char* row, char bit_char) {
    uint16_t m = 0;
    for (int col = 0; col < 16; ++col)
        if (row[col] == bit_char) m = uint16_t(m | (0x8000 >> col));
    return m;
}

struct Button {
    bool down = false;
    uint16_t presses = 0, releases = 0;
    int press_x = 0, press_y = 0, release_x = 0, release_y = 0;
};

struct Driver {
    FarAddr at;              // where the driver's code sits, null if not installed
    int level = -1;          // show level: 0 shown, below 0 hidden
    int x = 0, y = 0;
    int min_x = 0, max_x = 0, min_y = 0, max_y = 0;
    std::array<Button, button_count> buttons;
    int hot_x = 0, hot_y = 0;
    uint16_t screen_mask[16] = {};
    uint16_t cursor_mask[16] = {};
    bool unread = false;
    int mode_w = 0, mode_h = 0;  // the screen the limits were last fitted to
    bool text_hw = false;
    uint16_t text_and = 0xFFFF, text_xor = 0x7700;
    int text_start = 0, text_end = 0;
    int mickeys_x = 0, mickeys_y = 0;   // motion since function 0Bh last read it
};

Driver& drv() {
    static Driver d;
    return d;
}

bool text_mode() { return video::kind() == video::Kind::text; }

// The 256-colour pictures under 640 wide (mode 13h, unchained 320 and 360
// wide) count each pixel twice; the extended BIOS's modes are counted as
// they are.
bool doubled() { return !text_mode() && video::colours() == 256 && video::width() < 640; }

// A driver in text mode reports a virtual screen 640 wide and 8 a line tall
// (640x200 at 25 lines), a cell 640 / columns wide.
void screen_size(int& w, int& h) {
    Screen s = screen();
    if (s.on) {
        w = s.width;
        h = s.height;
    } else if (doubled()) {   // mode 13h: 320 wide, counted 640
        w = 2 * video::width();
        h = video::height();
    } else if (!text_mode()) {   // a graphics mode set through the BIOS
        w = video::width();
        h = video::height();
    } else {
        w = 640;
        h = video::text_lines() * 8;
    }
}

// In text mode positions are reported as the cell's top left corner (cells
// 16 wide at 40 columns); in mode 13h x in steps of two.
int reported_y(int v) { return text_mode() ? v & ~7 : v; }
int reported_x(int v) {
    if (doubled()) return v & ~1;
    if (text_mode()) return v & ~(640 / video::text_columns() - 1);
    return v;
}

void clamp_position(Driver& d) {
    d.x = std::clamp(d.x, d.min_x, d.max_x);
    d.y = std::clamp(d.y, d.min_y, d.max_y);
}

void whole_screen_limits(Driver& d) {
    screen_size(d.mode_w, d.mode_h);
    d.min_x = 0;
    d.max_x = d.mode_w - 1;
    d.min_y = 0;
    d.max_y = d.mode_h - 1;
}

// A driver notices a mode set and fits its limits to the new screen; the
// position is kept where it still fits.
void follow_mode(Driver& d) {
    int w = 0, h = 0;
    screen_size(w, h);
    if (w == d.mode_w && h == d.mode_h) return;
    whole_screen_limits(d);
    clamp_position(d);
}

void default_state(Driver& d) {
    d.level = -1;
    whole_screen_limits(d);
    d.x = d.mode_w / 2;
    d.y = d.mode_h / 2;
    for (Button& b : d.buttons) {
        bool held = b.down;  // a reset does not lift a finger off a button
        b = Button{};
        b.down = held;
    }
    d.hot_x = d.hot_y = 0;
    d.mickeys_x = d.mickeys_y = 0;
    d.text_hw = false;
    d.text_and = 0xFFFF;
    d.text_xor = 0x7700;
    for (int row = 0; row < 16; ++row) {
        d.screen_mask[row] = mask_row(arrow[row], '.');
        d.cursor_mask[row] = mask_row(arrow[row], 'o');
    }
}

uint16_t button_bits(const Driver& d) {
    uint16_t bits = 0;
    for (int i = 0; i < button_count; ++i)
        if (d.buttons[std::size_t(i)].down) bits = uint16_t(bits | (1u << i));
    return bits;
}

int16_t sreg(uint16_t v) { return int16_t(v); }

// ---------------------------------------------------------------- functions

void reset_driver(Driver& d, REGS& r) {  // 0
    default_state(d);
    r.x.ax = 0xFFFF;
    r.x.bx = 2;
}

void show_cursor(Driver& d) {  // 1
    if (d.level < 0) ++d.level;
}

void hide_cursor(Driver& d) {  // 2
    if (d.level > INT_MIN) --d.level;
}

void get_position(Driver& d, REGS& r) {  // 3
    d.unread = false;
    r.x.bx = button_bits(d);
    r.x.cx = uint16_t(reported_x(d.x));
    r.x.dx = uint16_t(reported_y(d.y));
}

void set_position(Driver& d, const REGS& r) {  // 4
    d.x = sreg(r.x.cx);
    d.y = sreg(r.x.dx);
    clamp_position(d);
}

// 5 and 6: a button number out of range reports nothing and clears nothing.
void button_data(Driver& d, REGS& r, bool presses) {
    d.unread = false;
    uint16_t which = r.x.bx;
    r.x.ax = button_bits(d);
    if (which >= button_count) {
        r.x.bx = r.x.cx = r.x.dx = 0;
        return;
    }
    Button& b = d.buttons[which];
    uint16_t& count = presses ? b.presses : b.releases;
    r.x.bx = count;
    r.x.cx = uint16_t(reported_x(presses ? b.press_x : b.release_x));
    r.x.dx = uint16_t(reported_y(presses ? b.press_y : b.release_y));
    count = 0;
}

void set_limits(Driver& d, const REGS& r, bool horizontal) {  // 7, 8
    int lo = sreg(r.x.cx), hi = sreg(r.x.dx);
    if (lo > hi) std::swap(lo, hi);
    (horizontal ? d.min_x : d.min_y) = lo;
    (horizontal ? d.max_x : d.max_y) = hi;
    clamp_position(d);
}

// 9: the 32 words at ES:DX; a block too short to hold them changes nothing.
void set_graphics_cursor(Driver& d, const REGS& r, const SREGS& s) {
    const auto* p = static_cast<const uint8_t*>(MK_FP(s.es, r.x.dx));
    if (!p || dev::far_span(s.es, r.x.dx) < 64) return;
    for (int row = 0; row < 16; ++row) {
        d.screen_mask[row] = uint16_t(p[2 * row] | p[2 * row + 1] << 8);
        d.cursor_mask[row] = uint16_t(p[32 + 2 * row] | p[32 + 2 * row + 1] << 8);
    }
    d.hot_x = sreg(r.x.bx);
    d.hot_y = sreg(r.x.cx);
}

// 0Ah: BX 0 the software cursor's masks in CX, DX; 1 the hardware cursor's
// scan lines. Another BX changes nothing.
void set_text_cursor(Driver& d, const REGS& r) {
    if (r.x.bx > 1) return;
    d.text_hw = r.x.bx == 1;
    if (d.text_hw) {
        d.text_start = r.x.cx & 0x1F;
        d.text_end = r.x.dx & 0x1F;
    } else {
        d.text_and = r.x.cx;
        d.text_xor = r.x.dx;
    }
}

// 0Bh: the motion since the last call in mickeys, 8 to 8 pixels across and
// 16 to 8 down (the driver's default ratios), signed; then from zero again.
void motion_counters(Driver& d, REGS& r) {
    auto word = [](int v) { return uint16_t(int16_t(std::clamp(v, -32768, 32767))); };
    r.x.cx = word(d.mickeys_x);
    r.x.dx = word(d.mickeys_y);
    d.mickeys_x = d.mickeys_y = 0;
}

// 24h: the driver's version (7.05), a PS/2 mouse, no IRQ of its own to tell.
void version(REGS& r) {
    r.x.bx = 0x0705;
    r.h.ch = 4;
    r.h.cl = 0;
}

void driver_entry(REGS& r, SREGS& s, void*) {
    uint16_t fn = r.x.ax;
    poll(fn == 3 || fn == 5 || fn == 6 ? Poll::mouse : Poll::driver);
    Driver& d = drv();
    follow_mode(d);
    switch (fn) {
    case 0: reset_driver(d, r); break;
    case 1: show_cursor(d); break;
    case 2: hide_cursor(d); break;
    case 3: get_position(d, r); break;
    case 4: set_position(d, r); break;
    case 5: button_data(d, r, true); break;
    case 6: button_data(d, r, false); break;
    case 7: set_limits(d, r, true); break;
    case 8: set_limits(d, r, false); break;
    case 9: set_graphics_cursor(d, r, s); break;
    case 10: set_text_cursor(d, r); break;
    case 11: motion_counters(d, r); break;
    case 0x21: reset_driver(d, r); break;   // the software reset: as 0, the mouse itself untouched
    case 0x24: version(r); break;
    default: break;
    }
}

}  // namespace

namespace dev {
void mouse_reset(bool install) {
    Driver& d = drv();
    if (!d.at.null() && vector(mouse_vector) == d.at) {
        set_vector(mouse_vector, FarAddr{});
        remove_code(d.at);
    }
    d = Driver{};
    default_state(d);
    if (install) {
        d.at = install_code(driver_entry, nullptr);
        set_vector(mouse_vector, d.at);
    }
}
}  // namespace dev

namespace mouse {

void move(int x, int y) {
    boot();
    Driver& d = drv();
    follow_mode(d);
    // The mouse moved that far, whether or not the position stops at an edge.
    // (In 64 bits: a host may give any int.)
    auto add = [](int counter, long long by) {
        return int(std::clamp<long long>(counter + by, -1000000, 1000000));
    };
    d.mickeys_x = add(d.mickeys_x, (long long)x - d.x);
    d.mickeys_y = add(d.mickeys_y, 2 * ((long long)y - d.y));
    d.x = x;
    d.y = y;
    clamp_position(d);
    d.unread = true;
}

void move_shown(int x, int y) {
    boot();
    if (text_mode()) y = y * 8 / video::text_cell_height();
    if (doubled()) x *= 2;
    move(x, y);
}

void button(int which, bool down) {
    boot();
    if (which < 0 || which >= button_count) return;
    Driver& d = drv();
    follow_mode(d);
    d.unread = true;
    Button& b = d.buttons[std::size_t(which)];
    if (b.down == down) return;
    b.down = down;
    if (down) {
        b.presses = uint16_t(std::min<unsigned>(b.presses + 1u, count_max));
        b.press_x = d.x;
        b.press_y = d.y;
    } else {
        b.releases = uint16_t(std::min<unsigned>(b.releases + 1u, count_max));
        b.release_x = d.x;
        b.release_y = d.y;
    }
}

Cursor cursor() {
    boot();
    Driver& d = drv();
    follow_mode(d);
    Cursor c;
    c.shown = d.level >= 0;
    c.x = d.x;
    c.y = d.y;
    c.hotx = d.hot_x;
    c.hoty = d.hot_y;
    std::copy(std::begin(d.screen_mask), std::end(d.screen_mask), c.screen_mask);
    std::copy(std::begin(d.cursor_mask), std::end(d.cursor_mask), c.cursor_mask);
    c.shown_x = doubled() ? d.x / 2 : d.x;
    c.shown_y = text_mode() ? d.y * video::text_cell_height() / 8 : d.y;
    c.text_hardware = d.text_hw;
    c.text_and = d.text_and;
    c.text_xor = d.text_xor;
    c.text_start = d.text_start;
    c.text_end = d.text_end;
    return c;
}

uint16_t buttons() {
    boot();
    return button_bits(drv());
}

bool unread() {
    boot();
    return drv().unread;
}

}  // namespace mouse
}  // namespace pc

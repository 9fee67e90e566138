// Key names as hosts and scripts write them, and the PC keyboard codes
// they stand for.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

// Shift-flag bits of 0040:0017 that a name may hold a key down with.
enum : uint8_t { mod_shift = 0x02, mod_ctrl = 0x04, mod_alt = 0x08 };

struct KeyCode {
    bool extended = false;  // true: getch gives 0, then `code` (a scan code)
    uint8_t code = 0;
    uint8_t mods = 0;       // mod_* held for the key's press: Alt+X
    // A key of its own that only changes the shift flags (Shift, Ctrl, Alt,
    // the locks): `code` is its make code, with no word to buffer.
    bool modifier = false;
    // Pressed as its key under the shift flags held (a name: Tab with Shift
    // held is Shift+Tab), not typed as the character itself.
    bool by_key = false;
};

// A single character stands for itself; the names Enter, Esc, Backspace,
// Tab, Space, Up, Down, Left, Right, Home, End, PgUp, PgDn, Insert, Delete,
// F1-F12, the modifiers Shift, Ctrl, Alt, CapsLock, NumLock, ScrollLock,
// and any of those keys or a character after Shift+, Ctrl+ or Alt+ (in any
// combination: Ctrl+Alt+Del) are matched without regard to case.
// False, with `out` untouched, for anything else.
bool key_by_name(const std::string& name, KeyCode& out);

// The make code of the key that types `c` on a US keyboard, 0 if none
// (Ctrl+letter codes 1-26 count as their letter's key).
uint8_t make_of_char(uint8_t c);
// The key behind a word with character 0 (scan code `scan`): make code and
// whether it is sent E0-prefixed; make 0 when no key gives it.
void make_of_scan(uint8_t scan, uint8_t& make, bool& e0);

// What the PC's BIOS buffers for a press of the key with make code `make`
// (E0-prefixed when `e0`) under shift flags `flags` laid out as 0040:0017
// (Alt over Ctrl over Shift; Caps Lock and Num Lock turning letters and
// the keypad): scan << 8 | character, 0 for keys that buffer nothing.
uint16_t bios_word(uint8_t make, bool e0, uint8_t flags);

}  // namespace pc

// Key names as hosts and scripts write them, and the PC keyboard codes
// they stand for.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

struct KeyCode {
    bool extended = false;  // true: getch gives 0, then `code` (a scan code)
    uint8_t code = 0;
};

// A single character stands for itself; the names Enter, Esc, Backspace,
// Tab, Space, Up, Down, Left, Right, Home, End, PgUp, PgDn, Insert, Delete,
// F1-F12 and Ctrl+A .. Ctrl+Z are matched without regard to case.
// False, with `out` untouched, for anything else.
bool key_by_name(const std::string& name, KeyCode& out);

}  // namespace pc

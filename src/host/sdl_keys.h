// The keys of the window as a PC keyboard sends them: make codes of scan
// code set 1 and the word the BIOS would buffer.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace pc::hosts {

struct PcKey {
    uint8_t make = 0;    // 0: the PC keyboard has no such key
    bool e0 = false;     // sent with an E0h prefix
};
PcKey pc_key(SDL_Scancode sc);

// The shift flags (0040:0017's layout) SDL's modifier state stands for.
uint8_t shift_flags(uint16_t mod);

// What the BIOS buffers for a press of the key under SDL's modifiers `mod`
// (Alt+X 0x2D00, Shift+F1 0x5400, Ctrl+Right 0x7400, Enter 0x1C0D, a
// letter its character); 0 for keys that buffer nothing (Shift, Ctrl, Alt,
// Caps Lock).
uint16_t bios_word(SDL_Scancode sc, uint16_t mod);

// Whether the press's character is better taken from the text SDL sends
// after it (so the desktop's keyboard layout decides it): a printable
// character with neither Ctrl nor Alt held.
bool comes_as_text(uint16_t word, uint16_t mod);

// The scan code a text character pairs with (the make code of the key).
inline uint16_t with_char(const PcKey& k, uint8_t ch) { return uint16_t(k.make << 8 | ch); }

}  // namespace pc::hosts

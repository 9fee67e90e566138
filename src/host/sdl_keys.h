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

// What the BIOS buffers for a press that makes no text: the named keys
// (Enter, Esc, Backspace, Tab), the extended keys with a 0 character (F1
// 0x3B00, Up 0x4800, ...), Ctrl+letter as its control code, Alt+key as its
// scan code; 0 for keys that buffer nothing (Shift, Ctrl, Alt, Caps Lock)
// and for keys whose character comes as text. `num` is Num Lock's state.
uint16_t bios_word(SDL_Scancode sc, uint16_t mod);

// The scan code a text character pairs with (the make code of the key).
inline uint16_t with_char(const PcKey& k, uint8_t ch) { return uint16_t(k.make << 8 | ch); }

}  // namespace pc::hosts

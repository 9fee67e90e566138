// SDL scancodes to PC keys.
#include "sdl_keys.h"

#include "../pc/keynames.h"

namespace pc::hosts {

// Turns SDL key presses into what a PC would see: a make code, shift flags and the BIOS word. The
// key lookup tries three runs of scancodes first, then a switch; a key that matches none comes
// back with make 0, which gives BIOS word 0. Otherwise the word is built from the lookup and the
// flags. Alt is judged in one place, so the flags and the text test agree on AltGr.
PcKey pc_key(SDL_Scancode sc) {
    // Both sides number 1 to 9 in a row, so an offset is enough: 5 gives 0x02 + 4 = 0x06.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return {uint8_t(0x02 + (sc - SDL_SCANCODE_1)), false};
    // The run stops at F10, which gives 0x3B + 9 = 0x44; F11 and F12 sit at 0x57 and 0x58 and need
    // their own cases.
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) return {uint8_t(0x3B + (sc - SDL_SCANCODE_F1)), false};
    // Letters in keyboard order are not in code order.
    static const uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                        0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                        0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    // Indexed by place in the alphabet: Q is index 16 and gives 0x10.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return {letters[sc - SDL_SCANCODE_A], false};
    switch (sc) {
    case SDL_SCANCODE_0: return {0x0B, false};
    case SDL_SCANCODE_RETURN: return {0x1C, false};
    case SDL_SCANCODE_ESCAPE: return {0x01, false};
    case SDL_SCANCODE_BACKSPACE: return {0x0E, false};
    case SDL_SCANCODE_TAB: return {0x0F, false};
    case SDL_SCANCODE_SPACE: return {0x39, false};
    case SDL_SCANCODE_MINUS: return {0x0C, false};
    case SDL_SCANCODE_EQUALS: return {0x0D, false};
    case SDL_SCANCODE_LEFTBRACKET: return {0x1A, false};
    case SDL_SCANCODE_RIGHTBRACKET: return {0x1B, false};
    // Two SDL scancodes share this make code, so callers can't tell them apart.
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSHASH: return {0x2B, false};
    case SDL_SCANCODE_SEMICOLON: return {0x27, false};
    case SDL_SCANCODE_APOSTROPHE: return {0x28, false};
    case SDL_SCANCODE_GRAVE: return {0x29, false};
    case SDL_SCANCODE_COMMA: return {0x33, false};
    case SDL_SCANCODE_PERIOD: return {0x34, false};
    case SDL_SCANCODE_SLASH: return {0x35, false};
    case SDL_SCANCODE_NONUSBACKSLASH: return {0x56, false};
    case SDL_SCANCODE_CAPSLOCK: return {0x3A, false};
    case SDL_SCANCODE_F11: return {0x57, false};
    case SDL_SCANCODE_F12: return {0x58, false};
    case SDL_SCANCODE_PRINTSCREEN: return {0x37, true};
    case SDL_SCANCODE_SCROLLLOCK: return {0x46, false};
    case SDL_SCANCODE_PAUSE: return {0x46, true};   // with Ctrl: Break
    // From here to Up the make codes are those of the keypad digits and period; only the prefix
    // flag differs. Insert is 0x52 with it, keypad 0 is 0x52 without.
    case SDL_SCANCODE_INSERT: return {0x52, true};
    case SDL_SCANCODE_HOME: return {0x47, true};
    case SDL_SCANCODE_PAGEUP: return {0x49, true};
    case SDL_SCANCODE_DELETE: return {0x53, true};
    case SDL_SCANCODE_END: return {0x4F, true};
    case SDL_SCANCODE_PAGEDOWN: return {0x51, true};
    case SDL_SCANCODE_RIGHT: return {0x4D, true};
    case SDL_SCANCODE_LEFT: return {0x4B, true};
    case SDL_SCANCODE_DOWN: return {0x50, true};
    case SDL_SCANCODE_UP: return {0x48, true};
    case SDL_SCANCODE_NUMLOCKCLEAR: return {0x45, false};
    case SDL_SCANCODE_KP_DIVIDE: return {0x35, true};
    case SDL_SCANCODE_KP_MULTIPLY: return {0x37, false};
    case SDL_SCANCODE_KP_MINUS: return {0x4A, false};
    case SDL_SCANCODE_KP_PLUS: return {0x4E, false};
    case SDL_SCANCODE_KP_ENTER: return {0x1C, true};
    case SDL_SCANCODE_KP_1: return {0x4F, false};
    case SDL_SCANCODE_KP_2: return {0x50, false};
    case SDL_SCANCODE_KP_3: return {0x51, false};
    case SDL_SCANCODE_KP_4: return {0x4B, false};
    case SDL_SCANCODE_KP_5: return {0x4C, false};
    case SDL_SCANCODE_KP_6: return {0x4D, false};
    case SDL_SCANCODE_KP_7: return {0x47, false};
    case SDL_SCANCODE_KP_8: return {0x48, false};
    case SDL_SCANCODE_KP_9: return {0x49, false};
    case SDL_SCANCODE_KP_0: return {0x52, false};
    case SDL_SCANCODE_KP_PERIOD: return {0x53, false};
    case SDL_SCANCODE_LCTRL: return {0x1D, false};
    case SDL_SCANCODE_LSHIFT: return {0x2A, false};
    case SDL_SCANCODE_LALT: return {0x38, false};
    case SDL_SCANCODE_LGUI: return {0x5B, true};
    case SDL_SCANCODE_RCTRL: return {0x1D, true};
    case SDL_SCANCODE_RSHIFT: return {0x36, false};
    case SDL_SCANCODE_RALT: return {0x38, true};
    case SDL_SCANCODE_RGUI: return {0x5C, true};
    case SDL_SCANCODE_APPLICATION: return {0x5D, true};
    default: return {};
    }
}

// AltGr (SDL's MODE) types characters of the layout: it is not Alt.
bool alt_held(uint16_t mod) { return (mod & KMOD_ALT) && !(mod & KMOD_MODE); }

// Left Shift with Caps Lock on gives 0x02 | 0x40 = 0x42. Bits 0x10 and 0x80 are never set.
uint8_t shift_flags(uint16_t mod) {
    uint8_t f = 0;
    if (mod & KMOD_RSHIFT) f |= 0x01;
    if (mod & KMOD_LSHIFT) f |= 0x02;
    if (mod & KMOD_CTRL) f |= 0x04;
    if (alt_held(mod)) f |= 0x08;
    if (mod & KMOD_NUM) f |= 0x20;
    if (mod & KMOD_CAPS) f |= 0x40;
    return f;
}

uint16_t bios_word(SDL_Scancode sc, uint16_t mod) {
    PcKey k = pc_key(sc);
    if (k.make == 0) return 0;
    // The qualifier is needed: the bare name would find this function, which hides the one in pc.
    return pc::bios_word(k.make, k.e0, shift_flags(mod));
}

// Judges the low byte alone: Alt+X, 0x2D00, has 0 there and Enter, 0x1C0D, has 0x0D, so neither
// counts as text.
bool comes_as_text(uint16_t word, uint16_t mod) {
    uint8_t c = uint8_t(word);
    return c >= 0x20 && c != 0x7F && !(mod & KMOD_CTRL) && !alt_held(mod);
}

}  // namespace pc::hosts

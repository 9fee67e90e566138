/*
 * Turns a written key name into a KeyCode, and converts between characters, scan codes, make codes
 * and the 16-bit word buffered for a key press. The name lookup searches one table and asks
 * make_of_char whether a character after a modifier has a key at all. The US layout table serves
 * both directions: make_of_char searches it for a character, and bios_word indexes it by make
 * code. The tables are constant and nothing is kept between calls, so the functions can be called
 * in any order.
 */
#include "keynames.h"

#include <array>
#include <cctype>

namespace pc {
namespace {

struct Named {
    const char* name;
    KeyCode key;
};

// Names must be in lower case here, since key_by_name lowers its input before comparing. The code
// is a scan code where the first field is true, a make code where the last is true, and a
// character otherwise.
constexpr Named names[] = {
    {"enter", {false, 13}},    {"esc", {false, 27}},      {"backspace", {false, 8}},
    {"tab", {false, 9}},       {"space", {false, 32}},    {"up", {true, 0x48}},
    {"down", {true, 0x50}},    {"left", {true, 0x4B}},    {"right", {true, 0x4D}},
    {"home", {true, 0x47}},    {"end", {true, 0x4F}},     {"pgup", {true, 0x49}},
    {"pgdn", {true, 0x51}},    {"insert", {true, 0x52}},  {"delete", {true, 0x53}},
    {"del", {true, 0x53}},     {"ins", {true, 0x52}},
    {"f1", {true, 0x3B}},      {"f2", {true, 0x3C}},      {"f3", {true, 0x3D}},
    {"f4", {true, 0x3E}},      {"f5", {true, 0x3F}},      {"f6", {true, 0x40}},
    {"f7", {true, 0x41}},      {"f8", {true, 0x42}},      {"f9", {true, 0x43}},
    {"f10", {true, 0x44}},     {"f11", {true, 0x85}},     {"f12", {true, 0x86}},
    {"shift", {false, 0x2A, 0, true}},     {"ctrl", {false, 0x1D, 0, true}},
    {"alt", {false, 0x38, 0, true}},       {"capslock", {false, 0x3A, 0, true}},
    {"numlock", {false, 0x45, 0, true}},   {"scrolllock", {false, 0x46, 0, true}},
    {"break", {true, 0x46}},
};

std::string lower(const std::string& s) {
    std::string out = s;
    // The cast matters: tolower is undefined for a negative char other than EOF.
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Make codes of a US keyboard: the character unshifted and shifted.
struct KeyChars {
    uint8_t normal, shifted;
};
// Indexed by make code, so the position of an entry is its meaning. A normal of 0 marks a key that
// types nothing.
constexpr std::array<KeyChars, 0x3A> us = {{
    {0, 0},       {27, 27},     {'1', '!'},   {'2', '@'},   {'3', '#'},   {'4', '$'},
    {'5', '%'},   {'6', '^'},   {'7', '&'},   {'8', '*'},   {'9', '('},   {'0', ')'},
    {'-', '_'},   {'=', '+'},   {8, 8},       {9, 0},       {'q', 'Q'},   {'w', 'W'},
    {'e', 'E'},   {'r', 'R'},   {'t', 'T'},   {'y', 'Y'},   {'u', 'U'},   {'i', 'I'},
    {'o', 'O'},   {'p', 'P'},   {'[', '{'},   {']', '}'},   {13, 13},     {0, 0},
    {'a', 'A'},   {'s', 'S'},   {'d', 'D'},   {'f', 'F'},   {'g', 'G'},   {'h', 'H'},
    {'j', 'J'},   {'k', 'K'},   {'l', 'L'},   {';', ':'},   {'\'', '"'},  {'`', '~'},
    {0, 0},       {'\\', '|'},  {'z', 'Z'},   {'x', 'X'},   {'c', 'C'},   {'v', 'V'},
    {'b', 'B'},   {'n', 'N'},   {'m', 'M'},   {',', '<'},   {'.', '>'},   {'/', '?'},
    {0, 0},       {'*', '*'},   {0, 0},       {' ', ' '},
}};

uint16_t w(uint8_t make, uint8_t ch) { return uint16_t(make << 8 | ch); }

// The keypad's keys 47h-53h: what Ctrl makes of each, and the character it
// types with Num Lock.
constexpr uint8_t keypad_ctrl[13] = {0x77, 0x8D, 0x84, 0x8E, 0x73, 0x8F, 0x74,
                                     0x90, 0x75, 0x91, 0x76, 0x92, 0x93};
constexpr char keypad_char[14] = "789-456+1230.";
// The grey keys (E0 47h-53h) with Alt; 0 where the keypad has no grey twin.
constexpr uint8_t grey_alt[13] = {0x97, 0x98, 0x99, 0, 0x9B, 0, 0x9D, 0, 0x9F, 0xA0, 0xA1, 0xA2, 0xA3};

}  // namespace

bool key_by_name(const std::string& name, KeyCode& out) {
    // Taken before lowering, so "A" stays 'A'. by_key stays false: this is a typed character, not
    // a key press.
    if (name.size() == 1) {
        out = KeyCode{false, static_cast<uint8_t>(name[0])};
        return true;
    }
    std::string n = lower(name);
    uint8_t mods = 0;
    // Shift+, Ctrl+ and Alt+ before the key; "+" itself may be the key.
    for (;;) {
        std::size_t plus = n.find('+');
        // A plus in last place is the key: "ctrl++" loses "ctrl+" and leaves "+", which stops the
        // loop. "Ctrl+Alt+Del" leaves "del" with mods 0x0C.
        if (plus == std::string::npos || plus + 1 >= n.size()) break;
        std::string m = n.substr(0, plus);
        uint8_t bit = m == "shift" ? mod_shift : m == "ctrl" ? mod_ctrl : m == "alt" ? mod_alt : 0;
        if (bit == 0) return false;
        mods |= bit;
        n.erase(0, plus + 1);
    }
    KeyCode k;
    bool found = false;
    if (n.size() == 1 && mods) {
        // The key, not the character: Alt+X is the X key.
        uint8_t c = uint8_t(n[0]);
        if (!make_of_char(c)) return false;
        k = KeyCode{false, c};
        found = true;
    }
    for (const Named& nk : names)
        if (!found && n == nk.name) {
            k = nk.key;
            found = true;
        }
    // A modifier cannot be the key of a combination, so "ctrl+shift" is refused. `out` is written
    // only after this test.
    if (!found || (k.modifier && mods)) return false;
    k.mods = mods;
    k.by_key = true;
    out = k;
    return true;
}

uint8_t make_of_char(uint8_t c) {
    switch (c) {
    case 0: return 0;
    case 8: return 0x0E;
    case 9: return 0x0F;
    case 13: return 0x1C;
    case 27: return 0x01;
    default: break;
    }
    // The lowest make code wins where two keys type a character: '*' gives 09h (Shift+8), not the
    // keypad's 37h.
    for (uint8_t m = 1; m < us.size(); ++m)
        if (us[m].normal == c || us[m].shifted == c) return m;
    // For c = 3, 'a' + 2 is 'c', make 2Eh. Codes 8, 9 and 13 never get here; the switch gave them
    // Backspace, Tab and Enter.
    if (c >= 1 && c <= 26)   // Ctrl+letter
        for (uint8_t m = 1; m < us.size(); ++m)
            if (us[m].normal == 'a' + c - 1) return m;
    return 0;
}

// The ranges don't overlap. Shifted forms fold back by remainder: 5Eh (Ctrl+F1) is 10 past 54h,
// and 10 % 10 = 0 gives 3Bh, F1; 87h is 2 past 85h, and 2 % 2 = 0 gives 57h, F11.
void make_of_scan(uint8_t scan, uint8_t& make, bool& e0) {
    e0 = false;
    make = 0;
    if (scan == 0x46) {                                              // Break (with Ctrl)
        make = scan;
        e0 = true;
    } else if (scan >= 0x3B && scan <= 0x44) make = scan;           // F1-F10
    else if (scan >= 0x47 && scan <= 0x53) {                         // the grey keys
        make = scan;
        // The keypad's minus, 5 and plus have no grey twin, so they go without the prefix.
        e0 = scan != 0x4A && scan != 0x4C && scan != 0x4E;
    } else if (scan >= 0x85 && scan <= 0x8C) make = uint8_t(0x57 + (scan - 0x85) % 2);  // F11, F12
    else if (scan >= 0x54 && scan <= 0x71) make = uint8_t(0x3B + (scan - 0x54) % 10);  // shift/ctrl/alt+F
    else if (scan >= 0x10 && scan <= 0x32) make = scan;              // Alt+letter
    else if (scan >= 0x78 && scan <= 0x83) make = uint8_t(scan - 0x76);  // Alt+digit row
    else {
        // Ctrl with the arrows and paging keys: these pairs agree with keypad_ctrl, where 77h
        // stands at index 0, make 47h.
        static constexpr uint8_t ctrl[][2] = {{0x73, 0x4B}, {0x74, 0x4D}, {0x75, 0x4F},
                                              {0x76, 0x51}, {0x77, 0x47}, {0x84, 0x49}};
        for (auto& p : ctrl)
            if (p[0] == scan) {
                make = p[1];
                e0 = true;
            }
    }
}

uint16_t bios_word(uint8_t make, bool e0, uint8_t flags) {
    // Either Shift bit counts. Where several are held, the tests below take Alt first, then Ctrl,
    // then Shift.
    bool alt = flags & 0x08, ctrl = flags & 0x04, shift = flags & 0x03;
    bool num = flags & 0x20, caps = flags & 0x40;
    if (e0) {
        if (make == 0x1C) return alt ? 0xA600 : ctrl ? 0x1C0A : 0x1C0D;   // the keypad's Enter
        if (make == 0x35) return alt ? 0xA400 : ctrl ? 0x9500 : 0x352F;   // the keypad's /
        if (make >= 0x47 && make <= 0x53 && make != 0x4A && make != 0x4C && make != 0x4E) {
            int i = make - 0x47;
            if (alt) return uint16_t(grey_alt[i] << 8);
            if (ctrl) return uint16_t(keypad_ctrl[i] << 8);
            return uint16_t(make << 8);
        }
        return 0;
    }
    if (make >= 0x3B && make <= 0x44) {   // F1-F10
        int i = make - 0x3B;
        // Each modifier has its own run of ten codes: Ctrl+F3 has i = 2, so 5Eh + 2 gives 6000h.
        return uint16_t((alt ? 0x68 + i : ctrl ? 0x5E + i : shift ? 0x54 + i : make) << 8);
    }
    if (make == 0x57 || make == 0x58) {   // F11, F12
        int i = make - 0x57;
        return uint16_t((alt ? 0x8B : ctrl ? 0x89 : shift ? 0x87 : 0x85) + i) << 8;
    }
    if (make >= 0x47 && make <= 0x53) {   // the keypad
        int i = make - 0x47;
        if (alt) return make == 0x4A || make == 0x4E ? uint16_t(make << 8) : 0;
        if (ctrl) return uint16_t(keypad_ctrl[i] << 8);
        if (make == 0x4A || make == 0x4E) return w(make, uint8_t(keypad_char[i]));
        // Shift reverses Num Lock: make 47h gives 4737h ('7') with just one of them on, and 4700h
        // (Home) with both or neither.
        if (num != shift) return w(make, uint8_t(keypad_char[i]));
        return make == 0x4C ? 0 : uint16_t(make << 8);
    }
    // Must come before the bounds check, as 56h lies past the end of the table.
    if (make == 0x56) return alt || ctrl ? 0 : w(make, shift ? '|' : '\\');   // the key left of Z
    if (make == 0 || make >= us.size()) return 0;
    const KeyChars& k = us[make];
    bool letter = k.normal >= 'a' && k.normal <= 'z';
    // Settled before the general rules, which would give 0 for a key such as Ctrl+Backspace.
    switch (make) {   // the keys whose Alt or Ctrl forms are their own
    case 0x01: return alt ? 0x0100 : 0x011B;
    case 0x0E: return alt ? 0x0E00 : ctrl ? 0x0E7F : 0x0E08;
    case 0x0F: return alt ? 0xA500 : ctrl ? 0x9400 : shift ? 0x0F00 : 0x0F09;
    case 0x1C: return alt ? 0x1C00 : ctrl ? 0x1C0A : 0x1C0D;
    case 0x37: return alt ? 0x3700 : ctrl ? 0x9600 : 0x372A;
    case 0x39: return 0x3920;
    default: break;
    }
    if (k.normal == 0) return 0;   // Ctrl, the shifts, Alt, Caps Lock
    if (alt) {
        // The reverse of make_of_scan's subtraction: Alt+1 is 02h + 76h, so 7800h.
        if (make >= 0x02 && make <= 0x0D) return uint16_t((make + 0x76) << 8);   // the digit row, - and =
        return uint16_t(make << 8);
    }
    if (ctrl) {
        // Built from the unshifted letter, so Shift and Caps Lock make no difference: Ctrl+C is
        // 2E03h.
        if (letter) return w(make, uint8_t(k.normal - 'a' + 1));
        switch (k.normal) {
        case '2': return 0x0300;
        case '6': return 0x071E;
        case '-': return 0x0C1F;
        case '[': return 0x1A1B;
        case ']': return 0x1B1D;
        case '\\': return 0x2B1C;
        default: return 0;
        }
    }
    // Caps Lock affects letters only, and Shift cancels it: the A key gives 1E41h with one of them
    // on, 1E61h with both.
    bool upper = letter ? shift != caps : shift;
    return w(make, upper ? k.shifted : k.normal);
}

}  // namespace pc

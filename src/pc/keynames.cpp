#include "keynames.h"

#include <cctype>

namespace pc {
namespace {

struct Named {
    const char* name;
    KeyCode key;
};

constexpr Named names[] = {
    {"enter", {false, 13}},    {"esc", {false, 27}},      {"backspace", {false, 8}},
    {"tab", {false, 9}},       {"space", {false, 32}},    {"up", {true, 0x48}},
    {"down", {true, 0x50}},    {"left", {true, 0x4B}},    {"right", {true, 0x4D}},
    {"home", {true, 0x47}},    {"end", {true, 0x4F}},     {"pgup", {true, 0x49}},
    {"pgdn", {true, 0x51}},    {"insert", {true, 0x52}},  {"delete", {true, 0x53}},
    {"f1", {true, 0x3B}},      {"f2", {true, 0x3C}},      {"f3", {true, 0x3D}},
    {"f4", {true, 0x3E}},      {"f5", {true, 0x3F}},      {"f6", {true, 0x40}},
    {"f7", {true, 0x41}},      {"f8", {true, 0x42}},      {"f9", {true, 0x43}},
    {"f10", {true, 0x44}},     {"f11", {true, 0x85}},     {"f12", {true, 0x86}},
};

std::string lower(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

bool key_by_name(const std::string& name, KeyCode& out) {
    if (name.size() == 1) {
        out = KeyCode{false, static_cast<uint8_t>(name[0])};
        return true;
    }
    std::string n = lower(name);
    for (const Named& k : names)
        if (n == k.name) {
            out = k.key;
            return true;
        }
    if (n.size() == 6 && n.compare(0, 5, "ctrl+") == 0 && n[5] >= 'a' && n[5] <= 'z') {
        out = KeyCode{false, uint8_t(n[5] - 'a' + 1)};
        return true;
    }
    return false;
}

}  // namespace pc

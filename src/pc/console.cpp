// The console: the keystroke buffer behind kbhit and getch, and clrscr.
#include <unistd.h>

#include <array>
#include <cstdio>

#include "devices.h"
#include "pc/conio.h"
#include "pc/machine.h"

namespace pc {
namespace {

// As small as a PC's own buffer is not needed; a bound is.
constexpr std::size_t buffer_size = 256;

struct Keyboard {
    std::array<uint8_t, buffer_size> bytes{};
    std::size_t head = 0, count = 0;  // a ring: oldest byte at head
};

Keyboard& kbd() {
    static Keyboard k;
    return k;
}

// Either all of `n` bytes go in or, when they do not fit, none do.
void push(const uint8_t* b, std::size_t n) {
    Keyboard& k = kbd();
    if (buffer_size - k.count < n) return;
    for (std::size_t i = 0; i < n; ++i) k.bytes[(k.head + k.count++) % buffer_size] = b[i];
}

uint8_t pop() {
    Keyboard& k = kbd();
    uint8_t b = k.bytes[k.head];
    k.head = (k.head + 1) % buffer_size;
    --k.count;
    return b;
}

}  // namespace

namespace dev {
void keyboard_reset() { kbd() = Keyboard{}; }
}  // namespace dev

namespace keyboard {
void push_char(uint8_t code) {
    boot();
    push(&code, 1);
}

void push_extended(uint8_t scan) {
    boot();
    const uint8_t two[2] = {0, scan};
    push(two, 2);
}

std::size_t waiting() {
    boot();
    return kbd().count;
}

void clear() {
    boot();
    dev::keyboard_reset();
}
}  // namespace keyboard

}  // namespace pc

using namespace pc;

extern "C" {

int16_t kbhit(void) {
    boot();
    poll(Poll::keyboard);
    return kbd().count ? 1 : 0;
}

int16_t getch(void) {
    boot();
    poll(Poll::keyboard);
    while (kbd().count == 0) {
        host().wait_key();
        poll(Poll::keyboard);
    }
    return int16_t(pop());
}

void clrscr(void) {
    boot();
    if (!isatty(STDOUT_FILENO)) return;
    // Clear, then home the cursor.
    std::fputs("\x1b[2J\x1b[H", stdout);
    std::fflush(stdout);
}

}  // extern "C"

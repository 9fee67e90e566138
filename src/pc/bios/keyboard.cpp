// The keyboard: the controller's queue of key events and its port 60h, the
// BIOS handler on interrupt 09h that turns scan codes into the keystroke
// buffer and shift flags, and interrupt 16h that programs read keys through.
#include <array>
#include <mutex>

#include "../keynames.h"
#include "devices.h"
#include "memory.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace pc {
namespace {

struct Event {
    uint8_t make = 0;
    bool e0 = false;
    uint16_t bios = 0;
    bool down = true;
    // The word is the BIOS's for the key under the shift flags as the
    // handler finds them (`bios` only an estimate until then, for counts).
    bool by_flags = false;
};

// Keys on their way to interrupt 09h; filled from any thread.
struct Controller {
    std::mutex lock;
    std::array<Event, 1024> ring{};
    std::size_t head = 0, count = 0;
    std::size_t bytes = 0;          // getch bytes of the presses in the ring
};

Controller& kbc() {
    static Controller c;
    return c;
}

// getch gives an extended key as two bytes, 0 then the scan code.
std::size_t bytes_of(uint16_t w) { return (w >> 8) != 0 && ((w & 0xFF) == 0 || (w & 0xFF) == 0xE0) ? 2 : 1; }

// The keystroke buffer and what the handler on 09h tracks.
constexpr std::size_t buffer_keys = 256;
struct Bios {
    std::array<uint16_t, buffer_keys> words{};
    std::size_t head = 0, count = 0;
    uint8_t port60 = 0;
    bool e0 = false;
    Event current;                   // the key being delivered
    bool have_current = false;
    FarAddr handler09, handler16;
};

Bios& kb() {
    static Bios b;
    return b;
}

uint8_t* shift_byte(int n) {
    return memory::at(0x400u + 0x17u + unsigned(n));
}

// The buffer as the data area shows it: the first 15 keys in the 16 words
// from 0040:001E, the head and tail offsets at 001A and 001C. The buffer
// behind it holds more (a script may type a long line at once); a program
// that moves the offsets itself, as programs did to flush the keyboard, read
// keys directly or stuff them in, is followed at the next look.
constexpr uint16_t ring_start = 0x1E, ring_end = 0x3E;
struct Mirror {
    uint16_t head = ring_start, tail = ring_start;   // as last written
};
Mirror& mirror() {
    static Mirror m;
    return m;
}

// A word of the data area (little-endian, as the PC keeps it).
bool bda_get(uint16_t off, uint16_t& v) {
    auto* p = memory::at(0x400u + off);
    if (!p) return false;
    v = uint16_t(p[0] | p[1] << 8);
    return true;
}
void bda_put(uint16_t off, uint16_t v) {
    if (auto* p = memory::at(0x400u + off)) {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
    }
}

uint16_t ring_next(uint16_t off) { return off + 2 >= ring_end ? ring_start : uint16_t(off + 2); }
int ring_keys(uint16_t from, uint16_t to) {
    return ((to - from + (ring_end - ring_start)) % (ring_end - ring_start)) / 2;
}
constexpr std::size_t shown_keys = 15;

void mirror_write() {
    Bios& b = kb();
    Mirror& m = mirror();
    uint16_t at = m.head;
    std::size_t shown = std::min(b.count, shown_keys);
    for (std::size_t i = 0; i < shown; ++i, at = ring_next(at)) bda_put(at, b.words[(b.head + i) % buffer_keys]);
    m.tail = at;
    bda_put(0x1A, m.head);
    bda_put(0x1C, m.tail);
    bda_put(0x80, ring_start);
    bda_put(0x82, ring_end);
}

void buffer_pop_raw() {
    Bios& b = kb();
    if (b.count == 0) return;
    b.head = (b.head + 1) % buffer_keys;
    --b.count;
}

// What the program did to the data area's offsets since we wrote them.
void mirror_follow() {
    Bios& b = kb();
    Mirror& m = mirror();
    uint16_t h = 0, t = 0;
    if (!bda_get(0x1A, h) || !bda_get(0x1C, t)) return;
    if (h == m.head && t == m.tail) return;
    bool valid = h >= ring_start && h < ring_end && t >= ring_start && t < ring_end && !(h & 1) && !(t & 1);
    if (!valid) {   // nonsense written there: the BIOS's own view stands
        mirror_write();
        return;
    }
    if (h == t) {
        b.count = 0;   // flushed
    } else {
        std::size_t shown = std::min(b.count, shown_keys);
        std::size_t hidden = b.count - shown;
        // Keys read at the head...
        std::size_t taken = std::min<std::size_t>(std::size_t(ring_keys(m.head, h)), shown);
        for (std::size_t i = 0; i < taken; ++i) buffer_pop_raw();
        shown -= taken;
        // ...and keys stuffed in behind the tail, before those not shown yet.
        if (t != m.tail) {
            std::array<uint16_t, buffer_keys> later{};
            for (std::size_t i = 0; i < hidden; ++i) later[i] = b.words[(b.head + shown + i) % buffer_keys];
            b.count = shown;
            for (uint16_t at = m.tail; at != t && b.count < buffer_keys; at = ring_next(at)) {
                uint16_t w = 0;
                bda_get(at, w);
                b.words[(b.head + b.count++) % buffer_keys] = w;
            }
            for (std::size_t i = 0; i < hidden && b.count < buffer_keys; ++i)
                b.words[(b.head + b.count++) % buffer_keys] = later[i];
        }
    }
    m.head = h;
    mirror_write();
}

void buffer_push(uint16_t w) {
    Bios& b = kb();
    mirror_follow();
    if (b.count == buffer_keys) return;   // full: the key is lost, as on a PC
    b.words[(b.head + b.count++) % buffer_keys] = w;
    mirror_write();
}

void update_shift(uint8_t make, bool e0, bool press) {
    uint8_t* f = shift_byte(0);
    uint8_t* g = shift_byte(1);
    if (!f || !g) return;
    auto set = [&](uint8_t* p, uint8_t bit, bool on) { *p = uint8_t(on ? *p | bit : *p & ~bit); };
    switch (make) {
    case 0x36: set(f, 0x01, press); break;               // right shift
    case 0x2A: if (!e0) set(f, 0x02, press); break;      // left shift (E0 2A is a fake one)
    case 0x1D: set(f, 0x04, press); set(g, e0 ? 0 : 0x01, press); break;
    case 0x38: set(f, 0x08, press); set(g, e0 ? 0 : 0x02, press); break;
    case 0x46: if (!e0) { if (press) *f ^= 0x10; set(g, 0x10, press); } break;   // E0 46: Break
    case 0x45: if (press) *f ^= 0x20; set(g, 0x20, press); break;
    case 0x3A: if (press) *f ^= 0x40; set(g, 0x40, press); break;
    case 0x52: if (press && e0) *f ^= 0x80; break;
    default: break;
    }
}

// The word a press makes when no host said (a program feeding 60h itself).
uint16_t word_of_make(uint8_t make, bool e0) {
    uint8_t* f = shift_byte(0);
    return bios_word(make, e0, f ? *f : 0);
}

// Ctrl+Break: the buffer emptied, bit 7 of 0040:0071 set, 1Bh called
// (DOS's handler there sets its break flag), then a 0000h word queued.
void ctrl_break() {
    Bios& b = kb();
    mirror_follow();
    b.count = 0;
    mirror_write();
    if (uint8_t* flag = memory::at(0x471)) *flag |= 0x80;
    irq::raise(0x1B);
    buffer_push(0x0000);
}

// The BIOS's own handler on 09h: reads the scan code from port 60h.
void keyboard_interrupt(REGS&, SREGS&, void*) {
    Bios& b = kb();
    uint8_t code = b.port60;
    if (code == 0xE0) {
        b.e0 = true;
        return;
    }
    bool press = !(code & 0x80);
    uint8_t make = code & 0x7F;
    bool e0 = b.e0;
    b.e0 = false;
    update_shift(make, e0, press);
    if (!press) return;
    if (make == 0x46 && e0) {   // Pause's key with Ctrl: Break
        uint8_t* f = shift_byte(0);
        if (f && (*f & 0x04)) ctrl_break();
        return;
    }
    uint16_t w = 0;
    if (b.have_current && b.current.make == make && b.current.down && !b.current.by_flags) w = b.current.bios;
    else w = word_of_make(make, e0);
    if (w) buffer_push(w);
}

// The standard reads turn the enhanced keyboard's E0 characters into 0.
uint16_t standard(uint16_t w) {
    if ((w & 0xFF) == 0xE0 && (w >> 8) != 0) return uint16_t(w & 0xFF00);
    return w;
}

void keyboard_services(REGS& r, SREGS&, void*) {
    bios::used_screen();
    switch (r.h.ah) {
    case 0x00:
    case 0x10:
        while (!bios::key_waiting()) {
            poll(Poll::keyboard);
            irq::window();
            if (bios::key_waiting()) break;
            host().wait_key();
            irq::window();
        }
        r.x.ax = r.h.ah == 0x00 ? standard(bios::pop_key()) : bios::pop_key();
        break;
    case 0x01:
    case 0x11:
        poll(Poll::keyboard);
        irq::window();
        if (bios::key_waiting()) {
            r.x.ax = r.h.ah == 0x01 ? standard(bios::peek_key()) : bios::peek_key();
            r.x.flags &= uint16_t(~0x40);   // ZF clear: a key waits
        } else {
            r.x.ax = 0;
            r.x.flags |= 0x40;
        }
        break;
    case 0x02: r.h.al = bios::shift_flags(); break;
    case 0x12: r.x.ax = bios::shift_flags_extended(); break;
    case 0x05:   // store a keystroke: CH scan, CL character
        if (kb().count < buffer_keys) {
            buffer_push(uint16_t(r.h.ch << 8 | r.h.cl));
            r.h.al = 0;
        } else {
            r.h.al = 1;
        }
        break;
    default: break;
    }
}

void deliver(const Event& e) {
    Bios& b = kb();
    if (e.make == 0) {   // no key behind it: straight into the buffer
        if (e.down) buffer_push(e.bios);
        return;
    }
    b.current = e;
    b.have_current = true;
    if (e.e0) {
        b.port60 = 0xE0;
        irq::raise(0x09);
    }
    b.port60 = uint8_t(e.make | (e.down ? 0 : 0x80));
    irq::raise(0x09);
    b.have_current = false;
}

}  // namespace

namespace bios {

void queue_event(const Event& e) {
    {
        Controller& c = kbc();
        std::lock_guard<std::mutex> hold(c.lock);
        if (c.count == c.ring.size()) return;
        c.ring[(c.head + c.count++) % c.ring.size()] = e;
        if (e.down && (e.bios || e.make == 0)) c.bytes += bytes_of(e.bios);
    }
    irq::kick();
}

void queue_key(uint8_t make, bool e0, uint16_t word, bool down) { queue_event(Event{make, e0, word, down}); }

void keyboard_service() {
    Controller& c = kbc();
    for (;;) {
        Event e;
        {
            std::lock_guard<std::mutex> hold(c.lock);
            if (c.count == 0) return;
            e = c.ring[c.head];
            c.head = (c.head + 1) % c.ring.size();
            --c.count;
            if (e.down && (e.bios || e.make == 0)) c.bytes -= bytes_of(e.bios);
        }
        deliver(e);
    }
}

std::size_t keys_queued_bytes() {
    std::lock_guard<std::mutex> hold(kbc().lock);
    return kbc().bytes;
}

uint16_t port60() { return kb().port60; }

std::size_t buffered_bytes() {
    mirror_follow();
    Bios& b = kb();
    std::size_t n = 0;
    for (std::size_t i = 0; i < b.count; ++i) n += bytes_of(b.words[(b.head + i) % buffer_keys]);
    return n;
}

bool key_waiting() {
    mirror_follow();
    return kb().count > 0;
}
uint16_t peek_key() {
    mirror_follow();
    return kb().count ? kb().words[kb().head] : 0;
}
uint16_t pop_key() {
    Bios& b = kb();
    mirror_follow();
    if (b.count == 0) return 0;
    uint16_t w = b.words[b.head];
    buffer_pop_raw();
    Mirror& m = mirror();
    m.head = ring_next(m.head);
    mirror_write();
    return w;
}

uint8_t shift_flags() {
    uint8_t* f = shift_byte(0);
    return f ? *f : 0;
}

uint16_t shift_flags_extended() {
    uint8_t* g = shift_byte(1);
    return uint16_t((g ? *g : 0) << 8 | shift_flags());
}

}  // namespace bios

namespace dev {
void keyboard_install() {
    Bios& b = kb();
    b.handler09 = install_code(keyboard_interrupt, nullptr);
    b.handler16 = install_code(keyboard_services, nullptr);
    set_vector(0x09, b.handler09);
    set_vector(0x16, b.handler16);
}

void keyboard_reset() {
    {
        Controller& c = kbc();
        std::lock_guard<std::mutex> hold(c.lock);
        c.head = c.count = c.bytes = 0;
    }
    Bios& b = kb();
    FarAddr h09 = b.handler09, h16 = b.handler16;
    b = Bios{};
    b.handler09 = h09;
    b.handler16 = h16;
    if (uint8_t* f = shift_byte(0)) f[0] = f[1] = 0;
    mirror() = Mirror{};
    mirror_write();
    console_power_on();
}
}  // namespace dev

namespace keyboard {
void push_char(uint8_t code) {
    boot();
    Call in;
    hold(code, false, true);
    hold(code, false, false);
}

void hold(uint8_t code, bool extended, bool down) {
    boot();
    Call in;
    uint8_t make = 0;
    bool e0 = false;
    uint16_t w = 0;
    if (extended) {
        make_of_scan(code, make, e0);
        w = uint16_t(code << 8);
    } else {
        make = make_of_char(code);
        w = uint16_t(make << 8 | code);
    }
    // A character with no key behind it has no release to send.
    if (!down && make == 0) return;
    bios::queue_key(make, e0, down ? w : 0, down);
}

bool own_handler() {
    boot();
    return !(vector(0x09) == kb().handler09);
}

bool undelivered() {
    boot();
    return bios::keys_queued_bytes() > 0;
}

void press(uint8_t code, bool extended, uint8_t mods) {
    boot();
    Call in;
    uint8_t make = 0;
    bool e0 = false;
    if (extended) make_of_scan(code, make, e0);
    else make = make_of_char(code);
    if (make == 0) return;
    static constexpr uint8_t held[][2] = {{mod_ctrl, 0x1D}, {mod_alt, 0x38}, {mod_shift, 0x2A}};
    for (auto& m : held)
        if (mods & m[0]) bios::queue_key(m[1], false, 0, true);
    // Held keys (a script's `hold Shift`) may not have reached the handler
    // yet: it takes the word from the flags as it finds them.
    uint16_t estimate = bios_word(make, e0, uint8_t(bios::shift_flags() | mods));
    bios::queue_event(Event{make, e0, estimate, true, true});
    bios::queue_key(make, e0, 0, false);
    for (int i = 2; i >= 0; --i)
        if (mods & held[i][0]) bios::queue_key(held[i][1], false, 0, false);
}

void modifier(uint8_t make, bool down) {
    boot();
    Call in;
    bios::queue_key(make, false, 0, down);
}

void push_extended(uint8_t scan) {
    boot();
    Call in;
    hold(scan, true, true);
    hold(scan, true, false);
}
}  // namespace keyboard

}  // namespace pc

using namespace pc;

extern "C" int bioskey(int cmd) {
    boot();
    REGS r{};
    r.h.ah = uint8_t(cmd);
    int86(0x16, &r, &r);
    switch (cmd) {
    case 0x01:
    case 0x11: return (r.x.flags & 0x40) ? 0 : r.x.ax;
    case 0x02: return r.h.al;
    default: return r.x.ax;
    }
}

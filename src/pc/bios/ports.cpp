// I/O ports: the keyboard controller's 60h, the system port 61h, the
// timer's channel 0 behind interrupt 08h (40h) and channel 2 behind the
// speaker (42h), both programmed through 43h, the interrupt
// controller's 20h, the VGA's DAC 3C7h-3C9h, and the rest of the VGA's
// registers on the card (its status 3DAh timed here). Any other port reads
// FFh and ignores writes, as an empty bus does.
#include <time.h>

#include <atomic>

#include "devices.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "video.h"
#include "vga/vga.h"

namespace pc {

namespace bios {
// The speaker module: the gate and data bits of 61h and the divisor of
// channel 2 decide what it plays.
void speaker_update(bool gate, bool data, uint16_t divisor);
// The A000 window as the card's registers make it (vga_window.cpp).
void vga_window_flush();
void vga_window_update();
void vga_window_sync();
}

namespace {

// Channel 0 as the BIOS leaves it: mode 3, low then high byte, 65536.
struct Channel0 {
    uint8_t access = 3;          // 1 low byte, 2 high byte, 3 low then high
    uint8_t mode = 3;
    uint32_t divisor = 65536;
    bool write_low = true, read_low = true;
    uint8_t written_low = 0;
    bool latched = false;
    uint16_t latch = 0;
    uint64_t since = 0;          // ns: when it was loaded, where counting starts
};

struct Ports {
    Channel0 ch0;
    uint8_t port61 = 0;
    uint16_t divisor = 0;         // channel 2; 0 counts as 65536
    bool low_next = true;         // lobyte/hibyte access order
    uint8_t latch_low = 0;
    int dac_read = 0, dac_write = 0, dac_read_rgb = 0, dac_write_rgb = 0;
    uint8_t dac_pending[3] = {};
    bool dac_reading = false;
};

Ports& ports() {
    static Ports p;
    return p;
}

using dev::now_ns;

std::atomic<int> refresh_hz{0};   // the window's display, 0: unknown

// 3DAh: bit 3 in vertical retrace, bit 0 whenever the display is not
// drawing (either retrace). Timing of the VGA's 31.47 kHz lines, 449 of
// them a frame at 70 Hz in text and 350/400-line modes, 525 at 60 Hz at 480;
// with the window's display rate known, its frames at that rate instead.
// A loop that reads 3DAh again and again sleeps until what it reads would
// change: through the vertical blank until bit 3 or bit 0 next changes,
// which puts off no loop whatever bit it waits on. While the display draws,
// bit 0 changes every line; only a loop seen to go on through such changes
// is waiting on bit 3, and sleeps to its edge. A read after other work is
// never put off.
struct Spin {
    uint64_t last = 0;       // the last read, ns
    uint8_t status = 0;      // what it found
    int same = 0;            // reads in a row, each soon after the last, finding it
    int toggles = 0;         // changes of bit 0 alone the loop went on through
};
Spin spin;

uint8_t input_status() {
    bool tall = video::kind() == video::Kind::graphics && video::height() >= 480;
    const uint64_t lines = tall ? 525 : 449, visible = tall ? 480 : 400;
    int hz = refresh_hz.load(std::memory_order_relaxed);
    const uint64_t line_ns = hz > 0 ? 1000000000ull / (uint64_t(hz) * lines) : 31778;   // 1 / 31.47 kHz
    // Retrace is held for 30 lines (about 1 ms), so a polling loop cannot miss it.
    const uint64_t from = visible + 12, to = visible + 42;
    auto status = [&](uint64_t t) {
        uint64_t line = (t / line_ns) % lines;
        bool vretrace = line >= from && line < to;
        bool blank = line >= visible || (t % line_ns) > line_ns * 80 / 100;
        return uint8_t((vretrace ? 0x08 : 0) | (blank ? 0x01 : 0));
    };
    // How long from `t` until the line `edge` begins.
    auto until = [&](uint64_t t, uint64_t edge) {
        uint64_t line = (t / line_ns) % lines;
        return ((edge + lines - line) % lines) * line_ns - t % line_ns;
    };
    uint64_t t = now_ns();
    uint8_t v = status(t);
    bool soon = t - spin.last < 20000;
    bool bit3_same = soon && ((v ^ spin.status) & 0x08) == 0;
    spin.same = soon && v == spin.status ? spin.same + 1 : 0;
    spin.toggles = !bit3_same ? 0 : spin.toggles + (v != spin.status ? 1 : 0);
    uint64_t wait = 0;
    uint64_t line = (t / line_ns) % lines;
    if (spin.toggles >= 2) {
        wait = until(t, (v & 0x08) ? to : from);
    } else if (spin.same >= 4 && line >= visible) {
        wait = until(t, line < from ? from : line < to ? to : 0);
    }
    if (wait > 0 && wait < 50000000) {
        timespec d{time_t(wait / 1000000000ull), long(wait % 1000000000ull)};
        nanosleep(&d, nullptr);   // a signal (the timer's tick) ends it early: read again
        t = now_ns();
        v = status(t);
        spin.same = spin.toggles = 0;
    }
    // The CRTC latches the start address and panning as the retrace begins.
    if ((v & 0x08) && !(spin.status & 0x08)) {
        vga::card().retrace();
        bios::vga_window_sync();
    }
    spin.last = t;
    spin.status = v;
    return v;
}

// 3DAh (or 3BAh): the timed bits go to the card, whose read also resets
// the attribute controller's flip-flop.
uint8_t status_port() {
    uint8_t v = input_status();
    vga::Vga& card = vga::card();
    card.input_status = v;
    card.in((card.misc & 1) ? 0x3DA : 0x3BA);
    return v;
}

// 3C0h: the attribute controller. Its 16 palette registers are the ones the
// video module shows the 16-colour modes through, so a program's own writes
// and the BIOS's give the same colours.
void attribute_write(uint8_t v) {
    vga::Vga& card = vga::card();
    bool data = card.attr_data;
    int index = card.attr_index & 0x1F;
    uint8_t before = card.attr[index];
    card.out(0x3C0, v);
    if (data && index < 16 && card.attr[index] != before) {
        video::set_palette_register(index, card.attr[index] & 0x3F);
        video::maybe_publish();
    }
}

// What channel 0 holds now: it counts down at 1193182 Hz from its divisor
// to 1, again and again (mode 3 by twos, twice a period).
uint16_t count0(const Channel0& c) {
    uint64_t counts = (dev::now_ns() - c.since) * 1193182ull / 1000000000ull;
    uint64_t d = c.divisor;
    uint64_t left = c.mode == 3 ? d - (2 * (counts % ((d + 1) / 2))) % d : d - counts % d;
    return uint16_t(left);   // 65536 reads as 0, as on the chip
}

void load0(Channel0& c, uint32_t value) {
    c.divisor = value ? value : 65536;
    c.since = dev::now_ns();
    // Modes 2 and 3 are the periodic ones that pace interrupt 08h.
    if (c.mode == 2 || c.mode == 3) irq::set_divisor(c.divisor);
}

void control(Ports& p, uint8_t v) {
    Channel0& c = p.ch0;
    uint8_t channel = v >> 6, access = (v >> 4) & 3;
    if (channel == 3) {   // read-back: bit 5 clear latches the counts named in bits 1-3
        if (!(v & 0x20) && (v & 0x02) && !c.latched) {
            c.latched = true;
            c.latch = count0(c);
            c.read_low = true;
        }
        return;
    }
    if (channel == 2 && access != 0) p.low_next = true;   // the next two writes to 42h load it
    if (channel != 0) return;
    if (access == 0) {    // latch the count for the next reads of 40h
        if (!c.latched) {
            c.latched = true;
            c.latch = count0(c);
            c.read_low = true;
        }
        return;
    }
    c.access = access;
    c.mode = uint8_t((v >> 1) & 7);
    if (c.mode > 5) c.mode = uint8_t(c.mode - 4);   // 6 and 7 are 2 and 3
    c.write_low = c.read_low = true;
    c.latched = false;
}

uint8_t read0(Channel0& c) {
    uint16_t v = c.latched ? c.latch : count0(c);
    uint8_t b;
    if (c.access == 1) b = uint8_t(v);
    else if (c.access == 2) b = uint8_t(v >> 8);
    else {
        b = c.read_low ? uint8_t(v) : uint8_t(v >> 8);
        c.read_low = !c.read_low;
        if (c.read_low) c.latched = false;   // both bytes read: the latch lets go
        return b;
    }
    c.latched = false;
    return b;
}

void write0(Channel0& c, uint8_t v) {
    switch (c.access) {
    case 1: load0(c, v); break;
    case 2: load0(c, uint32_t(v) << 8); break;
    default:
        if (c.write_low) c.written_low = v;
        else load0(c, uint32_t(v) << 8 | c.written_low);
        c.write_low = !c.write_low;
        break;
    }
}

uint8_t read_port(uint16_t port) {
    Ports& p = ports();
    switch (port) {
    case 0x40: return read0(p.ch0);
    case 0x60: return uint8_t(bios::port60());
    case 0x61: {
        // Bit 4 toggles with memory refresh every 15 us; bit 5 is channel 2's output.
        uint64_t t = now_ns();
        bool refresh = (t / 15085) & 1;
        uint64_t period = uint64_t(p.divisor ? p.divisor : 65536) * 838;   // ns
        bool out2 = (p.port61 & 1) && (t % period) < period / 2;
        return uint8_t((p.port61 & 0x0F) | (refresh ? 0x10 : 0) | (out2 ? 0x20 : 0));
    }
    case 0x42: {
        uint64_t period = uint64_t(p.divisor ? p.divisor : 65536);
        uint16_t count = uint16_t(period - (now_ns() / 838) % period);
        uint8_t b = p.low_next ? uint8_t(count) : uint8_t(count >> 8);
        p.low_next = !p.low_next;
        return b;
    }
    case 0x20: return 0;       // nothing in service
    case 0x21: return 0;       // no interrupt masked
    case 0x3DA: case 0x3BA: return status_port();
    case 0x3C7: return p.dac_reading ? 0x03 : 0x00;
    case 0x3C8: return uint8_t(p.dac_write);
    case 0x3C9: {
        uint8_t rgb[3];
        video::dac(p.dac_read, rgb[0], rgb[1], rgb[2]);
        uint8_t v = rgb[p.dac_read_rgb];
        if (++p.dac_read_rgb == 3) {
            p.dac_read_rgb = 0;
            p.dac_read = (p.dac_read + 1) & 255;
        }
        return v;
    }
    default:
        if (!vga::Vga::owns(port)) return 0xFF;
        bios::vga_window_sync();
        return vga::card().in(port);
    }
}

void write_port(uint16_t port, uint8_t v) {
    Ports& p = ports();
    switch (port) {
    case 0x61:
        p.port61 = v;
        bios::speaker_update(v & 1, v & 2, p.divisor);
        break;
    case 0x43: control(p, v); break;
    case 0x40: write0(p.ch0, v); break;
    case 0x42:
        if (p.low_next) {
            p.latch_low = v;
        } else {
            p.divisor = uint16_t(v << 8 | p.latch_low);
            bios::speaker_update(p.port61 & 1, p.port61 & 2, p.divisor);
        }
        p.low_next = !p.low_next;
        break;
    case 0x3C7:
        p.dac_read = v;
        p.dac_read_rgb = 0;
        p.dac_reading = true;
        break;
    case 0x3C8:
        p.dac_write = v;
        p.dac_write_rgb = 0;
        p.dac_reading = false;
        break;
    case 0x3C9:
        p.dac_pending[p.dac_write_rgb] = v;
        if (++p.dac_write_rgb == 3) {
            video::set_dac(p.dac_write, p.dac_pending[0], p.dac_pending[1], p.dac_pending[2]);
            p.dac_write_rgb = 0;
            p.dac_write = (p.dac_write + 1) & 255;
            video::maybe_publish();
        }
        break;
    case 0x3C0: case 0x3C1: attribute_write(v); break;
    default:
        if (vga::Vga::owns(port)) {
            bios::vga_window_flush();
            vga::card().out(port, v);
            bios::vga_window_update();
        }
        break;   // 20h end of interrupt and anything else: accepted
    }
}

}  // namespace

void display_refresh(int hz) { refresh_hz.store(hz > 0 && hz <= 1000 ? hz : 0, std::memory_order_relaxed); }

namespace dev {
void ports_reset() {
    ports() = Ports{};
    ports().ch0.since = now_ns();
    // The card as the BIOS leaves it at power-on: colour text.
    vga::card().reset();
    vga::set_bios_mode(vga::card(), 0x03);
}
}  // namespace dev

}  // namespace pc

using namespace pc;

extern "C" {

unsigned char inportb(unsigned port) {
    boot();
    Call in;
    return read_port(uint16_t(port));
}

void outportb(unsigned port, unsigned char value) {
    boot();
    Call in;
    write_port(uint16_t(port), value);
}

unsigned inport(unsigned port) {
    boot();
    Call in;
    return unsigned(read_port(uint16_t(port)) | read_port(uint16_t(port + 1)) << 8);
}

void outport(unsigned port, unsigned value) {
    boot();
    Call in;
    write_port(uint16_t(port), uint8_t(value));
    write_port(uint16_t(port + 1), uint8_t(value >> 8));
}

int inp(unsigned port) { return inportb(port); }

// The speaker as programs drive it: channel 2 in square-wave mode, then
// both low bits of 61h.
void sound(unsigned frequency) {
    if (frequency == 0) {
        nosound();
        return;
    }
    unsigned divisor = 1193182u / frequency;
    if (divisor > 0xFFFF) divisor = 0;
    if (divisor == 0 && frequency > 1193182u) divisor = 1;
    outportb(0x43, 0xB6);
    outportb(0x42, (unsigned char)(divisor & 0xFF));
    outportb(0x42, (unsigned char)(divisor >> 8));
    outportb(0x61, (unsigned char)(inportb(0x61) | 3));
}

void nosound(void) { outportb(0x61, (unsigned char)(inportb(0x61) & ~3)); }

int outp(unsigned port, int value) {
    outportb(port, (unsigned char)value);
    return value & 0xFF;
}

}  // extern "C"

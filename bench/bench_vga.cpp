// The VGA's window at A000 as programs store to it, against a plain store
// loop into ordinary memory in the same run: mode X with one plane in the
// map mask (the window is that plane), with all four (each access stepped
// through the card), and the 16-colour latch idiom under the bit mask. And
// a publish of mode 12h scrolled by pel panning (the picture composed from
// the scan), against a copy of one 640x480 frame.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "pc/conio.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/video.h"
#include "timing.h"

using namespace kewobench;

namespace {

constexpr unsigned bytes = 1000;

void bios(uint16_t ax) {
    REGS r{};
    r.x.ax = ax;
    int86(0x10, &r, &r);
}

void stores(volatile uint8_t* p, uint8_t v) {
    for (unsigned i = 0; i < bytes; ++i) p[i] = uint8_t(v + i);
}

}  // namespace

int main() {
    pc::reset();
    std::vector<uint8_t> plain(bytes);
    volatile uint8_t* ram = plain.data();
    volatile uint8_t* a000 = static_cast<volatile uint8_t*>(MK_FP(0xA000, 0));
    uint8_t v = 0;
    auto baseline = [&] { stores(ram, ++v); };

    bios(0x0013);
    outport(0x3C4, 0x0604);   // chain 4 off
    outport(0x3C4, 0x0102);   // plane 0: plain memory
    Pair one = measure(15, 20, [&] { stores(a000, ++v); }, baseline);
    report("mode X store, one plane (per 1000 bytes)", one.subject_ns, "plain stores", one.baseline_ns);

    outport(0x3C4, 0x0F02);   // four planes: stepped
    Pair four = measure(9, 1, [&] { stores(a000, ++v); }, baseline);
    report("mode X store, four planes (per 1000 bytes)", four.subject_ns, "plain stores", four.baseline_ns);

    bios(0x0012);
    outport(0x3CE, 0x0E00);   // set/reset colour 14 through bit mask 0Fh
    outport(0x3CE, 0x0F01);
    outport(0x3CE, 0x0F08);
    Pair idiom = measure(9, 1,
                         [&] {
                             for (unsigned i = 0; i < bytes; ++i) {
                                 uint8_t c = a000[i];
                                 a000[i] = c;
                             }
                         },
                         baseline);
    report("mode 12h read then store (per 1000 bytes)", idiom.subject_ns, "plain stores", idiom.baseline_ns);

    std::vector<uint8_t> from(640 * 480, 1), to(640 * 480);
    auto frame_copy = [&] {
        std::memcpy(to.data(), from.data(), to.size());
        clobber(to.data());
    };
    auto pan = [](uint8_t p) {
        inportb(0x3DA);
        outportb(0x3C0, 0x33);
        outportb(0x3C0, p);
    };
    outport(0x3CE, 0x0001);
    outport(0x3CE, 0xFF08);
    std::memset(const_cast<uint8_t*>(a000), 0x5A, 80 * 480);   // every row differs once panned
    uint8_t step = 1;
    Pair moving = measure(15, 5, [&] { pan(step ^= 3); pc::video::publish(); }, frame_copy);
    report("mode 12h publish, panned a pixel each time", moving.subject_ns, "a 640x480 copy", moving.baseline_ns);
    Pair still = measure(15, 5, [&] { pc::video::publish(); }, frame_copy);
    report("mode 12h publish, panned, nothing changed", still.subject_ns, "a 640x480 copy", still.baseline_ns);
    pan(0);
    bios(0x0003);
    return 0;
}

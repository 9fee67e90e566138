// The VGA's window at A000 as programs store to it, against a plain store
// loop into ordinary memory in the same run: mode X with one plane in the
// map mask (the window is that plane), with all four (each access stepped
// through the card), and the 16-colour latch idiom under the bit mask.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "pc/conio.h"
#include "pc/dos.h"
#include "pc/machine.h"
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
    bios(0x0003);
    return 0;
}

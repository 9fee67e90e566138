// The PC's 1 MB of memory as its 20 address lines reach it: RAM, video
// memory, the ROM. Reached by linear address (segment x 16 + offset) and,
// where the address space has room, through the flat numbers old programs
// write as far pointers (0xB8000000 for B800:0000 and the like), which are
// the same pages.
#pragma once

#include <cstdint>

namespace pc::memory {

constexpr uint32_t size = 0x100000;      // what 20 address lines reach
constexpr uint32_t upper = 0xA0000;      // video memory, then the ROMs

// The byte at a linear address; past 1 MB wraps to 0 as on the PC.
uint8_t* at(uint32_t linear);
// How many bytes from `linear` are contiguous at at(linear): up to where
// low memory meets video memory, or the 1 MB wrap.
uint32_t run(uint32_t linear);

// A host pointer into this memory, as segment:offset: the flat window it
// lies in, else the segment that names the area (0000 the vectors, 0040 the
// data area, B800 the colour text screen, else a 64 KB-aligned one).
bool address_of(const void* p, uint16_t& seg, uint16_t& off);
// The natural segment:offset of a linear address: the vector table's, the
// data area's, the colour screen's, else its 64 KB's.
inline void name_linear(uint32_t linear, uint16_t& seg, uint16_t& off) {
    if (linear < 0x400) seg = 0x0000;
    else if (linear < 0x10400) seg = 0x0040;
    else if (linear >= 0xB8000 && linear < 0xC8000) seg = 0xB800;
    else seg = uint16_t((linear & 0xF0000) >> 4);
    off = uint16_t(linear - uint32_t(seg) * 16);
}

// Whether the flat window of `seg` (its first byte at seg << 16) is in
// place: 0040, A000, B000, B800 and F000 are the same pages, F001-FFFF
// copies of the ROM made when touched.
bool window_at(uint16_t seg);

// The A000 window's 64 KB (linear A0000h and 0xA0000000 alike) shown from
// `fd` at `offset`, a multiple of 64 KB: a bank of a card's larger memory.
// fd < 0 shows video memory's own pages there again. False if it could not
// be mapped (the window is then video memory's own).
bool map_a000(int fd, uint64_t offset);

// The A000 window stepped: its pages closed, so that each instruction that
// touches them faults, runs alone (under the trap flag, other signals held
// off) over the bytes the card says reads give, and hands the card what it
// read and every byte it stored, a store of the byte already there too. It
// runs twice, the window's bytes inverted the first time, so a stored byte
// shows in one run or the other; the second run's registers and stores are
// the ones that stand. The card's side is called in the signal handler, on
// the program's thread.
struct WindowCard {
    // What reads of the 4 KB at window offset `first` give now; `at` is the
    // byte the access faulted at (those near it must be exact).
    void (*reads)(uint32_t first, uint32_t at, uint8_t* out);
    // After the instruction: its read of the window (the last one), if any,
    // then each byte it stored, in address order; `read_first` when the
    // store's value came from that byte (a read-modify-write). String
    // instructions are done at once, element by element, with these.
    uint8_t (*read)(uint32_t offset);
    void (*store)(uint32_t offset, uint8_t value, bool read_first);
};
// Start stepping with `card`, or stop (null): the pages open again. False
// if it cannot be done here (no fault handling); nothing changed then. A
// new map_a000 keeps the stepping on, over the new pages.
bool step_a000(const WindowCard* card);
bool a000_stepped();

// A far routine a program calls through a far code pointer of its own
// (the 32-bit seg:off cast to a function pointer, or MK_FP of it): the
// call's jump to either form faults, `fn` runs, and the call returns. False
// if faults cannot be caught here.
bool lend_far_routine(uint16_t seg, uint16_t off, void (*fn)());

// Power-on: all of it zero again, its pages given back.
void reset();
// The flat 0x0040xxxx window's first page (the data area) stays closed
// until the timer runs, so a program that reads the tick count there
// without any call of the PC starts the clock with its first look.
void unguard_data_area();

}  // namespace pc::memory

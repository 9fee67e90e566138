// The PC's memory in the web build: one plain array. A page has no address
// space of its own to place flat windows in, so no window is mapped and far
// pointers reach memory through MK_FP (the segment and offset made linear).
#include <cstring>

#include "../memory.h"

namespace pc::memory {
namespace {

// Past the end, room for one segment's offsets: pointer arithmetic that runs
// off the end lands in scratch, never in someone's memory.
constexpr uint32_t spill = 0x10000;
alignas(16) uint8_t bytes[size + spill];

}  // namespace

uint8_t* at(uint32_t linear) { return bytes + (linear & (size - 1)); }

uint32_t run(uint32_t linear) {
    linear &= size - 1;
    return (linear < upper ? upper : size) - linear;
}

bool address_of(const void* p, uint16_t& seg, uint16_t& off) {
    auto a = reinterpret_cast<uintptr_t>(p), lo = reinterpret_cast<uintptr_t>(bytes);
    if (a < lo || a - lo >= size) return false;
    auto linear = uint32_t(a - lo);
    name_linear(linear, seg, off);
    return true;
}

bool window_at(uint16_t) { return false; }

// No aliasing here: the extended BIOS's banks and the data area's guard are
// the native memory's.
bool map_a000(int, uint64_t) { return false; }
void unguard_data_area() {}

void reset() { std::memset(bytes, 0, sizeof bytes); }

}  // namespace pc::memory

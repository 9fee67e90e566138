// The PC's memory in the web build: one plain array. A page has no address
// space of its own to place flat windows in, so no window is mapped and far
// pointers reach memory through MK_FP (the segment and offset made linear);
// what map_a000 shows at A000 is copied there (window.h).
#include <cstring>
#include <vector>

#include "../memory.h"
#include "window.h"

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

// The A000 window's 64 KB shown from a plain memory of the PC's own (see
// window.h): a copy, taken in at each map and given back at the next.
namespace {

constexpr uint32_t window_bytes = 0x10000;
constexpr int first_handle = 1 << 20;   // clear of the C library's descriptors

struct File {
    uint8_t* base;
    size_t bytes;
};
std::vector<File> files;

struct Shown {
    int file = -1;   // into files; -1: video memory's own
    uint64_t offset = 0;
    std::vector<uint8_t> own;   // video memory's own bytes while another shows
};
Shown shown;

uint8_t* window() { return bytes + 0xA0000; }
uint8_t* behind() { return files[size_t(shown.file)].base + shown.offset; }

}  // namespace

int web_file(uint8_t* base, size_t n) {
    files.push_back(File{base, n});
    return first_handle + int(files.size()) - 1;
}

void window_out() {
    if (shown.file >= 0) std::memcpy(behind(), window(), window_bytes);
}

void window_in() {
    if (shown.file >= 0) std::memcpy(window(), behind(), window_bytes);
}

bool map_a000(int fd, uint64_t offset) {
    const int file = fd < 0 ? -1 : fd - first_handle;
    if (file >= int(files.size()) || (file >= 0 && offset + window_bytes > files[size_t(file)].bytes)) {
        map_a000(-1, 0);
        return false;
    }
    window_out();
    if (shown.file < 0 && file >= 0) shown.own.assign(window(), window() + window_bytes);
    if (file < 0 && shown.file >= 0) std::memcpy(window(), shown.own.data(), window_bytes);
    shown.file = file;
    shown.offset = offset;
    window_in();
    return true;
}

// No guard on the data area here: it is the native memory's.
void unguard_data_area() {}

void reset() {
    std::memset(bytes, 0, sizeof bytes);
    shown.file = -1;   // the window is video memory's own
}

}  // namespace pc::memory

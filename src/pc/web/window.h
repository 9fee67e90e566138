// The A000 window in the web build. A page cannot alias memory, so the
// window is a copy of what map_a000 shows there (a bank of the extended
// BIOS's memory, a VGA plane, scratch): its bytes go back into that memory
// at each new map and at window_out, and come from it at window_in. Whoever
// reads or writes the memory behind the window outside the program's
// stores brackets that with these. Natively the window is the memory and
// they do nothing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc::memory {

#if defined(__EMSCRIPTEN__)
// A handle for map_a000 (its fd) to `bytes` of plain memory at `base`.
int web_file(uint8_t* base, size_t bytes);
void window_out();
void window_in();
#else
inline void window_out() {}
inline void window_in() {}
#endif

}  // namespace pc::memory

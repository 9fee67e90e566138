// The calls the compiler puts at the edges of a program's own code
// (-fsanitize-coverage=trace-pc-guard), where the page serves what waits for
// the program's thread (platform_web.cpp). Built apart from the libraries,
// for link-time optimisation like the program's code, so that each folds
// into the program's loops as a load and a branch. The guards (one an edge)
// are not used: one flag says whether anything waits.
#include <atomic>
#include <cstdint>

extern "C" std::atomic<bool> kewo_web_at_branch;
extern "C" void kewo_web_serve_at_branch();

extern "C" void __sanitizer_cov_trace_pc_guard_init(uint32_t*, uint32_t*) {}
extern "C" void __sanitizer_cov_trace_pc_guard(uint32_t*) {
    if (kewo_web_at_branch.load(std::memory_order_relaxed)) [[unlikely]]
        kewo_web_serve_at_branch();
}

// Each load and store of the program's own code, before it is made
// (-fsanitize-coverage=trace-loads,trace-stores): those of the A000 window
// go to the card while it wants them (bios/vga_window.cpp), so that a read
// loads the latches and a store of the byte already there is still a store.
extern "C" uint8_t* kewo_web_window;
extern "C" void kewo_web_window_access(uint8_t* p, uint32_t n, bool store);

namespace {
inline void access(void* p, uint32_t n, bool store) {
    uint8_t* w = kewo_web_window;
    // The address first: with the window off (null) that one compare is
    // false for all but the lowest 64 KB, and the loop's code is shorter
    // (5% a putpixel in the page's benchmark).
    if (uintptr_t(p) - uintptr_t(w) < 0x10000 && w) [[unlikely]]
        kewo_web_window_access(static_cast<uint8_t*>(p), n, store);
}
}  // namespace

extern "C" {
void __sanitizer_cov_load1(uint8_t* p) { access(p, 1, false); }
void __sanitizer_cov_load2(uint16_t* p) { access(p, 2, false); }
void __sanitizer_cov_load4(uint32_t* p) { access(p, 4, false); }
void __sanitizer_cov_load8(uint64_t* p) { access(p, 8, false); }
void __sanitizer_cov_load16(__int128* p) { access(p, 16, false); }
void __sanitizer_cov_store1(uint8_t* p) { access(p, 1, true); }
void __sanitizer_cov_store2(uint16_t* p) { access(p, 2, true); }
void __sanitizer_cov_store4(uint32_t* p) { access(p, 4, true); }
void __sanitizer_cov_store8(uint64_t* p) { access(p, 8, true); }
void __sanitizer_cov_store16(__int128* p) { access(p, 16, true); }
}

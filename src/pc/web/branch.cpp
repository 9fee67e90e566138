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

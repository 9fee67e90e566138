// The speaker in the web build: the square wave's frequency while 61h opens
// channel 2's gate (0: silent), in memory the page's main thread shares. The
// page waits on it (Atomics.waitAsync), each change wakes it, and it plays
// the tone through Web Audio once a click or key has let it.
#include <emscripten.h>
#include <emscripten/threading.h>

#include <atomic>
#include <climits>

#include "../devices.h"

namespace pc::bios {
namespace {
std::atomic<uint32_t> hz{0};
}

void speaker_update(bool gate, bool data, uint16_t divisor) {
    uint32_t f = gate && data ? uint32_t(1193182u / (divisor ? divisor : 65536u)) : 0;
    if (hz.exchange(f, std::memory_order_relaxed) != f) emscripten_futex_wake(&hz, INT_MAX);
}

void speaker_reset() { speaker_update(false, false, 0); }
}  // namespace pc::bios

// Called by the page's main thread: where the frequency is.
extern "C" EMSCRIPTEN_KEEPALIVE uint32_t* kewo_web_speaker() {
    return reinterpret_cast<uint32_t*>(&pc::bios::hz);
}

// What the PC needs of the system that a native process and a web page give
// in different ways: thread ids, whether a pointer is code, the clock that
// brings timer interrupts. platform_posix.cpp is the native side (signals
// to the program's thread), web/platform_web.cpp the page's (a thread of its
// own that marks ticks due for the program's thread: its next PC call, or
// its next branch in its own code).
#pragma once

#include <cstdint>

namespace pc::platform {

// The calling thread's id, the same for the thread's whole life.
long thread_id();

// Whether p lies in memory that holds code: a function of the program's
// rather than data.
bool executable(const void* p);

// The clock: `tick` runs at every period, on the program's thread `tid`
// (native: from a signal) or the clock's own thread (web, which then has the
// program's thread serve it).
bool clock_make(long tid, void (*tick)(void* uc));
void clock_arm(uint64_t period_ns);
void clock_delete();
// Asks the program's thread for a service soon, from another thread.
void clock_kick(long tid);

}  // namespace pc::platform

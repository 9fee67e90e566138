// What the devices of the emulated PC offer each other and the machine.
// Each device keeps its state in one record reached through a function-local
// static, so nothing depends on the order of static initialisation.
#pragma once

#include <cstdint>

namespace pc {

// Reads the settings, checks the script and installs the devices, once;
// every entry point of the PC calls it first.
void boot();

// Marks the program's thread as inside the PC while it lives. An interrupt
// (the timer, a key) that arrives meanwhile is delivered when the outermost
// call returns, so a program's handler that calls the PC never finds it
// half-way through an operation or holding a lock. Every entry point that
// changes the PC's state holds one.
class Call {
public:
    Call() { ++depth; }
    ~Call() {
        if (--depth == 0 && pending) run_pending();
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
    static bool inside() { return depth > 0; }
    static inline thread_local int depth = 0;
    // Set (from a signal handler too) when something waits for the way out.
    static inline volatile bool pending = false;
    static void run_pending();
};

namespace dev {
void dos_reset();                   // empty vector table, DOS on 21h
void graphics_reset();              // graphics mode off, library defaults
void keyboard_reset();              // empty keystroke buffer
void input_reset();                 // nothing queued from hosts
void mouse_reset(bool install);     // driver at power-on, on 33h if asked
void ems_reset(uint32_t pages);     // manager with `pages` pages on 67h, 0: none

// Bytes a device may read or write from seg:off to the end of the block the
// segment names; 0 when it names nothing. MK_FP alone cannot tell the size.
uint32_t far_span(uint16_t seg, uint16_t off);
}  // namespace dev

}  // namespace pc

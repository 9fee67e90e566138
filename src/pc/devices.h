// What the devices of the emulated PC offer each other and the machine.
// Each device keeps its state in one record reached through a function-local
// static, so nothing depends on the order of static initialisation.
#pragma once

// The DOS library's public functions are weak: a program's own function or
// variable of the same name (a `line` array in a text-mode program, say)
// takes the name instead of clashing with it at link time, as it did where
// the graphics library was linked only when used.
#ifndef KEWO_WEAK
#define KEWO_WEAK __attribute__((weak))
#endif

#include <time.h>

#include <cstdint>

namespace pc::dev {
// The monotonic clock in nanoseconds: what the ports' and the speaker's
// timing is counted in.
inline uint64_t now_ns() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return uint64_t(t.tv_sec) * 1000000000ull + uint64_t(t.tv_nsec);
}
}  // namespace pc::dev

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "pc/pixel_path.h"

namespace pc {

// One byte of putpixel's stop word (pc/pixel_path.h): a flag whose setting
// also sends the inline path to the library. Lock-free, so a signal
// handler may set it; constant-initialised, so it is there before any code.
class StopFlag {
public:
    explicit constexpr StopFlag(int byte) : byte_(byte) {}
    StopFlag(const StopFlag&) = delete;
    StopFlag& operator=(const StopFlag&) = delete;
    bool load(std::memory_order = std::memory_order_seq_cst) const {
        return __atomic_load_n(&kewo_pixel_path.stop.why[byte_], __ATOMIC_SEQ_CST) != 0;
    }
    void store(bool v, std::memory_order = std::memory_order_seq_cst) {
        __atomic_store_n(&kewo_pixel_path.stop.why[byte_], (unsigned char)v, __ATOMIC_SEQ_CST);
    }
    operator bool() const { return load(); }
    StopFlag& operator=(bool v) {
        store(v);
        return *this;
    }

private:
    int byte_;
};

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
        if (--depth == 0 && (pending || watched)) run_pending();
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
    static bool inside() { return depth > 0 || kewo_pixel_quick == 1; }
    // Initial-exec: every drawing call passes here, and the library is
    // linked into programs, never loaded later.
    static inline thread_local int depth __attribute__((tls_model("initial-exec"))) = 0;
    // Set (from a signal handler and other threads too) when something waits
    // for the way out; lock-free, so the handler may.
    static inline StopFlag pending{KEWO_STOP_PENDING};
    // A script is loaded: it may take steps at the way out (set before any
    // thread but the program's starts).
    static inline StopFlag watched{KEWO_STOP_WATCHED};
    static void run_pending();
};

// The guard of a call that only stores (putpixel): it calls nothing, so it
// cannot nest. The timer's signal defers to its end as inside a Call: two
// plain stores of a thread-local byte, where the count takes a
// read-modify-write each way. Once out of it the caller asks whether
// anything waits and, when it does, runs it under a Call. putpixel's inline
// path in pc/graphics.h sets the same byte.
class QuickCall {
public:
    QuickCall() : out(kewo_pixel_quick) {
        kewo_pixel_quick = 1;
        std::atomic_signal_fence(std::memory_order_seq_cst);
    }
    ~QuickCall() {
        std::atomic_signal_fence(std::memory_order_seq_cst);
        kewo_pixel_quick = out;
        std::atomic_signal_fence(std::memory_order_seq_cst);
    }
    QuickCall(const QuickCall&) = delete;
    QuickCall& operator=(const QuickCall&) = delete;
    // What the byte says afterwards: 2 once the store drew (counted at the
    // library's next look), else what it said before.
    unsigned char out;
};

// Program code the PC calls (a handler of the program's own on a vector):
// for its duration the program's thread counts as outside the PC, so the
// handler's own PC calls deliver interrupts as any call of the program does.
class ProgramCode {
public:
    ProgramCode() : saved_(Call::depth) { Call::depth = 0; }
    ~ProgramCode() { Call::depth = saved_; }
    ProgramCode(const ProgramCode&) = delete;
    ProgramCode& operator=(const ProgramCode&) = delete;
private:
    int saved_;
};

// Hardware interrupts: the timer and the keyboard, delivered on the
// program's thread when it is outside the PC (from a signal, or when the
// outermost Call returns).
namespace irq {
bool program_thread();       // the thread that booted the PC
// The 18.2 Hz timer and key signals; program thread, once. The tick count
// starts from the time of day; `open_host` opens the window too, as a
// program's first use of the screen does.
void start_clock(bool open_host = true);
bool clock_running();
void kick();                 // any thread: the program's thread should service soon
void service();              // program thread, outside the PC: run what waits
// From the timer's signal: ticks and keys; with `whole`, the screen's work too.
void serve(bool whole);
// Whether a signal landing at code address `pc` may run the whole service:
// the program's own code, not a library's.
bool safe_to_interrupt(uintptr_t pc);
// Inside a PC call that waits (getch, int 16h): lets waiting interrupts
// run now when this is the program's only PC call in progress.
void window();
void raise(uint8_t n);       // issues interrupt n through its vector, fresh registers
uint64_t ticks_due();        // timer ticks since the clock started
// Channel 0's divisor: interrupt 08h every divisor / 1193182 s (0 or
// above 65536: 65536). Ticks due so far keep their count.
void set_divisor(uint32_t divisor);
uint32_t divisor();
}  // namespace irq

// Internal hooks of the BIOS modules (src/pc/bios).
namespace bios {
void seed_ticks();           // the data area's tick count from the time of day
void install();              // BIOS handlers on their vectors, data area at power-on
void keyboard_service();     // keys queued for interrupt 09h
void input_keys();           // keys at the front of the host input queue, to the controller
std::size_t keys_queued_bytes();
void console_service();      // standard output waiting for the screen
void text_tick();            // blink phases, publishing from the tick
void used_screen();          // the program used the PC's screen or keyboard
void speaker_reset();
void stdio_install();        // once: standard output also reaches the screen
uint16_t port60();
// The BIOS keystroke buffer: scan << 8 | character words.
bool key_waiting();
std::size_t buffered_bytes();       // what getch would read from the buffer's words
uint16_t peek_key();
uint16_t pop_key();
uint8_t shift_flags();
uint16_t shift_flags_extended();
// The screen as the BIOS writes it, in text and graphics modes alike:
// cells of 8 x the mode's ROM font height.
int cols();
int rows();
void cursor(int& col, int& row);
void set_cursor(int col, int row);
// One cell: in text mode character and attribute; in graphics mode the
// glyph in colour attr & 0Fh on black, or XORed when bit 7 is set.
void put_cell(int col, int row, uint8_t ch, uint8_t attr);
// Scrolls [l,r] x [t,b] up (or down) by `lines`, 0: clears it; new lines get
// `attr` in text mode, colour attr & 0Fh in graphics modes.
void scroll(int l, int t, int r, int b, int lines, bool up, uint8_t attr);
// Teletype: CR, LF, BS, BEL and TAB act, anything else is drawn with `attr`
// and the cursor advances, wrapping and scrolling the whole screen.
void teletype(uint8_t ch, uint8_t attr, bool keep_attr);
void sync_mode();                   // a mode change since last seen resets the cursor
uint8_t text_attribute();           // the console's current attribute
// A key event as the keyboard controller sends it (any thread).
void queue_key(uint8_t make, bool e0, uint16_t bios, bool down);
}  // namespace bios

namespace dev {
void dos_reset();                   // empty vector table, DOS on 21h
void graphics_reset();              // graphics mode off, library defaults
void keyboard_reset();              // empty keystroke buffer
void input_reset();                 // nothing queued from hosts
void mouse_reset(bool install);     // driver at power-on, on 33h if asked
void ems_reset(uint32_t pages);     // manager with `pages` pages on 67h, 0: none
void clock_reset();                 // timer stopped, nothing pending
void keyboard_install();            // BIOS handlers on 09h and 16h
void video_bios_install();          // on 10h
void timer_install();               // on 08h, 1Ch and 1Ah
void conio_reset();                 // full-screen window after a mode change
void console_power_on();            // attribute 07h, nothing pushed back
void ports_reset();
// A break waiting (Ctrl+Break's flag, or with `ctrl_c` a Ctrl+C at the
// keyboard buffer's head) is shown as ^C and goes to interrupt 23h, as DOS's
// functions that check do; `break_checking` is BREAK ON: every DOS function
// checks.
void check_break(bool ctrl_c = true);
inline bool break_checking = false;

// BP, which REGS has no room for: geninterrupt passes _BP in here and takes
// it back; a handler that answers in ES:BP sets it.
inline uint16_t bp_register = 0;

// Whether a block mapped with map_segment (or lent to a program pointer)
// hides the memory the segment would reach.
bool segment_mapped(uint16_t seg);

// Bytes a device may read or write from seg:off to the end of the block the
// segment names; 0 when it names nothing. MK_FP alone cannot tell the size.
uint32_t far_span(uint16_t seg, uint16_t off);
// As far_span, for writing: the ROMs (the video BIOS's at C0000h, the
// system's at F0000h) take no write, so 0 there and up to them.
uint32_t far_room(uint16_t seg, uint16_t off);
}  // namespace dev

}  // namespace pc

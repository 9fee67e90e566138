// The host side of the emulated PC (C++ only). Programs reach the PC through
// graphics.h, dos.h and conio.h; hosts and tests reach it through this header:
// they feed input in, read the screen out, and hook interrupt vectors.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/dos.h"

namespace pc {

// ---------------------------------------------------------------- settings
// Read once from the environment at start-up; a bad value is a one-line
// error naming the variable and what it accepts, and exit status 2.
enum class Adapter { vga, ega };
struct Settings {
    Adapter adapter = Adapter::vga;  // KEWO_ADAPTER=vga|ega
    bool mouse = true;               // KEWO_MOUSE=on|none
    uint32_t ems_pages = 512;        // KEWO_EMS_PAGES=0..32767, 0: no manager
    std::string video;               // KEWO_VIDEO=sdl|headless, empty: choose
    int scale = 2;                   // KEWO_SCALE=1..8
    std::string script;              // KEWO_SCRIPT=FILE, empty: none
};
const Settings& settings();
// Parses the environment into `out`; returns an empty string or the error line.
std::string parse_settings(Settings& out);

// Exit statuses of the emulated PC itself (a program's own are 0 and 1).
enum ExitStatus : int {
    exit_bad_setting = 2,    // a setting or the script file is malformed
    exit_script_ended = 3,   // the script ran out while the program still ran
    exit_expect_failed = 4,  // an `expect` step saw another colour
};

// Back to the state after power-on: graphics off, vectors holding only the
// drivers the settings install, mouse and keyboard empty, quit request off.
// For tests; a program never needs it.
void reset();

// ---------------------------------------------------------------- memory
// Segment-addressed memory. A segment reaches the PC's 1 MB at segment x 16
// + offset unless a block is mapped over it here; pointers a program passes
// down get a segment of their own on demand (see FP_SEG).
uint16_t map_segment(uint16_t seg, void* base, uint32_t size);  // seg 0 = pick one
void unmap_segment(uint16_t seg);

// ---------------------------------------------------------------- interrupts
struct FarAddr {
    uint16_t seg = 0, off = 0;
    bool null() const { return seg == 0 && off == 0; }
    bool operator==(const FarAddr&) const = default;
};
// An interrupt handler: reads its inputs from and writes its outputs into
// the records, as a real handler does with the CPU's registers.
using Handler = void (*)(REGS& r, SREGS& s, void* ctx);
// Places a handler's code at an address (seg 0: an address in the PC's own
// code segment) and returns it; remove_code takes it away again.
FarAddr install_code(Handler fn, void* ctx, FarAddr at = {});
void remove_code(FarAddr at);
FarAddr vector(uint8_t n);
void set_vector(uint8_t n, FarAddr a);

// Puts a handler on a vector for the lifetime of the object and restores the
// previous one afterwards.
class VectorHook {
public:
    VectorHook(uint8_t n, Handler fn, void* ctx);
    ~VectorHook();
    VectorHook(const VectorHook&) = delete;
    VectorHook& operator=(const VectorHook&) = delete;
private:
    uint8_t n_;
    FarAddr prev_, mine_;
};

// ---------------------------------------------------------------- screen
namespace video {
// Inclusive pixel rectangle; empty when x1 < x0 or y1 < y0.
struct Rect {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool empty() const { return x1 < x0 || y1 < y0; }
    bool operator==(const Rect&) const = default;
};
// The text cursor: a cell and the scan lines of its 16-line cell it covers.
struct TextCursor {
    bool shown = false;
    int col = 0, row = 0;
    int start = 14, end = 15;
    bool operator==(const TextCursor&) const = default;
};
}  // namespace video

struct Screen {
    bool on = false;             // graphics mode
    int width = 0, height = 0;   // 640x480 (VGA) or 640x350 (EGA)
    const uint8_t* pixels = nullptr;  // palette indices, row after row
    uint64_t generation = 0;     // changes whenever a pixel may have changed
};
Screen screen();
// The standard EGA/VGA palette as 0xRRGGBB.
extern const uint32_t palette[16];
// The screen as palette indices, with the mouse cursor applied over it when
// `with_cursor` and the driver shows it (screen mask AND, cursor mask XOR).
void compose(std::vector<uint8_t>& out, bool with_cursor);
// The colours of the 16 palette indices now (palette registers and DAC), as
// 0xRRGGBB; pc::palette while nothing changed them.
void current_rgb(uint32_t out[16]);
// The screen as it is shown, as palette indices: the graphics page with the
// mouse cursor when `with_cursor`, or in text mode the cells drawn in the
// 8x16 font (640 x 400) with the text cursor, blinking cells shown on.
void shown_screen(std::vector<uint8_t>& out, int& width, int& height, bool with_cursor);
// Writes the shown screen as an indexed PNG at its true size; false on failure.
bool save_png(const std::string& path, bool with_cursor);

// Operation log: every graphics operation issued while it is on, in order.
struct GraphOp {
    std::string name;              // "bar", "setcolor", ... or a note
    std::vector<int> args;
    std::string text;              // outtextxy's string
    bool operator==(const GraphOp&) const = default;
};
void oplog_start();                            // clears and switches on
std::vector<GraphOp> oplog_stop();             // switches off, returns the log
void oplog_note(const std::string& name, std::vector<int> args = {});  // e.g. from a fake driver

// ---------------------------------------------------------------- mouse driver
// The host side of the driver on vector 33h. Positions are screen pixels of
// the current mode and are clamped to the driver's limits.
namespace mouse {
struct Cursor {
    bool shown = false;
    int x = 0, y = 0, hotx = 0, hoty = 0;
    uint16_t screen_mask[16] = {};
    uint16_t cursor_mask[16] = {};
    // Where it is in the pixels of the screen as shown: in text mode the
    // driver's 640x200 virtual screen is shown 640x400.
    int shown_x = 0, shown_y = 0;
    // Text mode (function 0Ah): the software cursor ANDs and XORs the word
    // of its cell (character low, attribute high); the hardware one is the
    // blinking block of scan lines `text_start` to `text_end`.
    bool text_hardware = false;
    uint16_t text_and = 0xFFFF, text_xor = 0x7700;
    int text_start = 0, text_end = 0;
};
void move(int x, int y);
// A move in the pixels of the screen as shown (a host's or a script's).
void move_shown(int x, int y);
void button(int which, bool down);   // 0 left, 1 right, 2 middle
Cursor cursor();
uint16_t buttons();                  // bit 0 left, bit 1 right, bit 2 middle
// True while input reached the driver that no read (functions 3, 5, 6) has
// seen yet.
bool unread();
}  // namespace mouse

// ---------------------------------------------------------------- published frame
// The picture as hosts see it. The program draws on its own thread into the
// PC's pages; at its PC calls (and when a host asks) it publishes what changed
// into one shared record behind one lock, held only for the copy. A host on
// any thread takes from that record; it never reads the PC's pages itself.
namespace video {
struct Frame {
    bool wanted = false;          // the program used the screen: show a window
    bool graphics = false;        // graphics mode; else the text screen, drawn
    int width = 0, height = 0;    // pixels (the text screen is 640x400)
    std::vector<uint8_t> pixels;  // palette indices of the page shown, no cursors
    uint32_t rgb[256] = {};       // the colours of the indices, 0xRRGGBB (16 used but in mode 13h)
    bool mouse_shown = false;     // the driver's cursor, as mouse::Cursor has it
    int mouse_x = 0, mouse_y = 0, hotx = 0, hoty = 0;
    uint16_t screen_mask[16] = {}, cursor_mask[16] = {};
    TextCursor text;              // shown only in text mode
    uint64_t serial = 0;          // differs after every publish that changed something
};
// Any thread: brings `f` up to date with the last publish. `changed` gets the
// rectangles of `pixels` that differ since the last take (merged into a few);
// `full` is set when the whole frame must be redrawn (size, mode, page or
// palette changed, or the first take). False when nothing changed at all.
// One consumer is assumed: a second taker would miss the other's rectangles.
bool take(Frame& f, std::vector<Rect>& changed, bool& full);
// Any thread: the program side publishes at its next PC call (a host's frame
// is due). Cheap: one relaxed store.
void request_publish();
// Program thread: hand what changed since the last publish to the hosts.
void publish();
}  // namespace video

// ---------------------------------------------------------------- keyboard
namespace keyboard {
void push_char(uint8_t code);        // a character, Enter 13, Esc 27, ...
void push_extended(uint8_t scan);    // 0 then the scan code
// The same key's press alone (down) or its release alone: a key held.
void hold(uint8_t code, bool extended, bool down);
// The key of `code` (a character's key, or a scan code when `extended`)
// pressed and released as the keyboard sends it, with the modifiers of
// `mods` (0040:0017's bits: 02h Shift, 04h Ctrl, 08h Alt) pressed around it;
// it buffers what the BIOS makes of it under those and the flags held.
void press(uint8_t code, bool extended, uint8_t mods);
// A modifier's own make (down) or break: Shift 2Ah, Ctrl 1Dh, Alt 38h, the locks.
void modifier(uint8_t make, bool down);
std::size_t waiting();               // bytes getch would still return
// A handler of the program's own is on 09h: it takes keys from port 60h.
bool own_handler();
bool undelivered();                  // key events interrupt 09h has not yet had
void clear();
}  // namespace keyboard

// ---------------------------------------------------------------- input from any thread
// A host on its own thread feeds input here. It is queued and applied on the
// program's thread at its next PC call (poll, getch, an interrupt), through
// the same device paths as pc::mouse and pc::keyboard above; queuing wakes a
// program resting in input::rest.
namespace input {
struct Key {
    uint8_t make = 0;     // make code (scan code set 1); 0: no key event
    bool e0 = false;      // an extended key, sent with an E0h prefix
    uint16_t bios = 0;    // what the BIOS buffers: scan << 8 | character; 0: nothing
    bool down = true;     // press (make) or release (break)
};
void mouse_move(int x, int y);
void mouse_button(int which, bool down);
void key(const Key& k);
// Program thread: applies everything queued, in order; true when anything was.
bool deliver();
// Program thread: waits until input is queued, wake() is called, or `max`
// passes; true when input is waiting. Returns at once when some already is.
bool rest(std::chrono::microseconds max);
// Any thread: ends a rest now (a quit request, say).
void wake();
// Input queued and not yet delivered.
bool queued();
}  // namespace input

// ---------------------------------------------------------------- hosts
// Any thread: the rate the window's display refreshes at, which the vertical
// retrace bit of port 3DAh then follows; 0: the VGA's own (70 Hz, 60 at 480 lines).
void display_refresh(int hz);

enum class Poll {
    keyboard,  // kbhit or getch
    mouse,     // a driver read: functions 3, 5, 6
    driver,    // any other driver request
    rest,      // delay or sleep: the program rests a while
};

// What carries the PC: a window for people or a headless host. The PC calls
// open/close when graphics mode starts and ends, and poll every time the
// program looks for input, before it answers; a host pumps its input there,
// presents the screen when it changed, and may wait briefly when nothing is
// new. Nothing above the host knows which one runs.
class Host {
public:
    virtual ~Host() = default;
    virtual const char* name() const = 0;
    virtual void open(int width, int height) = 0;
    virtual void close() = 0;
    virtual void poll(Poll kind) = 0;
    // getch found the buffer empty: block until a key arrives (or quit).
    virtual void wait_key() = 0;
};
Host& host();                         // created on first use from the settings
void set_host(std::unique_ptr<Host>); // tests and the host library
// Implemented by the host library: the host the settings choose.
std::unique_ptr<Host> make_host(const Settings& s);
// Implemented by the host library: checks what must be checked before the
// program starts (the script file); returns an empty string or the error.
std::string prepare_hosts(const Settings& s);

// Called by the PC at every input look; ends the program (graphics closed,
// status 0) when a quit was requested by closing the window or Ctrl+C.
void poll(Poll kind);
void request_quit();
bool quit_requested();

}  // namespace pc

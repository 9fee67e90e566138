// The hosts of the emulated PC, as the selection and each other see them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace pc {
// Any thread: the program ends at its next poll with graphics closed and
// `status` (request_quit is status 0).
void request_end(int status);
}  // namespace pc

namespace pc::hosts {

std::unique_ptr<Host> make_headless(const Settings& s);
// Starts opening the display on the window's own thread, so it is ready by
// the time graphics mode starts; the display is opened once a process.
void start_display();
// Waits for that: whether a display was found; `error` says why not. SDL's
// `offscreen` and `dummy` drivers count as no display.
bool sdl_available(std::string& error);
// Null, with `error` set, when there is no display.
std::unique_ptr<Host> make_sdl(const Settings& s, std::string& error);

// One frame as the window shows it: the screen with the cursor as palette
// indices into `indices`, then `out` resized to width x height of 0xFFRRGGBB;
// all black when graphics is off or the screen has another size.
void frame_argb(int width, int height, std::vector<uint8_t>& indices, std::vector<uint32_t>& out);

// Measurement hook, null unless a benchmark sets it: the SDL host calls it
// on the program's thread as it feeds a button press to the driver (frame
// null), on its own thread as a frame is due and it takes what the program
// published (frame null), and after each frame it presents (the frame as
// taken, before the cursor is drawn).
enum class Probe { press, taking, presented };
extern void (*probe)(Probe, const video::Frame*);

// A line of the host's own on the process's standard error, never on the
// PC's screen (the program's stderr is drawn there, as DOS did).
[[gnu::format(printf, 1, 2)]] void note(const char* format, ...);

// From a signal handler, once the grace after a signal to end ran out with
// no poll: true when the display thread takes over ending the process
// (closing the window first); false when nothing is shown.
bool end_unpolled_by_display();
// Whoever ends the run unpolled says so, once: true for the first caller
// (lock-free, for signal handlers too).
bool first_to_say_the_end();

// Ends the run from inside a host: graphics closed, as the PC does on quit.
[[noreturn]] void end_run(int status);

}  // namespace pc::hosts

// The hosts of the emulated PC, as the selection and each other see them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/machine.h"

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
// null), and on its own thread after each frame it presents (the frame as
// taken, before the cursor is drawn).
enum class Probe { press, presented };
extern void (*probe)(Probe, const video::Frame*);

// Ends the run from inside a host: graphics closed, as the PC does on quit.
[[noreturn]] void end_run(int status);

}  // namespace pc::hosts

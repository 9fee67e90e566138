// The hosts of the emulated PC, as the selection and each other see them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace pc::hosts {

std::unique_ptr<Host> make_headless(const Settings& s);
// Null, with `error` set, when no display can be opened.
std::unique_ptr<Host> make_sdl(const Settings& s, std::string& error);
// Whether SDL can open a display at all (KEWO_VIDEO=sdl checks it up front).
bool sdl_available(std::string& error);

// One frame as the window shows it: the screen with the cursor as palette
// indices into `indices`, then `out` resized to width x height of 0xFFRRGGBB;
// all black when graphics is off or the screen has another size.
void frame_argb(int width, int height, std::vector<uint8_t>& indices, std::vector<uint32_t>& out);

// Measurement hook, null unless a benchmark sets it: the SDL host calls it
// as it feeds a button press to the driver and after each frame it presents.
enum class Probe { press, presented };
extern void (*probe)(Probe);

// Ends the run from inside a host: graphics closed, as the PC does on quit.
[[noreturn]] void end_run(int status);

}  // namespace pc::hosts

// The hosts of the emulated PC, as the selection and each other see them.
#pragma once

#include <memory>
#include <string>

#include "pc/machine.h"

namespace pc::hosts {

std::unique_ptr<Host> make_headless(const Settings& s);
// Null, with `error` set, when no display can be opened.
std::unique_ptr<Host> make_sdl(const Settings& s, std::string& error);
// Whether SDL can open a display at all (KEWO_VIDEO=sdl checks it up front).
bool sdl_available(std::string& error);

// Ends the run from inside a host: graphics closed, as the PC does on quit.
[[noreturn]] void end_run(int status);

}  // namespace pc::hosts

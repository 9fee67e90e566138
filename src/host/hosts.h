// The hosts of the emulated PC, as the selection sees them.
#pragma once

#include <memory>

#include "pc/machine.h"

namespace pc::host {
std::unique_ptr<Host> make_headless(const Settings& s);
}

// What waits for the program's thread to leave the PC.
#include "devices.h"

namespace pc {

void Call::run_pending() { pending = false; }

}  // namespace pc

// The speaker in the web build: silent. The page has no SDL audio, and
// playing through the page's own audio is not made yet.
#include "../devices.h"

namespace pc::bios {
void speaker_update(bool, bool, uint16_t) {}
void speaker_reset() {}
}  // namespace pc::bios

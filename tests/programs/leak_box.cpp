// Linked into the demo with -Wl,--wrap=MessageBox: every box leaves its
// smallest possible block behind, the leak the soak test must still see.
#include <cstdlib>

#include "kewo/dialogs.h"

extern "C" void __real_MessageBox(const char* title, const char* txt, HWND parent);

namespace {
void* volatile last = nullptr;  // only the latest is reachable
}

extern "C" void __wrap_MessageBox(const char* title, const char* txt, HWND parent) {
    __real_MessageBox(title, txt, parent);
    last = std::malloc(1);
}

// A title or caption copied out of a record for drawing: a record a program
// filled itself may lack its NUL, so the copy never reads past the array.
#pragma once

#include <string.h>

#include "kewo/window.h"

namespace kewo {
struct Caption {
    char s[KEWO_TEXT];
    explicit Caption(const char* src) {
        memcpy(s, src, KEWO_TEXT);
        s[KEWO_TEXT - 1] = '\0';
    }
};
}  // namespace kewo

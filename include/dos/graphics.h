/* graphics.h of a program built the DOS way: the PC's graphics library. */
#ifndef KEWO_DOS_GRAPHICS_H
#define KEWO_DOS_GRAPHICS_H

#ifndef KEWO_HIDING
#define KEWO_HIDING
#define KEWO_DOS_GRAPHICS_HIDES
#include "kewo-dos-hide.h"
#endif

#include <pc/graphics.h>

#ifdef KEWO_DOS_GRAPHICS_HIDES
#undef KEWO_DOS_GRAPHICS_HIDES
#undef KEWO_HIDING
#include "kewo-dos-unhide.h"
#endif

#endif

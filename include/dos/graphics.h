/* graphics.h of a program built the DOS way: the PC's graphics library. */
#ifndef KEWO_DOS_GRAPHICS_H
#define KEWO_DOS_GRAPHICS_H
#include <pc/graphics.h>
#endif

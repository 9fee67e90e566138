// putpixel's inline path in the page (pc/graphics.h sends the call here).
// A program's own code is built with a check before each load and store and
// at each edge (web/branch.cpp); inline in it, this path's dozen accesses of
// the library's page, change record and descriptor, none of them the A000
// window, and its edges paid those checks too: twice the path's own cost.
// Built apart without them, for link-time optimisation like the program's
// code, it still folds into the caller at the link. The same steps as the
// native inline path: the same clip, the same mark, the same hold-off.
#include "pc/pixel_path.h"

extern "C" void kewo_web_pixel(int x, int y, int color) { KEWO_PIXEL_PUT(x, y, color); }

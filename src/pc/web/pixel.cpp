// putpixel's inline path in the page (pc/graphics.h sends the call here).
// A program's own code is built with a check before each load and store and
// at each edge (web/branch.cpp); inline in it, this path's dozen accesses of
// the library's page, change record and descriptor, none of them the A000
// window, and its edges paid those checks too: twice the path's own cost.
// Built apart without them, for link-time optimisation like the program's
// code, it still folds into the caller at the link. The same steps as the
// native inline path: the same clip, the same mark, the same hold-off.
#include "pc/pixel_path.h"

extern "C" void kewo_web_pixel(int x, int y, int color) {
    kewo_pixel_target* p = &kewo_pixel_path;
    kewo_pixel_quick = 1;
    __atomic_signal_fence(__ATOMIC_SEQ_CST);
    if (__builtin_expect(__atomic_load_n(&p->stop.any, __ATOMIC_RELAXED) != 0, 0)) {
        __atomic_signal_fence(__ATOMIC_SEQ_CST);
        kewo_pixel_quick = 0;
        kewo_putpixel_symbol(x, y, color);
        return;
    }
    uint64_t cx = p->clip_x, cy = p->clip_y;
    if (uint32_t(x) - uint32_t(cx) <= uint32_t(cx >> 32) && uint32_t(y) - uint32_t(cy) <= uint32_t(cy >> 32)) {
        uint64_t o = p->origin;
        p->at_origin[intptr_t(y) * p->width + x] = static_cast<unsigned char>(color & 0x0F);
        p->tiles[((uint32_t(y) + uint32_t(o >> 32)) >> 4) * 64 + ((uint32_t(x) + uint32_t(o)) >> 4)] = 1;
    }
    __atomic_signal_fence(__ATOMIC_SEQ_CST);
    kewo_pixel_quick = 2;   // out of the store, and it drew
    __atomic_signal_fence(__ATOMIC_SEQ_CST);
    if (__builtin_expect(__atomic_load_n(&p->stop.any, __ATOMIC_RELAXED) != 0, 0)) kewo_pixel_after();
}

/* What putpixel's inline path reads (pc/graphics.h): where the page, its
   clip and its change record are now, kept up to date by the library. A
   program only reads it; the library's own putpixel does the rest. */
#ifndef PC_PIXEL_PATH_H
#define PC_PIXEL_PATH_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The bytes of `stop`, each written by one party; the path stores only
   while all are 0. */
enum kewo_pixel_stop {
    KEWO_STOP_NO_PAGE = 0,   /* no page to draw on, or a change record of another shape */
    KEWO_STOP_OFF = 1,       /* graphics off, or putpixel is the program's own */
    KEWO_STOP_LOG = 2,       /* the operation log is on */
    KEWO_STOP_PUBLISH = 3,   /* a host asked for a frame (its thread) */
    KEWO_STOP_PENDING = 4,   /* an interrupt waits (the timer's signal, other threads) */
    KEWO_STOP_WATCHED = 5    /* a script watches the program's calls */
};

struct kewo_pixel_target {
    union {
        uint64_t any;                /* read as one */
        unsigned char why[8];
    } stop;
    /* Two halves a word, read together. The clip, relative to the
       viewport: x is drawn when x - (low half), unsigned, is at most the
       high half (the clip's width less 1; in 32 bits, so one comparison a
       side); the same for y. */
    uint64_t clip_x, clip_y;
    uint64_t origin;                 /* the viewport's left (low half) and top (high half) on the page */
    unsigned char *at_origin;        /* the page at the viewport's origin */
    intptr_t width;                  /* the page's row */
    unsigned char *tiles;            /* its change record: 64 tiles a row, 16 x 16 pixels each */
    unsigned char *page;             /* the active page, one palette index a byte */
};

extern struct kewo_pixel_target kewo_pixel_path;
/* 1 while a pixel is stored: an interrupt that comes meanwhile waits for
   the end of the store, as it waits for the end of any call of the PC. 2
   once a store is done, until the library counts it when it looks (0): the
   one store at the end says both. */
extern __thread unsigned char kewo_pixel_quick __attribute__((tls_model("initial-exec")));

/* putpixel's symbol, whichever definition it names (the library's, or the
   program's own), reached without the inline definition; and what the path
   leaves for the library when something asked for it during a store (a
   frame, an interrupt). */
void kewo_putpixel_symbol(int x, int y, int color) __asm__("putpixel");
void kewo_pixel_after(void);

/* The body of putpixel's inline path (pc/graphics.h), and of the page's
   (web/pixel.cpp, built apart from the program's checked code): the checked
   store and its mark in the change record while nothing else is wanted,
   else the library's call. A macro, not a function: clang keeps an inline
   putpixel only while it sees no call of its own name in it, and a helper
   would hide that call (the call through the helper then becomes a loop). */
#define KEWO_PIXEL_PUT(x, y, color)                                                                  \
    do {                                                                                             \
        struct kewo_pixel_target *kp_ = &kewo_pixel_path;                                            \
        kewo_pixel_quick = 1;                                                                        \
        __atomic_signal_fence(__ATOMIC_SEQ_CST);                                                     \
        if (__builtin_expect(__atomic_load_n(&kp_->stop.any, __ATOMIC_RELAXED) != 0, 0)) {           \
            __atomic_signal_fence(__ATOMIC_SEQ_CST);                                                 \
            kewo_pixel_quick = 0;                                                                    \
            kewo_putpixel_symbol((x), (y), (color));                                                 \
        } else {                                                                                     \
            /* In 32 bits: an int less an offset inside the page lands in                          \
               [0, wide] modulo 2^32 only where it does in whole numbers. */                         \
            uint64_t cx_ = kp_->clip_x, cy_ = kp_->clip_y, o_;                                       \
            if ((uint32_t)(x) - (uint32_t)cx_ <= (uint32_t)(cx_ >> 32) &&                            \
                (uint32_t)(y) - (uint32_t)cy_ <= (uint32_t)(cy_ >> 32)) {                            \
                o_ = kp_->origin;                                                                    \
                kp_->at_origin[(intptr_t)(y) * kp_->width + (x)] = (unsigned char)((color) & 0x0F);  \
                kp_->tiles[(((uint32_t)(y) + (uint32_t)(o_ >> 32)) >> 4) * 64 +                      \
                           (((uint32_t)(x) + (uint32_t)o_) >> 4)] = 1;                               \
            }                                                                                        \
            __atomic_signal_fence(__ATOMIC_SEQ_CST);                                                 \
            kewo_pixel_quick = 2; /* out of the store, and it drew */                                \
            __atomic_signal_fence(__ATOMIC_SEQ_CST);                                                 \
            if (__builtin_expect(__atomic_load_n(&kp_->stop.any, __ATOMIC_RELAXED) != 0, 0))         \
                kewo_pixel_after();                                                                  \
        }                                                                                            \
    } while (0)

#ifdef __cplusplus
}
#endif

#endif

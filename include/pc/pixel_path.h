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

#ifdef __cplusplus
}
#endif

#endif

/* FLIP16.C -- two pages of 640x350 in 16 colours drawn straight into the
   planes and flipped by the CRTC's start address. A page is cleared to a
   colour by set/reset and one memset; the boxes are filled through
   set/reset and the bit mask, each byte read to load the latches and
   written back. Space shows the other page, Esc ends it. */
#include <conio.h>
#include <dos.h>
#include <string.h>

#define PAGEBYTES 0x8000U   /* mode 10h: page 1 at A000:8000 */

unsigned char far *vga;

setmode(mode)
int mode;
{
    union REGS r;
    r.x.ax = mode;
    int86(0x10, &r, &r);
}

/* A box of colour c on the page at base, edges masked to the pixel. */
fillbox(base, x0, y0, x1, y1, c)
unsigned base;
int x0, y0, x1, y1, c;
{
    int y, b, b0 = x0 >> 3, b1 = x1 >> 3;
    unsigned char m, latch;
    unsigned char far *p;

    outport(0x3CE, (c << 8) | 0x00);    /* set/reset: the colour */
    outport(0x3CE, 0x0F01);             /* on all four planes */
    for (b = b0; b <= b1; b++) {
        m = 0xFF;
        if (b == b0)
            m &= 0xFF >> (x0 & 7);
        if (b == b1)
            m &= 0xFF << (7 - (x1 & 7));
        outport(0x3CE, (m << 8) | 0x08);   /* bit mask */
        for (y = y0; y <= y1; y++) {
            p = vga + base + y * 80 + b;
            latch = *p;
            *p = latch;
        }
    }
    outport(0x3CE, 0xFF08);
    outport(0x3CE, 0x0001);
}

/* The whole page at base in colour c: set/reset does the drawing, the
   bytes stored do not matter. */
clearpage(base, c)
unsigned base;
int c;
{
    outport(0x3CE, (c << 8) | 0x00);
    outport(0x3CE, 0x0F01);
    _fmemset(vga + base, 0xFF, 80 * 350);
    outport(0x3CE, 0x0001);
}

show(page)
int page;
{
    unsigned start = page * PAGEBYTES;
    outport(0x3D4, (start & 0xFF00) | 0x0C);
    outport(0x3D4, ((start & 0xFF) << 8) | 0x0D);
    while (inp(0x3DA) & 8)
        ;
    while (!(inp(0x3DA) & 8))
        ;
}

main()
{
    int page = 0, k;

    vga = MK_FP(0xA000, 0);
    setmode(0x10);
    clearpage(0, 1);                                /* page 0: blue */
    fillbox(0, 100, 100, 299, 199, 14);             /*   a yellow box */
    clearpage(PAGEBYTES, 4);                        /* page 1: red */
    fillbox(PAGEBYTES, 341, 150, 538, 249, 10);     /*   a green box */
    show(page);
    for (;;) {
        k = getch();
        if (k == 27)
            break;
        if (k == ' ') {
            page = !page;
            show(page);
        }
    }
    setmode(3);
    return 0;
}

/* MODEX.C -- mode 13h unchained to 320x240 with three pages: each page
   drawn plane by plane through the sequencer's map mask, and the page shown
   flipped by the CRTC's start address at the vertical retrace. Space shows
   the next page, Esc ends it. */
#include <conio.h>
#include <dos.h>
#include <string.h>

#define PAGEBYTES 19200U   /* 80 bytes a row, 240 rows */

unsigned char far *vga;

setmode(mode)
int mode;
{
    union REGS r;
    r.x.ax = mode;
    int86(0x10, &r, &r);
}

/* 320x240: chain 4 off, byte addressing, 480 lines shown doubled. */
unchain()
{
    static unsigned crtc[] = { 0x0D06, 0x3E07, 0x4109, 0xEA10, 0xAC11,
                               0xDF12, 0x0014, 0xE715, 0x0616, 0xE317 };
    int i;
    setmode(0x13);
    outport(0x3C4, 0x0604);
    outportb(0x3C2, 0xE3);
    outport(0x3D4, 0x2C11);          /* let 0-7 be written */
    for (i = 0; i < 10; i++)
        outport(0x3D4, crtc[i]);
    outport(0x3C4, 0x0F02);          /* all planes: clear the three pages */
    _fmemset(vga, 0, 3 * PAGEBYTES);
}

/* A box of one colour, each plane's columns in turn. */
box(page, x0, y0, x1, y1, c)
int page, x0, y0, x1, y1, c;
{
    int plane, x, y;
    unsigned char far *row;
    for (plane = 0; plane < 4; plane++) {
        outport(0x3C4, (0x100 << plane) | 0x02);
        for (y = y0; y <= y1; y++) {
            row = vga + page * PAGEBYTES + y * 80;
            for (x = x0; x <= x1; x++)
                if ((x & 3) == plane)
                    row[x >> 2] = c;
        }
    }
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
    int page, k;

    vga = MK_FP(0xA000, 0);
    unchain();
    for (page = 0; page < 3; page++) {
        box(page, 0, 0, 319, 239, 15);                 /* a white frame */
        box(page, 1, 1, 318, 238, 1 + page);           /* blue, green, cyan */
        box(page, 20 + 100 * page, 100, 99 + 100 * page, 139, 14);
    }
    page = 0;
    show(page);
    for (;;) {
        k = getch();
        if (k == 27)
            break;
        if (k == ' ') {
            page = (page + 1) % 3;
            show(page);
        }
    }
    setmode(3);
    return 0;
}

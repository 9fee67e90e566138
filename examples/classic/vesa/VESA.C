/* VESA.C -- 640x480 in 256 colours through the extended video BIOS: the
   controller and mode blocks read, mode 101h set, and a grid of all 256
   colours written through the 64 KB window at A000, moved bank by bank.
   A key ends it. */
#include <conio.h>
#include <dos.h>
#include <stdio.h>

#define WIDTH 640
#define HEIGHT 480

unsigned char info[256];
unsigned char far *winA;
int bank = -1;
unsigned granule;   /* banks a 64 KB step of memory takes */

unsigned word(p)
unsigned char *p;
{
    return p[0] | (p[1] << 8);
}

/* AX=4Fxxh with ES:DI at info; returns AX. */
unsigned vesa(ax, bx, cx, dx)
unsigned ax, bx, cx, dx;
{
    union REGS r;
    struct SREGS s;
    r.x.ax = ax;
    r.x.bx = bx;
    r.x.cx = cx;
    r.x.dx = dx;
    r.x.di = FP_OFF(info);
    s.es = FP_SEG(info);
    int86x(0x10, &r, &r, &s);
    return r.x.ax;
}

setbank(b)
int b;
{
    if (b == bank)
        return;
    vesa(0x4F05, 0, 0, b * granule);
    bank = b;
}

putpixel8(x, y, c)
int x, y, c;
{
    unsigned long at = (unsigned long)y * WIDTH + x;
    setbank((int)(at >> 16));
    winA[(unsigned)(at & 0xFFFF)] = c;
}

main()
{
    int x, y;
    union REGS r;

    if (vesa(0x4F00, 0, 0, 0) != 0x004F || info[0] != 'V' || info[1] != 'E') {
        printf("No extended video BIOS.\n");
        return 1;
    }
    if (vesa(0x4F01, 0, 0x101, 0) != 0x004F || !(info[0] & 1)) {
        printf("No 640x480 in 256 colours.\n");
        return 1;
    }
    granule = 64 / word(info + 4);
    winA = MK_FP(word(info + 8), 0);
    vesa(0x4F02, 0x101, 0, 0);
    /* 16 x 16 cells of 40 x 30, colour = row * 16 + column, a white frame. */
    for (y = 0; y < HEIGHT; y++)
        for (x = 0; x < WIDTH; x++) {
            if (x == 0 || y == 0 || x == WIDTH - 1 || y == HEIGHT - 1)
                putpixel8(x, y, 15);
            else
                putpixel8(x, y, (y / 30) * 16 + x / 40);
        }
    getch();
    r.x.ax = 3;
    int86(0x10, &r, &r);
    return 0;
}

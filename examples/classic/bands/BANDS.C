/* BANDS.C -- mode 13h: diagonal bands of all 256 colours written straight
   into video memory, then the palette turns, a step each retrace, until a
   key is pressed. */
#include <conio.h>
#include <dos.h>

unsigned char far *screen;
unsigned char pal[256][3];

setmode(mode)
int mode;
{
    union REGS r;
    r.x.ax = mode;
    int86(0x10, &r, &r);
}

/* All 256 colours through the DAC's ports. */
setpal()
{
    int i;
    outp(0x3C8, 0);
    for (i = 0; i < 256; i++) {
        outp(0x3C9, pal[i][0]);
        outp(0x3C9, pal[i][1]);
        outp(0x3C9, pal[i][2]);
    }
}

retrace()
{
    while (inp(0x3DA) & 8)
        ;
    while (!(inp(0x3DA) & 8))
        ;
}

main()
{
    int x, y, i, k;
    unsigned char keep[3];

    setmode(0x13);
    screen = MK_FP(0xA000, 0);
    for (y = 0; y < 200; y++)
        for (x = 0; x < 320; x++)
            screen[y * 320 + x] = (x + y) & 255;
    /* Red, green, blue and grey ramps, 64 steps each. */
    for (i = 0; i < 256; i++) {
        pal[i][0] = pal[i][1] = pal[i][2] = 0;
        if (i < 64) pal[i][0] = i;
        else if (i < 128) pal[i][1] = i - 64;
        else if (i < 192) pal[i][2] = i - 128;
        else pal[i][0] = pal[i][1] = pal[i][2] = i - 192;
    }
    setpal();
    while (!kbhit()) {
        for (k = 0; k < 3; k++) keep[k] = pal[0][k];
        for (i = 0; i < 255; i++)
            for (k = 0; k < 3; k++) pal[i][k] = pal[i + 1][k];
        for (k = 0; k < 3; k++) pal[255][k] = keep[k];
        retrace();
        setpal();
    }
    getch();
    setmode(3);
    return 0;
}

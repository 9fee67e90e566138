/* KEYVIEW.C -- shows the scan codes the keyboard sends, in a framed
   window, with a clock ticking in the corner.  Its own handlers on 09h
   and 1Ch; Esc ends it. */
#include <stdio.h>
#include <conio.h>
#include <dos.h>

#define ESC_MAKE 1

void interrupt (*oldkey)();
void interrupt (*oldtick)();
volatile int ring[16], codes, ticks, quit;

void interrupt newkey()
{
    int code = inportb(0x60);
    ring[codes & 15] = code;
    codes++;
    if (code == ESC_MAKE) quit = 1;
    oldkey();
}

void interrupt newtick()
{
    ticks++;
    oldtick();
}

frame(l, t, r, b)
int l, t, r, b;
{
    int x, y;
    char far *scr = (char far *)MK_FP(0xB800, 0);
    for (x = l; x <= r; x++) {
        scr[((t - 1) * 80 + x - 1) * 2] = (char)205;
        scr[((b - 1) * 80 + x - 1) * 2] = (char)205;
        scr[((t - 1) * 80 + x - 1) * 2 + 1] = 0x1F;
        scr[((b - 1) * 80 + x - 1) * 2 + 1] = 0x1F;
    }
    for (y = t; y <= b; y++) {
        scr[((y - 1) * 80 + l - 1) * 2] = (char)186;
        scr[((y - 1) * 80 + r - 1) * 2] = (char)186;
        scr[((y - 1) * 80 + l - 1) * 2 + 1] = 0x1F;
        scr[((y - 1) * 80 + r - 1) * 2 + 1] = 0x1F;
    }
    scr[((t - 1) * 80 + l - 1) * 2] = (char)201;
    scr[((t - 1) * 80 + r - 1) * 2] = (char)187;
    scr[((b - 1) * 80 + l - 1) * 2] = (char)200;
    scr[((b - 1) * 80 + r - 1) * 2] = (char)188;
}

main()
{
    int seen = 0, waited;
    struct text_info ti;

    textbackground(BLACK);
    clrscr();
    printf("KEYVIEW - scan codes as they arrive\n");
    frame(10, 4, 50, 12);
    oldkey = getvect(9);
    oldtick = getvect(0x1C);
    setvect(9, newkey);
    setvect(0x1C, newtick);

    /* Wait for two ticks without calling anything: the handler ends it. */
    waited = ticks;
    while (ticks < waited + 2)
        ;

    window(11, 5, 49, 11);
    textattr(0x1E);
    clrscr();
    _setcursortype(_NOCURSOR);
    while (!quit) {
        while (seen != codes) {
            int c = ring[seen & 15];
            seen++;
            cprintf("%02X %s\r\n", c, c & 0x80 ? "break" : "make");
        }
        while (kbhit()) getch();
    }
    setvect(9, oldkey);
    setvect(0x1C, oldtick);
    window(1, 1, 80, 25);
    gettextinfo(&ti);
    gotoxy(1, 20);
    textattr(0x0A);
    cprintf("%d codes, mode %d, %dx%d", codes, ti.currmode, ti.screenwidth, ti.screenheight);
    gotoxy(1, 22);
    printf("bye\n");
    return 0;
}

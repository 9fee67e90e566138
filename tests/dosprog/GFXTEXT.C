/* GFXTEXT.C -- text and a bouncing bar on the graphics screen: printf
   after gotoxy draws in the BIOS font, the bar moves at every vertical
   retrace, a beep marks each bounce. */
#include <stdio.h>
#include <conio.h>
#include <dos.h>
#include <graphics.h>

waitretrace()
{
    while (inportb(0x3DA) & 8)
        ;
    while (!(inportb(0x3DA) & 8))
        ;
}

main()
{
    int gd = DETECT, gm, x = 0, dx = 8, frames;

    initgraph(&gd, &gm, "");
    if (graphresult() != grOk) {
        printf("no graphics\n");
        return 1;
    }
    setfillstyle(SOLID_FILL, BLUE);
    bar(0, 0, getmaxx(), 15);
    gotoxy(3, 1);
    printf("GFXTEXT %dx%d", getmaxx() + 1, getmaxy() + 1);
    gotoxy(3, 5);
    printf("Press a key to stop");
    for (frames = 0; !kbhit(); frames++) {
        waitretrace();
        setfillstyle(SOLID_FILL, BLACK);
        bar(x, 200, x + 39, 239);
        x += dx;
        if (x <= 0 || x + 39 >= getmaxx()) {
            dx = -dx;
            sound(880);
            delay(20);
            nosound();
        }
        setfillstyle(SOLID_FILL, LIGHTRED);
        bar(x, 200, x + 39, 239);
    }
    getch();
    gotoxy(3, 7);
    printf("%s", frames > 0 ? "stopped" : "no frames");
    getch();
    closegraph();
    printf("GFXTEXT ran %s\n", frames > 0 ? "frames" : "nothing");
    return 0;
}

/* PAINT.C -- draw with the mouse: the left button paints, the right one
   clears, a key ends it.  It talks to the mouse driver itself. */
#include <stdio.h>
#include <graphics.h>
#include <dos.h>
#include <conio.h>

union REGS r;

mouse(ax)
int ax;
{
    r.x.ax = ax;
    int86(0x33, &r, &r);
    return r.x.ax;
}

main()
{
    int gd = DETECT, gm, x, y, lx = -1, ly = -1, colour = LIGHTCYAN;
    initgraph(&gd, &gm, "");
    if (mouse(0) == 0) {
        closegraph();
        printf("No mouse driver\n");
        return 1;
    }
    setcolor(WHITE);
    rectangle(0, 0, getmaxx(), getmaxy());
    outtextxy(8, 8, "Left paints, right clears, a key ends");
    mouse(1);
    while (!kbhit()) {
        mouse(3);
        x = r.x.cx;
        y = r.x.dx;
        if (r.x.bx & 1) {
            mouse(2);
            setcolor(colour);
            if (lx >= 0)
                line(lx, ly, x, y);
            else
                putpixel(x, y, colour);
            mouse(1);
            lx = x;
            ly = y;
        } else {
            lx = -1;
        }
        if (r.x.bx & 2) {
            mouse(2);
            setfillstyle(SOLID_FILL, BLACK);
            bar(1, 20, getmaxx() - 1, getmaxy() - 1);
            mouse(1);
        }
    }
    getch();
    mouse(2);
    closegraph();
    return 0;
}

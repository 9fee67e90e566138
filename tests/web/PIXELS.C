/* PIXELS.C -- putpixel as a program calls it, inline in its own code: first
   in a loop that ends only once its own 1Ch handler has counted ticks (the
   ticks come between the stores), then at points on and off the screen,
   in a clipped viewport and an unclipped one, with colours past 15. The
   picture, at its getch, is the same pixel for pixel in the page and
   natively. Exit 0 on 'q'. */
#include <graphics.h>
#include <conio.h>
#include <dos.h>

void interrupt (*old1c)();
volatile int ticks;

void interrupt on1c()
{
    ticks++;
    old1c();
}

unsigned seed = 7;

int next(int range)
{
    seed = seed * 1103515245u + 12345u;
    return (int)((seed >> 8) % range);
}

main()
{
    int gd = VGA, gm = VGAHI, i, x;
    initgraph(&gd, &gm, "");
    if (graphresult() != grOk)
        return 2;
    old1c = getvect(0x1C);
    setvect(0x1C, on1c);
    while (ticks < 3)
        putpixel(5, 5, 14);
    setvect(0x1C, old1c);
    /* The whole screen, some points past each edge. */
    for (i = 0; i < 20000; i++)
    {
        x = next(700) - 30;   /* apart: the order of a call's arguments is the compiler's */
        putpixel(x, next(540) - 30, i);
    }
    /* Clipped: a viewport's points land relative to it, none outside it. */
    setviewport(100, 60, 299, 219, 1);
    for (i = 0; i < 8000; i++)
    {
        x = next(300) - 50;
        putpixel(x, next(260) - 50, 16 + i);
    }
    /* Unclipped: the points outside the viewport are drawn while on the screen. */
    setviewport(400, 300, 599, 419, 0);
    for (i = 0; i < 8000; i++)
    {
        x = next(700) - 450;
        putpixel(x, next(600) - 350, i * 3);
    }
    return getch() == 'q' ? 0 : 3;
}

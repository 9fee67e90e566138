/* SMOKE.C - draws a few shapes and a line of text, waits for a key.
   Written the way programs of its time were, to show they build as they are:
   kewo-cc SMOKE.C -o smoke */
#include <graphics.h>
#include <CONIO.H>
#include <Stdlib.h>
#include "MYDEFS.H"

main()
{
    int gd = DETECT, gm;

    initgraph(&gd, &gm, "");
    if (graphresult() != grOk)
        exit(1);
    frame(FRAME_COLOUR);
    setfillstyle(SOLID_FILL, BLUE);
    bar(100, 100, 200, 150);
    setcolor(LIGHTRED);
    line(10, 300, 600, 300);
    setcolor(WHITE);
    outtextxy(400, 400, "Û Smoke");
    getch();
    closegraph();
    return 0;
}

frame(colour)
{
    setcolor(colour);
    rectangle(50, 50, 300, 200);
}

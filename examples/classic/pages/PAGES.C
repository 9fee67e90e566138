/* PAGES.C -- page flipping on VGAMED: draw the next frame on the hidden
   page, then show it. */
#include <stdio.h>
#include <graphics.h>
#include <conio.h>
#include <dos.h>

frame(n)
int n;
{
    int x = 40 + (n * 7) % 500;
    cleardevice();
    setcolor(WHITE);
    rectangle(0, 0, getmaxx(), getmaxy());
    setfillstyle(SOLID_FILL, n % 2 ? LIGHTBLUE : LIGHTGREEN);
    bar(x, 150, x + 60, 200);
    settextjustify(LEFT_TEXT, TOP_TEXT);
    outtextxy(10, 10, n % 2 ? "Page 1" : "Page 0");
}

main()
{
    int gd = VGA, gm = VGAMED, page = 0, n = 0;
    initgraph(&gd, &gm, "");
    if (graphresult() != grOk) {
        printf("VGAMED is not available\n");
        return 1;
    }
    do {
        setactivepage(page);
        frame(n++);
        setvisualpage(page);
        page = 1 - page;
        delay(50);
    } while (!kbhit() || getch() != 27);
    closegraph();
    return 0;
}

/* CLOCK.C -- an analog clock.  The timer tick handler on 1Ch counts
   ticks; the main loop redraws the hands when a second has passed. */
#include <stdio.h>
#include <graphics.h>
#include <dos.h>
#include <conio.h>
#include <math.h>

#define CX 320
#define CY 175
#define R  150

void interrupt (*oldtick)();
volatile int ticks;

void interrupt tick()
{
    ticks++;
    oldtick();
}

hand(angle, len, colour)
double angle;
int len, colour;
{
    int x, y;
    x = CX + (int)(len * sin(angle));
    y = CY - (int)(len * cos(angle) * 0.75);
    setcolor(colour);
    line(CX, CY, x, y);
}

face()
{
    int i, x, y;
    setcolor(WHITE);
    setlinestyle(SOLID_LINE, 0, THICK_WIDTH);
    ellipse(CX, CY, 0, 360, R, R * 3 / 4);
    setlinestyle(SOLID_LINE, 0, NORM_WIDTH);
    for (i = 0; i < 12; i++) {
        x = CX + (int)((R - 12) * sin(i * M_PI / 6));
        y = CY - (int)((R - 12) * cos(i * M_PI / 6) * 0.75);
        setfillstyle(SOLID_FILL, YELLOW);
        fillellipse(x, y, 4, 3);
    }
    setfillstyle(SOLID_FILL, LIGHTRED);
    fillellipse(CX, CY, 5, 4);
    settextjustify(CENTER_TEXT, TOP_TEXT);
    setcolor(LIGHTGRAY);
    outtextxy(CX, CY + R * 3 / 4 + 10, "Press any key");
}

hands(t, colours)
struct time *t;
int colours;
{
    double h = (t->ti_hour % 12 + t->ti_min / 60.0) * M_PI / 6;
    double m = (t->ti_min + t->ti_sec / 60.0) * M_PI / 30;
    double s = t->ti_sec * M_PI / 30;
    hand(h, R / 2, colours ? LIGHTCYAN : BLACK);
    hand(m, R - 30, colours ? LIGHTGREEN : BLACK);
    hand(s, R - 20, colours ? LIGHTRED : BLACK);
}

main()
{
    int gd = DETECT, gm, last = -1;
    struct time now, shown;

    initgraph(&gd, &gm, "");
    if (graphresult() != grOk) {
        printf("Graphics error\n");
        return 1;
    }
    face();
    oldtick = getvect(0x1C);
    setvect(0x1C, tick);
    while (!kbhit()) {
        if (ticks / 18 == last)
            continue;
        last = ticks / 18;
        gettime(&now);
        if (last > 0)
            hands(&shown, 0);
        hands(&now, 1);
        shown = now;
        setfillstyle(SOLID_FILL, LIGHTRED);
        fillellipse(CX, CY, 5, 4);
        /* The seconds lamp: it blinks only if the tick handler runs. */
        setfillstyle(SOLID_FILL, last % 2 ? LIGHTGREEN : DARKGRAY);
        bar(10, 10, 20, 20);
    }
    getch();
    setvect(0x1C, oldtick);
    closegraph();
    return 0;
}

/* CHART.C -- a bar chart in every fill pattern, labelled in every
   stroked font. */
#include <graphics.h>
#include <conio.h>
#include <stdio.h>

int values[] = { 120, 200, 90, 250, 170, 60, 230, 140, 190, 100, 210, 80 };
char *fontname[] = { "Default", "Triplex", "Small", "Sans serif", "Gothic" };

main()
{
    int gd = DETECT, gm, i, left, maxy;
    char label[8];

    initgraph(&gd, &gm, "");
    maxy = getmaxy();
    setcolor(WHITE);
    settextjustify(CENTER_TEXT, TOP_TEXT);
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 3);
    outtextxy(getmaxx() / 2, 4, "Fill patterns");
    line(40, maxy - 60, 600, maxy - 60);
    line(40, maxy - 60, 40, 60);
    for (i = 0; i < 12; i++) {
        left = 48 + i * 46;
        setfillstyle(i == 0 ? SOLID_FILL : i, (i % 14) + 1);
        bar3d(left, maxy - 60 - values[i], left + 34, maxy - 60, 6, 1);
        sprintf(label, "%d", i);
        settextstyle(SMALL_FONT, HORIZ_DIR, 5);
        outtextxy(left + 17, maxy - 56, label);
    }
    settextjustify(LEFT_TEXT, TOP_TEXT);
    for (i = 1; i < 5; i++) {
        settextstyle(i, HORIZ_DIR, 2);
        outtextxy(60 + (i - 1) * 140, maxy - 36, fontname[i]);
    }
    settextstyle(SANS_SERIF_FONT, VERT_DIR, 2);
    outtextxy(4, 150, "Value");
    getch();
    closegraph();
    return 0;
}

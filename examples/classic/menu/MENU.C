/* MENU.C -- a text-mode menu.  Up and Down choose, Enter opens a graphics
   screen, any key there comes back, Esc leaves. */
#include <conio.h>
#include <graphics.h>
#include <stdio.h>

char *items[] = { "Circles", "Bars", "Lines", "Quit" };
#define ITEMS 4

drawmenu(sel)
int sel;
{
    int i;
    window(1, 1, 80, 25);
    textbackground(BLUE);
    clrscr();
    textcolor(YELLOW);
    gotoxy(30, 3);
    cprintf("*** Demo menu ***");
    for (i = 0; i < ITEMS; i++) {
        gotoxy(32, 6 + i * 2);
        if (i == sel) {
            textbackground(LIGHTGRAY);
            textcolor(BLACK);
        } else {
            textbackground(BLUE);
            textcolor(WHITE);
        }
        cprintf(" %-10s ", items[i]);
    }
    textbackground(BLUE);
    textcolor(LIGHTCYAN);
    gotoxy(20, 20);
    cprintf("Up/Down choose, Enter shows, Esc leaves");
    _setcursortype(_NOCURSOR);
}

show(which)
int which;
{
    int gd = DETECT, gm, i;
    initgraph(&gd, &gm, "");
    for (i = 0; i < 10; i++) {
        setcolor(i + 1);
        setfillstyle(SOLID_FILL, i + 1);
        switch (which) {
        case 0: circle(320, 240, 20 + i * 20); break;
        case 1: bar(40 + i * 56, 400 - i * 30, 80 + i * 56, 400); break;
        case 2: line(0, i * 48, 639, 479 - i * 48); break;
        }
    }
    getch();
    closegraph();
}

main()
{
    int sel = 0, c;
    drawmenu(sel);
    for (;;) {
        c = getch();
        if (c == 0) {
            c = getch();
            if (c == 72 && sel > 0) sel--;
            if (c == 80 && sel < ITEMS - 1) sel++;
        } else if (c == 13) {
            if (sel == ITEMS - 1) break;
            show(sel);
        } else if (c == 27) {
            break;
        }
        drawmenu(sel);
    }
    textbackground(BLACK);
    textcolor(LIGHTGRAY);
    clrscr();
    _setcursortype(_NORMALCURSOR);
    return 0;
}

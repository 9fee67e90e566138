/* MENU.C -- a text-mode menu.  Up and Down choose, Enter opens a graphics
   screen, any key there comes back, Esc leaves.  With a mouse, a click on
   an item opens it too. */
#include <conio.h>
#include <dos.h>
#include <graphics.h>
#include <stdio.h>

char *items[] = { "Circles", "Bars", "Lines", "Quit" };
#define ITEMS 4

int mouse;              /* a mouse driver answered */
union REGS r;

mousefn(fn)
int fn;
{
    r.x.ax = fn;
    r.x.bx = 0;
    int86(0x33, &r, &r);
}

/* The item a left press was on since the last look, or -1.  The driver
   counts in 8x8 cells of its 640x200 text screen. */
clicked()
{
    int col, row;
    mousefn(5);
    if (r.x.bx == 0) return -1;
    col = r.x.cx / 8;
    row = r.x.dx / 8;
    if (col < 31 || col > 42 || row < 5 || row > 11 || (row - 5) % 2) return -1;
    return (row - 5) / 2;
}

drawmenu(sel)
int sel;
{
    int i;
    if (mouse) mousefn(2);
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
    if (mouse) mousefn(1);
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
    int sel = 0, c, hit;
    mousefn(0);
    mouse = r.x.ax == 0xFFFF;
    if (mouse) mousefn(1);
    drawmenu(sel);
    for (;;) {
        hit = -1;
        while (mouse && hit < 0 && !kbhit()) hit = clicked();
        if (hit >= 0) {
            sel = hit;
            if (sel == ITEMS - 1) break;
            show(sel);
            drawmenu(sel);
            continue;
        }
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
    if (mouse) mousefn(2);
    textbackground(BLACK);
    textcolor(LIGHTGRAY);
    clrscr();
    _setcursortype(_NORMALCURSOR);
    return 0;
}

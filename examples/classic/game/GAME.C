/* GAME.C -- a game loop with a keyboard handler of its own on 09h: the
   arrow keys steer a block while they are held, Esc ends the game. */
#include <graphics.h>
#include <dos.h>
#include <conio.h>

void interrupt (*oldkey)();
volatile char down[128];
volatile int quit;

void interrupt keyhandler()
{
    unsigned char code = inportb(0x60);
    if (code == 0xE0) {
        outportb(0x20, 0x20);
        return;
    }
    down[code & 0x7F] = (code & 0x80) == 0;
    if (code == 0x01)
        quit = 1;
    outportb(0x20, 0x20);
}

main()
{
    int gd = DETECT, gm, x = 300, y = 200, ox, oy;
    initgraph(&gd, &gm, "");
    setcolor(WHITE);
    rectangle(0, 0, getmaxx(), getmaxy());
    oldkey = getvect(9);
    setvect(9, keyhandler);
    setfillstyle(SOLID_FILL, LIGHTGREEN);
    bar(x, y, x + 19, y + 19);
    while (!quit) {
        ox = x;
        oy = y;
        if (down[0x48] && y > 2) y -= 2;
        if (down[0x50] && y < getmaxy() - 22) y += 2;
        if (down[0x4B] && x > 2) x -= 2;
        if (down[0x4D] && x < getmaxx() - 22) x += 2;
        if (x != ox || y != oy) {
            setfillstyle(SOLID_FILL, BLACK);
            bar(ox, oy, ox + 19, oy + 19);
            setfillstyle(SOLID_FILL, LIGHTGREEN);
            bar(x, y, x + 19, y + 19);
        }
        delay(10);
    }
    setvect(9, oldkey);
    closegraph();
    return 0;
}

/* A program that does other work between its looks: each pass it draws,
   computes and sleeps a little, then looks at the keyboard once and reads
   the mouse (function 3, then 6 for each button). */
#include <unistd.h>

#include <kewo/mouse.h>
#include <pc/conio.h>
#include <pc/graphics.h>

#include "shape.h"

int main(void)
{
    int x = -1, y = -1, l = -1, r = -1, pass = 0;
    volatile unsigned sum = 0;
    unsigned i;

    shape_start();
    for (;;) {
        HideMouse();
        setfillstyle(SOLID_FILL, pass++ % 15 + 1);
        bar(600, 440, 639, 479);
        ShowMouse();
        for (i = 0; i < 20000; ++i) sum += i * i;
        (void)sum;
        usleep(2000);
        shape_work();
        if (kbhit() && shape_key(0)) break;
        ReadMouseDown();
        if (Mouse.x != x || Mouse.y != y || Mouse.leftdn != l || Mouse.rightdn != r) {
            x = Mouse.x;
            y = Mouse.y;
            l = Mouse.leftdn;
            r = Mouse.rightdn;
            shape_say("at %d %d down %d %d", x, y, l, r);
        }
        ReadMouseUp();
        if (Mouse.leftup || Mouse.rightup) shape_say("up %d %d", Mouse.leftup, Mouse.rightup);
    }
    closegraph();
    return 0;
}

/* WaitBtn in a loop, reading an extended key's scan code itself: after a
   wait that ended with 0, a key still waiting is the second half of one. */
#include <kewo/mouse.h>
#include <pc/conio.h>
#include <pc/graphics.h>

#include "shape.h"

int main(void)
{
    int16_t c;

    shape_start();
    for (;;) {
        c = WaitBtn();
        if (c == 0 && kbhit()) {
            int scan = getch();
            shape_say("wait 0 at %d %d down %d %d hit %d %d scan %d", Mouse.x, Mouse.y,
                      Mouse.leftdn, Mouse.rightdn, Mouse.lefthit, Mouse.righthit, scan);
        } else {
            shape_say_wait(c);
        }
        if (c == 'q') break;
        shape_work();
    }
    closegraph();
    return 0;
}

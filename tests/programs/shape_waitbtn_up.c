/* WaitBtn in a loop that, after each wait, looks for an extended key's scan
   code and reads the releases since (function 6): a keyboard look and a
   mouse read of its own just before WaitBtn empties the keyboard. */
#include <kewo/mouse.h>
#include <pc/conio.h>
#include <pc/graphics.h>

#include "shape.h"

int main(void)
{
    int16_t c;
    int scan;

    shape_start();
    for (;;) {
        c = WaitBtn();
        scan = c == 0 && kbhit() ? getch() : -1;
        ReadMouseUp();
        if (scan >= 0)
            shape_say("wait 0 at %d %d down %d %d hit %d %d scan %d up %d %d", Mouse.x, Mouse.y,
                      Mouse.leftdn, Mouse.rightdn, Mouse.lefthit, Mouse.righthit, scan,
                      Mouse.leftup, Mouse.rightup);
        else
            shape_say("wait %d at %d %d down %d %d hit %d %d up %d %d", c, Mouse.x, Mouse.y,
                      Mouse.leftdn, Mouse.rightdn, Mouse.lefthit, Mouse.righthit, Mouse.leftup,
                      Mouse.rightup);
        if (c == 'q') break;
        shape_work();
    }
    closegraph();
    return 0;
}

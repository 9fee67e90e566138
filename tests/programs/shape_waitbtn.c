/* WaitBtn in a loop, the most ordinary shape: the Mouse record after each
   return. An extended key ends a wait with 0; its scan code is left for
   the next WaitBtn to throw away. */
#include <kewo/mouse.h>
#include <pc/graphics.h>

#include "shape.h"

int main(void)
{
    int16_t c;

    shape_start();
    for (;;) {
        c = WaitBtn();
        shape_say_wait(c);
        if (c == 'q') break;
        shape_work();
    }
    closegraph();
    return 0;
}

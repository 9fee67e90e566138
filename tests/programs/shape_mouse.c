/* A mouse-only loop: driver reads (function 3) until the mouse changes.
   Then it takes the keys typed meanwhile, in order, before it reports the
   change, so its lines keep the order things happened in. */
#include <pc/conio.h>
#include <pc/graphics.h>

#include "shape.h"

int main(void)
{
    uint16_t last[4], now[4];

    shape_start();
    shape_driver(3, 0, last);
    for (;;) {
        shape_work();
        shape_driver(3, 0, now);
        if (now[1] == last[1] && now[2] == last[2] && now[3] == last[3]) continue;
        while (kbhit())
            if (shape_key(0)) {
                closegraph();
                return 0;
            }
        shape_say("at %d %d %d", now[2], now[3], now[1]);
        last[1] = now[1];
        last[2] = now[2];
        last[3] = now[3];
    }
}

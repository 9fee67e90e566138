/* A keyboard-only program that blocks in getch. After each key it asks the
   driver once where the mouse is and what was pressed. */
#include <pc/graphics.h>

#include "shape.h"

int main(void)
{
    shape_start();
    for (;;) {
        if (shape_key(1)) break;
        shape_work();
    }
    closegraph();
    return 0;
}

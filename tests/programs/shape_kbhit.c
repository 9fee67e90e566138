/* A keyboard-only loop: while (!kbhit()) ...; then getch. After each key
   it asks the driver once where the mouse is and what was pressed. */
#include <pc/conio.h>
#include <pc/graphics.h>

#include "shape.h"

int main(void)
{
    shape_start();
    for (;;) {
        while (!kbhit()) shape_work();
        if (shape_key(1)) break;
    }
    closegraph();
    return 0;
}

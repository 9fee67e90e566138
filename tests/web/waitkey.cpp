// Waits for a key in graphics mode and ends with 0 for 'q', else 3: a key
// the page hands on must reach the program as the character it is.
#include <stdio.h>

#include "pc/conio.h"
#include "pc/graphics.h"

int main(void) {
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    setfillstyle(SOLID_FILL, LIGHTBLUE);
    bar(100, 100, 300, 200);
    int c = getch();
    closegraph();
    printf("key %d\n", c);
    return c == 'q' ? 0 : 3;
}

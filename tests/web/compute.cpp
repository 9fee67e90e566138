// Draws a bar, computes for 4 s without a call of the PC, draws a second
// bar and waits for a key: the page must answer all the while.
#include <time.h>

#include "pc/conio.h"
#include "pc/graphics.h"

static double now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

int main(void) {
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    setfillstyle(SOLID_FILL, LIGHTBLUE);
    bar(100, 100, 300, 200);
    getch();   // the page's go: its measurement starts with the computation
    volatile unsigned long sum = 0;
    for (double end = now() + 4.0; now() < end;)
        for (int i = 0; i < 100000; ++i) sum = sum + unsigned(i);
    setfillstyle(SOLID_FILL, LIGHTRED);
    bar(100, 100, 300, 200);
    int c = getch();
    closegraph();
    return c == 'q' ? 0 : 3;
}

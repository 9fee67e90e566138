/* Calls putpixel three ways (as written, through a pointer, after #undef)
   while another source of the program defines its own: its own gets every
   call, and the library's page stays black. */
#include <stdio.h>
#include <graphics.h>

extern int own_calls;

int main(void)
{
    int gd = DETECT, gm, i;
    void (*plot)(int, int, int) = putpixel;
    initgraph(&gd, &gm, "");
    for (i = 0; i < 10; ++i)
        putpixel(5, 5, 14);
    plot(6, 6, 14);
#undef putpixel
    putpixel(7, 7, 14);
    printf("own %d page %u %u %u\n", own_calls, getpixel(5, 5), getpixel(6, 6), getpixel(7, 7));
    closegraph();
    return 0;
}

/* A putpixel of the program's own with a signature of its own, beside the
   graphics header, as programs drawing into mode 13h's memory had it. */
#include <stdio.h>
#include <graphics.h>

static unsigned char screen[320 * 200];

void putpixel(int x, int y, unsigned char c)
{
    screen[y * 320 + x] = c;
}

int main(void)
{
    putpixel(3, 2, 200);
    printf("own13 %d %d\n", screen[2 * 320 + 3], getmaxx());
    return 0;
}

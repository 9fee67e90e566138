/* A program with its own itoa and random, as many had for other compilers:
   its own win, and the library's strupr from the same place still links. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

char *itoa(int value, char *buf, int radix)
{
    strcpy(buf, "mine");
    return buf;
}

int random(int n)
{
    return 4;
}

main()
{
    char a[40], b[40];
    strcpy(b, "ab");
    printf("%s %s %d\n", itoa(1, a, 10), strupr(b), random(100));
    return 0;
}

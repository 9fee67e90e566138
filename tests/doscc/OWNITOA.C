/* A program with its own itoa, as many had for other compilers: its own
   wins, and the library's strupr from the same place still links. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

char *itoa(int value, char *buf, int radix)
{
    strcpy(buf, "mine");
    return buf;
}

main()
{
    char a[40], b[40];
    strcpy(b, "ab");
    printf("%s %s\n", itoa(1, a, 10), strupr(b));
    return 0;
}

/* A program as the DOS compilers took it: no types where int was meant,
   calls before any declaration, headers named in any case. */
#include <STDIO.H>
#include <stdlib.h>
#include <String.h>
#include <DOS.H>
#include "MYDEFS.H"
#include "inc\TOOLS.H"

static char far *banner = "۱ old";

void interrupt far tick()
{
}

main()
{
    char buf[40];
    int i, seen, *ip;
    char *cp = buf;
    ip = cp;
    printf("twice %d\n", twice(21));
    printf("triple %d\n", triple(5));
    printf("name %s\n", NAME);
    printf("tool %d\n", TOOL_VALUE);
    printf("bytes %02x %02x\n", (unsigned char)banner[0], (unsigned char)banner[1]);
    printf("itoa %s\n", itoa(255, buf, 16));
    strcpy(buf, "MiXeD");
    printf("upper %s\n", strupr(buf));
    seen = 1;
    for (i = 0; i < 1000; i++)
        if (random(6) < 0 || random(6) > 5) seen = 0;
    printf("random %d\n", seen);
    printf("max %d\n", max(3, 7));
    _AX = 0x1234;
    printf("al %02x ah %02x\n", _AL, _AH);
    printf("line %d\n", __LINE__);
    return 0;
}

twice(n)
int n;
{
    return n * 2;
}

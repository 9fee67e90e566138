/* Names of the library the program defines itself, calls made without
   their headers, and a void main: as programs of the time were written. */
#include <stdio.h>
#include <conio.h>

#define _NOCURSOR 0x2000

static int shape = -1;

static void _setcursortype(int t)
{
    shape = t;
}

int delay(int ms)
{
    return ms * 2;
}

int max(int a, int b)
{
    return a > b ? a * 10 : b * 10;
}

/* K&R's getline: a line of s into s, its length back */
int getline(s, lim)
char *s;
int lim;
{
    strcpy(s, "kr");
    return lim;
}

void main(void)
{
    char line[10];
    char *home = getenv("HOME");
    char *big = malloc(64L * 1024 * 1024);
    char *copy = strdup("copied");
    _setcursortype(_NOCURSOR);
    printf("cursor %x max %d getline %d %s delay %d\n", shape, max(3, 7), getline(line, 9), line, delay(21));
    big[64L * 1024 * 1024 - 1] = 7;
    printf("high %d %d home %d %s\n", (int)(((unsigned long)big >> 32) != 0), big[64L * 1024 * 1024 - 1],
           home != 0 && home[0] == '/', copy);
    free(big);
    free(copy);
}

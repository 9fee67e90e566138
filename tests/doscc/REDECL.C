/* The library's functions declared again by the program, as it wrote
   them for the old headers: the prototypes agree. */
#include <dos.h>
#include <conio.h>
#include <bios.h>
#include <stdlib.h>
#include <stdio.h>
void delay(unsigned ms);
int random(int num);
void gotoxy(int x, int y);
int bioskey(int cmd);
void srand(unsigned seed);
main()
{
    srand(1);
    printf("%d\n", random(1000));
    delay(65536 + 20);
    return 0;
}

/* Far pointers made at file scope, as the old compilers allowed in C. */
#include <dos.h>
#include <stdio.h>
char far *screen = MK_FP(0xB800, 0);
static unsigned char far *bios_mode =
    (unsigned char far *)MK_FP(0x40, 0x49);
int plain = 3;
main()
{
    screen[0] = 'A';
    printf("%d %d %d\n", screen != 0, screen[0], plain);
    return 0;
}

/* 800x600 in 256 colours through the extended BIOS, written bank by bank:
   a blue block at the top left, a yellow one at the bottom right (in the
   last bank), grey elsewhere; a key ends it. */
#include <stdint.h>

#include "pc/conio.h"
#include "pc/dos.h"

static void vesa(uint16_t ax, uint16_t bx, uint16_t dx) {
    union REGS r;
    r.x.ax = ax;
    r.x.bx = bx;
    r.x.dx = dx;
    int86(0x10, &r, &r);
}

int main(void) {
    unsigned char* a000 = (unsigned char*)MK_FP(0xA000, 0);
    int bank = -1;
    vesa(0x4F02, 0x103, 0);
    for (long y = 0; y < 600; ++y)
        for (long x = 0; x < 800; ++x) {
            long at = y * 800 + x;
            unsigned char c = 8;
            if (x < 200 && y < 150) c = 1;
            if (x >= 600 && y >= 450) c = 14;
            if (at >> 16 != bank) {
                bank = (int)(at >> 16);
                vesa(0x4F05, 0, (uint16_t)bank);
            }
            a000[at & 0xFFFF] = c;
        }
    getch();
    vesa(0x0003, 0, 0);
    return 0;
}

/* SPIN.C -- waits for the timer in loops that call nothing: each spins on a
   count its own interrupt handler raises (1Ch, then 08h chained to the
   BIOS's), which only the timer's interrupts can end. Exit 0 when both
   counts came and 08h's BIOS handler went on raising 1Ch. */
#include <dos.h>

void interrupt (*old08)();
void interrupt (*old1c)();
volatile int ticks08, ticks1c;

void interrupt on08()
{
    ticks08++;
    old08();
}

void interrupt on1c()
{
    ticks1c++;
    old1c();
}

main()
{
    int before;
    old1c = getvect(0x1C);
    setvect(0x1C, on1c);
    while (ticks1c < 5)
        ;
    old08 = getvect(0x08);
    setvect(0x08, on08);
    before = ticks1c;
    do {
    } while (ticks08 < 5);
    setvect(0x08, old08);
    setvect(0x1C, old1c);
    return ticks1c >= before + 4 ? 0 : 1;
}

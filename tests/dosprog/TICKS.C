/* Waits five ticks of the BIOS clock, reading the count where the BIOS
   keeps it, and calls nothing else: a delay loop of the time. */
#define TICKS (*(volatile unsigned long far *)0x0040006CL)

main()
{
    unsigned long t0 = TICKS;
    while (TICKS - t0 < 5)
        ;
    return t0 == 0 ? 9 : 0;
}

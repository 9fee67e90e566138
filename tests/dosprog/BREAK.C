/* Ctrl+Break and Ctrl+C as a program of the time met them.
   BREAK        no handler: the first break ends it
   BREAK C      ctrlbrk: its handler counts two, then lets the third end it;
                the keyboard read through DOS (21h, 0Bh and 08h), so Ctrl+C
                is a break too
   BREAK B      its own 1Bh: Ctrl+Break reaches it and DOS never sees one */
#include <stdio.h>
#include <conio.h>
#include <dos.h>

int breaks = 0;

/* DOS's own: is a key waiting, and read it without echo. */
int dos_key(void)
{
    union REGS r;
    r.h.ah = 0x0B;
    int86(0x21, &r, &r);
    if (r.h.al == 0) return -1;
    r.h.ah = 0x08;
    int86(0x21, &r, &r);
    return r.h.al;
}
int own = 0;

int count_break(void)
{
    breaks++;
    return breaks < 3;
}

void interrupt on_1b(void)
{
    own++;
}

main(argc, argv)
int argc;
char *argv[];
{
    char mode = argc > 1 ? argv[1][0] : 'N';
    int keys = 0;

    if (mode == 'C') ctrlbrk(count_break);
    if (mode == 'B') setvect(0x1B, on_1b);
    printf("waiting\n");
    for (;;) {
        int c = -1;
        if (mode == 'C') c = dos_key();
        else if (kbhit()) c = getch();
        if (c == 'q') break;
        if (c >= 0) keys++;
        if (mode == 'B' && own == 2) break;
    }
    printf("breaks %d own %d keys %d\n", breaks, own, keys);
    return 0;
}

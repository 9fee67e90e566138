/* DOSCALL.C -- the console through interrupt 21h, as programs called DOS
   themselves: a '$' string, single characters, a key without echo, a line
   typed with echo, the version, and the exit code.  Its array `line` is its
   own: the graphics library's line() gives the name up to it. */
#include <dos.h>

union REGS r;
struct SREGS s;
char hello[] = "DOSCALL $";
unsigned char line[12];

dos(ah, dl)
int ah, dl;
{
    r.h.ah = ah;
    r.h.dl = dl;
    intdos(&r, &r);
    return r.h.al;
}

main()
{
    int k, i;
    segread(&s);
    r.h.ah = 9;
    r.x.dx = FP_OFF(hello);
    s.ds = FP_SEG(hello);
    intdosx(&r, &r, &s);
    dos(0x30, 0);
    dos(2, '0' + r.h.al);     /* the major version */
    dos(2, '\n');
    k = dos(8, 0);            /* a key, not echoed */
    dos(2, '[');
    dos(2, k);
    dos(2, ']');
    dos(2, '\n');
    line[0] = 10;
    r.h.ah = 0x0A;
    r.x.dx = FP_OFF(line);
    s.ds = FP_SEG(line);
    intdosx(&r, &r, &s);
    dos(2, '0' + line[1]);
    for (i = 0; i < line[1]; i++) dos(2, line[2 + i]);
    dos(2, line[2 + line[1]] == '\r' ? '.' : '?');
    dos(2, '\n');
    r.h.ah = 0x4C;
    r.h.al = 7;
    intdos(&r, &r);
    return 1;   /* not reached */
}

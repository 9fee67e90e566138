/* dos.h of a program built the DOS way: the PC's DOS services (pc/dos.h)
   and what the pseudo-registers need. */
#ifndef KEWO_DOS_DOS_H
#define KEWO_DOS_DOS_H

#include <pc/dos.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Loads _AX ... _DI, _FLAGS and the segment pseudo-registers (see
   kewo-dos-prelude.h) into the register records, issues interrupt `intno`
   through int86x and stores the results back into them. */
void geninterrupt(int intno);

/* Interrupt 21h, as int86 and int86x do it. */
int kewo_intdos(union REGS *in, union REGS *out);
int kewo_intdosx(union REGS *in, union REGS *out, struct SREGS *seg);
/* The segment pseudo-registers into `seg`. */
void kewo_segread(struct SREGS *seg);
/* A byte or word of the PC's memory at seg:off; a place no block holds reads
   as 0 (a word needs both its bytes inside the block) and takes no write. */
int kewo_peek(unsigned seg, unsigned off);
char kewo_peekb(unsigned seg, unsigned off);
void kewo_poke(unsigned seg, unsigned off, int value);
void kewo_pokeb(unsigned seg, unsigned off, char value);

/* Under their DOS names unless the PC's own header gives them already. */
#ifndef intdos
#define intdos kewo_intdos
#endif
#ifndef intdosx
#define intdosx kewo_intdosx
#endif
#ifndef segread
#define segread kewo_segread
#endif
#ifndef peek
#define peek kewo_peek
#endif
#ifndef peekb
#define peekb kewo_peekb
#endif
#ifndef poke
#define poke kewo_poke
#endif
#ifndef pokeb
#define pokeb kewo_pokeb
#endif

#ifdef __cplusplus
}
#endif

#endif

/* Read before every source of a program built the DOS way (kewo-cc,
   kewo_add_dos_program): the words the old compilers added to C.

   far, near, huge, cdecl, pascal, interrupt, _cs, _ds, _es, _ss (and their
   _ and __ forms) expand to nothing. A pointer is a pointer: there are no
   memory models, and an `interrupt` function is an ordinary function.

   _AX, _BX, _CX, _DX, _SI, _DI, _CS, _DS, _ES, _SS, _FLAGS and the byte
   halves _AL ... _DH are 16-bit (8-bit) variables of the program's own, not
   the CPU's: they hold what the program stores in them, _AL and _AH are the
   halves of _AX as on the real machine, and geninterrupt(n) (dos.h) loads
   them into the register records, issues interrupt n and stores what the
   handler returned (bit 0 of _FLAGS is the carry). Function calls do not
   change them. The segment registers start at FFFFh (FFFF:0000, the ROM's
   last 16 bytes, no buffer of anyone's): a segment the program wants a
   handler to read through comes from FP_SEG(pointer), with FP_OFF(pointer)
   as the offset. A near pointer cast to a 16-bit offset
   (_DX = (unsigned)buf) cannot reach the program's memory: pointers are 64
   bits wide and _DS names no block of it. _BP and _SP are plain variables
   too, not the stack; geninterrupt passes _BP and takes back what the
   handler left in it (int 10h AX=1130h's font is at _ES:_BP). */
#ifndef KEWO_DOS_PRELUDE_H
#define KEWO_DOS_PRELUDE_H

/* The old compilers' own macros: the compiler, the system and a memory
   model (kewo-cc --model=NAME; large by default), so a program's
   "#error Large data model required!" guard passes. */
#ifndef __TURBOC__
#define __TURBOC__ 0x0400
#endif
#ifndef __MSDOS__
#define __MSDOS__ 1
#endif
#if !defined(__TINY__) && !defined(__SMALL__) && !defined(__MEDIUM__) && !defined(__COMPACT__) && \
    !defined(__LARGE__) && !defined(__HUGE__)
#define __LARGE__ 1
#endif

#define far
#define near
#define huge
#define cdecl
#define pascal
#define interrupt
#define _far
#define _near
#define _huge
#define _cdecl
#define _pascal
#define _interrupt
#define __far
#define __near
#define __huge
#define __cdecl
#define __pascal
#define __interrupt
#define _cs
#define _ds
#define _es
#define _ss
#define _seg
#define _loadds
#define _saveregs
#define _export

#ifdef __cplusplus
extern "C" {
#endif

struct kewo_pseudo_words {
    unsigned short ax, bx, cx, dx, si, di, bp, sp, cs, ds, es, ss, flags;
};
struct kewo_pseudo_bytes {
    unsigned char al, ah, bl, bh, cl, ch, dl, dh;
};
union kewo_pseudo_regs {
    struct kewo_pseudo_words x;
    struct kewo_pseudo_bytes h;
};
extern union kewo_pseudo_regs kewo_pseudo;

#ifdef __cplusplus
}
#endif

#define _AX (kewo_pseudo.x.ax)
#define _BX (kewo_pseudo.x.bx)
#define _CX (kewo_pseudo.x.cx)
#define _DX (kewo_pseudo.x.dx)
#define _SI (kewo_pseudo.x.si)
#define _DI (kewo_pseudo.x.di)
#define _BP (kewo_pseudo.x.bp)
#define _SP (kewo_pseudo.x.sp)
#define _CS (kewo_pseudo.x.cs)
#define _DS (kewo_pseudo.x.ds)
#define _ES (kewo_pseudo.x.es)
#define _SS (kewo_pseudo.x.ss)
#define _FLAGS (kewo_pseudo.x.flags)
#define _AL (kewo_pseudo.h.al)
#define _AH (kewo_pseudo.h.ah)
#define _BL (kewo_pseudo.h.bl)
#define _BH (kewo_pseudo.h.bh)
#define _CL (kewo_pseudo.h.cl)
#define _CH (kewo_pseudo.h.ch)
#define _DL (kewo_pseudo.h.dl)
#define _DH (kewo_pseudo.h.dh)

#endif

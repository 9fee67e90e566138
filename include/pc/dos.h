/* DOS services of the emulated PC: register records, software interrupts,
   the interrupt vector table and far pointers. Usable from C and C++. */
#ifndef PC_DOS_H
#define PC_DOS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Word registers; the byte registers lie over them low byte first. */
struct WORDREGS {
    uint16_t ax, bx, cx, dx, si, di, cflag, flags;
};
struct BYTEREGS {
    uint8_t al, ah, bl, bh, cl, ch, dl, dh;
};
union REGS {
    struct WORDREGS x;
    struct BYTEREGS h;
};
struct SREGS {
    uint16_t es, cs, ss, ds;
};

/* Issue software interrupt `intno` with the registers in `in`; the outputs
   come back in `out` (which may be `in`). Returns AX after the call.
   A vector with no handler leaves the registers as they were passed. */
int16_t int86(int16_t intno, union REGS *in, union REGS *out);
/* As int86, with segment registers loaded from and returned into `seg`. */
int16_t int86x(int16_t intno, union REGS *in, union REGS *out, struct SREGS *seg);

/* The handler address held in a vector, as a far pointer; null when the
   vector is empty (segment and offset 0). */
void *getvect(int16_t intno);
/* Puts a handler address (one taken from getvect, or null) into a vector. */
void setvect(int16_t intno, void *handler);

/* Far pointers. A segment names a block of the emulated PC's memory or,
   for a pointer the program passes down, a window onto the program's own
   memory starting at that pointer; MK_FP of a segment that names nothing
   is null. */
void *pc_mk_fp(uint16_t seg, uint16_t off);
uint16_t pc_fp_seg(const void *p);
uint16_t pc_fp_off(const void *p);
#define MK_FP(seg, off) pc_mk_fp((uint16_t)(seg), (uint16_t)(off))
#define FP_SEG(p) pc_fp_seg((const void *)(p))
#define FP_OFF(p) pc_fp_off((const void *)(p))

#ifdef __cplusplus
}
#endif

#endif

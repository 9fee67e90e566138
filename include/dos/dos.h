/* dos.h of a program built the DOS way: the PC's DOS services (pc/dos.h),
   what the pseudo-registers need, and the rest of the old header's calls.
   Parameters the old library took as 16-bit int or unsigned are 16 bits
   here too, so a value out of range wraps as it did: delay(100000) waits
   34464 ms. */
#ifndef KEWO_DOS_DOS_H
#define KEWO_DOS_DOS_H

#ifndef KEWO_HIDING
#define KEWO_HIDING
#define KEWO_DOS_DOS_HIDES
#include "kewo-dos-hide.h"
#endif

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

/* Hold off and let in again the program's own interrupt handlers (the
   timer's, the keyboard's): what arrives meanwhile runs at enable(). They
   do not nest, as the flag they stand for did not; a handler that returns
   lets them in again, as its return from the interrupt did. */
void disable(void);
void enable(void);

/* All registers at once for intr(). */
struct REGPACK {
    unsigned short r_ax, r_bx, r_cx, r_dx;
    unsigned short r_bp, r_si, r_di, r_ds, r_es, r_flags;
};
/* Interrupt `intno` with the registers of *preg, the results back into it
   (r_flags bit 0 the carry). */
void intr(int intno, struct REGPACK *preg);

/* Ctrl+Break. ctrlbrk's handler runs when Ctrl+Break (or Ctrl+C, as SIGINT)
   comes: the program goes on if it returns nonzero and ends with status 3
   if it returns 0. getcbrk and setcbrk keep DOS's checking flag (0 or 1). */
void ctrlbrk(int (*handler)(void));
int getcbrk(void);
int setcbrk(int value);

/* The drives of KEWO_DRIVES (1 = A:, 3 = C:); *maxdrives is 26. */
void _dos_getdrive(unsigned *drive);
void _dos_setdrive(unsigned drive, unsigned *maxdrives);

struct dostime_t {
    unsigned char hour, minute, second, hsecond;
};
struct dosdate_t {
    unsigned char day, month;
    unsigned short year;
    unsigned char dayofweek;   /* 0 Sunday */
};
void _dos_gettime(struct dostime_t *t);
void _dos_getdate(struct dosdate_t *d);
/* The system's clock is not the program's to set: says so once and
   returns nonzero (errno EPERM). */
unsigned _dos_settime(struct dostime_t *t);
unsigned _dos_setdate(struct dosdate_t *d);

/* _dos_findfirst/_dos_findnext: findfirst of dir.h with DOS's result, 0 or
   the DOS error code (2 not found, 18 no more files). */
struct find_t {
    char reserved[21];
    char attrib;
    unsigned wr_time, wr_date;
    long size;
    char name[13];
};
#ifndef _A_NORMAL
#define _A_NORMAL 0x00
#define _A_RDONLY 0x01
#define _A_HIDDEN 0x02
#define _A_SYSTEM 0x04
#define _A_VOLID 0x08
#define _A_SUBDIR 0x10
#define _A_ARCH 0x20
#endif
unsigned _dos_findfirst(const char *path, unsigned attrib, struct find_t *f);
unsigned _dos_findnext(struct find_t *f);

/* Handles as DOS gave them: 0, or the DOS error code (2 file not found,
   3 path not found, 4 too many open files, 5 access denied, 6 bad handle).
   mode: 0 read, 1 write, 2 both (O_RDONLY, O_WRONLY, O_RDWR). */
unsigned _dos_open(const char *path, unsigned mode, int *handle);
unsigned _dos_creat(const char *path, unsigned attrib, int *handle);
unsigned _dos_creatnew(const char *path, unsigned attrib, int *handle);
unsigned _dos_read(int handle, void *buf, unsigned len, unsigned *nread);
unsigned _dos_write(int handle, const void *buf, unsigned len, unsigned *nwritten);
unsigned _dos_close(int handle);

/* Runs `target` (a handler getvect gave) and returns: the rest of the
   handler that calls it, usually nothing, runs after it. */
void _chain_intr(void (*target)());

/* No critical errors arise here (a disk's errors are the system's):
   harderr keeps the handler, which is never called, and says so once. */
void harderr(int (*handler)());
void hardresume(int axret);
void hardretn(int retn);

/* A resident program cannot stay: keep says so and ends with `status`. */
void keep(unsigned char status, unsigned size);

/* struct date and struct time (local time) to seconds since 1970, and back. */
long dostounix(struct date *d, struct time *t);
void unixtodos(long utime, struct date *d, struct time *t);
/* The system's clock is not the program's to set: say so once, change nothing. */
void setdate(struct date *d);
void settime(struct time *t);

/* The program's segment prefix, and DOS's version (5.0, as int 21h 30h). */
unsigned getpsp(void);
extern unsigned _psp;
extern unsigned char _osmajor, _osminor;
extern unsigned _version;

#ifdef __cplusplus
}
/* C++: what getvect gives, under its other name. */
inline pc_vector_ptr _dos_getvect(unsigned intno) { return getvect(int(intno)); }
inline void _dos_setvect(unsigned intno, pc_vector_ptr handler) { setvect(int(intno), handler); }
inline void _dos_setvect(unsigned intno, void *handler) { setvect(int(intno), handler); }
template <class R, class... A>
inline void _dos_setvect(unsigned intno, R (*handler)(A...)) {
    pc_setvect_code(int(intno), reinterpret_cast<void (*)(void)>(handler));
}
#else
void (*_dos_getvect(unsigned intno))();
void _dos_setvect(unsigned intno, void (*handler)());
#endif

#ifdef KEWO_DOS_DOS_HIDES
#undef KEWO_DOS_DOS_HIDES
#undef KEWO_HIDING
#include "kewo-dos-unhide.h"
#endif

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

/* With the old library's prototypes (so a program's own redeclaration of
   one agrees) and their values cut to 16 bits, as that library took them. */
#ifndef peek
static __inline__ int kewo_dos16_peek(unsigned seg, unsigned off) { return kewo_peek((unsigned short)seg, (unsigned short)off); }
#define peek kewo_dos16_peek
#endif
#ifndef peekb
static __inline__ char kewo_dos16_peekb(unsigned seg, unsigned off) { return kewo_peekb((unsigned short)seg, (unsigned short)off); }
#define peekb kewo_dos16_peekb
#endif
#ifndef poke
static __inline__ void kewo_dos16_poke(unsigned seg, unsigned off, int v) { kewo_poke((unsigned short)seg, (unsigned short)off, v); }
#define poke kewo_dos16_poke
#endif
#ifndef pokeb
static __inline__ void kewo_dos16_pokeb(unsigned seg, unsigned off, char v) { kewo_pokeb((unsigned short)seg, (unsigned short)off, v); }
#define pokeb kewo_dos16_pokeb
#endif
#ifndef KEWO_OWN_delay
static __inline__ void kewo_dos16_delay(unsigned ms) { delay((unsigned short)ms); }
#define delay kewo_dos16_delay
#endif
#ifndef KEWO_OWN_sound
static __inline__ void kewo_dos16_sound(unsigned hz) { sound((unsigned short)hz); }
#define sound kewo_dos16_sound
#endif
#ifndef KEWO_OWN_inportb
static __inline__ unsigned char kewo_dos16_inportb(int port) { return inportb((unsigned short)port); }
#define inportb kewo_dos16_inportb
#endif
#ifndef KEWO_OWN_outportb
static __inline__ void kewo_dos16_outportb(int port, unsigned char v) { outportb((unsigned short)port, v); }
#define outportb kewo_dos16_outportb
#endif
#ifndef KEWO_OWN_inport
static __inline__ int kewo_dos16_inport(int port) { return (short)inport((unsigned short)port); }
#define inport kewo_dos16_inport
#endif
#ifndef KEWO_OWN_outport
static __inline__ void kewo_dos16_outport(int port, int v) { outport((unsigned short)port, (unsigned short)v); }
#define outport kewo_dos16_outport
#endif
#ifndef KEWO_OWN_inp
static __inline__ int kewo_dos16_inp(unsigned port) { return inp((unsigned short)port); }
#define inp kewo_dos16_inp
#endif
#ifndef KEWO_OWN_outp
static __inline__ int kewo_dos16_outp(unsigned port, int v) { return outp((unsigned short)port, (short)v); }
#define outp kewo_dos16_outp
#endif

#endif

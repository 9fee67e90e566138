/* DOS services of the emulated PC: register records, software interrupts,
   the interrupt vector table and far pointers. Usable from C and C++. */
#ifndef PC_DOS_H
#define PC_DOS_H

#include <stdint.h>
/* Before getdate is renamed below: the C library has a getdate of its own. */
#include <time.h>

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

/* Interrupt vectors. getvect gives, for a vector holding a handler, a
   pointer the program can call to chain to it (the PC's own handlers,
   the keyboard's on 09h included, and the program's own); for an address
   in memory, a far pointer to it; null for an empty vector. setvect puts a
   handler back: what getvect gave, a function of the program's own
   (declared `void handler(void)`, called as the hardware would: the timer
   on 08h and 1Ch 18.2 times a second, the keyboard on 09h at every key
   press and release with the scan code in port 60h), or null. */
void *pc_getvect(int intno);
void pc_setvect(int intno, void *handler);
void pc_setvect_code(int intno, void (*handler)(void));

/* Ports: 60h (the last scan code), the timer's channel 0 on 40h (its rate
   is interrupt 08h's; the count reads back, latched through 43h), 61h with
   channel 2 on 42h (the speaker), 43h the timer's control, 20h (end of
   interrupt), 3DAh (bit 3 vertical retrace, bit 0 display not drawing),
   3C7h-3C9h (the DAC). Other ports read FFh. */
unsigned char inportb(unsigned port);
void outportb(unsigned port, unsigned char value);
unsigned inport(unsigned port);
void outport(unsigned port, unsigned value);
int inp(unsigned port);
int outp(unsigned port, int value);

/* Time. delay waits, the window live and the CPU resting, while interrupts
   keep coming; sleep waits whole seconds. */
void delay(unsigned milliseconds);
unsigned int sleep(unsigned int seconds);
struct time {
    unsigned char ti_min, ti_hour, ti_hund, ti_sec;
};
struct date {
    int da_year;
    char da_day, da_mon;
};
void gettime(struct time *t);
#define getdate pc_getdate
void getdate(struct date *d);

/* The speaker: a square wave of `frequency` Hz until nosound. */
void sound(unsigned frequency);
void nosound(void);

/* Far pointers. MK_FP(seg, off) reaches the emulated PC's 1 MB at
   seg x 16 + off (past 1 MB it wraps to 0): RAM, the BIOS data area, video
   memory, the ROM. The constant forms (char far *)0xB8000000L, 0xB0000000L,
   0xA0000000L, 0x0040xxxxL and 0xF000xxxxL are the same memory where the
   address space has room for them, and the other forms of a ROM address
   (0xFFA6000EL) read the ROM. A pointer the program passes down gets a
   segment lent for it, a window onto its own memory from that pointer. */
void *pc_mk_fp(uint16_t seg, uint16_t off);
uint16_t pc_fp_seg(const void *p);
uint16_t pc_fp_off(const void *p);
#define MK_FP(seg, off) pc_mk_fp((uint16_t)(seg), (uint16_t)(off))
#define FP_SEG(p) pc_fp_seg((const void *)(p))
#define FP_OFF(p) pc_fp_off((const void *)(p))

#ifdef __cplusplus
}

/* C++: what getvect gives converts to a data pointer or to any function
   pointer, so both `void *p = getvect(n)` and `void (*old)(void) = getvect(n)`
   work; setvect takes it back, or a function. */
struct pc_vector_ptr {
    void *p;
    template <class T> operator T *() const {
        return reinterpret_cast<T *>(p);
    }
    /* Compared with any pointer as it stands, so no conversion of either
       side competes with the built-in comparisons. */
    friend bool operator==(const pc_vector_ptr &a, const pc_vector_ptr &b) { return a.p == b.p; }
    friend bool operator!=(const pc_vector_ptr &a, const pc_vector_ptr &b) { return a.p != b.p; }
    template <class T> friend bool operator==(const pc_vector_ptr &a, T *b) {
        return a.p == reinterpret_cast<const void *>(b);
    }
    template <class T> friend bool operator==(T *b, const pc_vector_ptr &a) { return a == b; }
    template <class T> friend bool operator!=(const pc_vector_ptr &a, T *b) { return !(a == b); }
    template <class T> friend bool operator!=(T *b, const pc_vector_ptr &a) { return !(a == b); }
    /* NULL and 0, as old code tests an empty vector. */
    friend bool operator==(const pc_vector_ptr &a, const void *b) { return a.p == b; }
    friend bool operator!=(const pc_vector_ptr &a, const void *b) { return a.p != b; }
};
inline pc_vector_ptr getvect(int intno) { return pc_vector_ptr{pc_getvect(intno)}; }
inline void setvect(int intno, pc_vector_ptr handler) { pc_setvect(intno, handler.p); }
inline void setvect(int intno, void *handler) { pc_setvect(intno, handler); }
template <class R, class... A>
inline void setvect(int intno, R (*handler)(A...)) {
    pc_setvect_code(intno, reinterpret_cast<void (*)(void)>(handler));
}
template <class R, class... A>
inline void setvect(int intno, R (*handler)(A..., ...)) {
    pc_setvect_code(intno, reinterpret_cast<void (*)(void)>(handler));
}
#else
#define getvect pc_getvect
#define setvect pc_setvect
#endif

#endif

/* What kewo-cc's translation of inline 8086 assembly calls: the arithmetic
   with its flags on the pseudo-registers (kewo-dos-prelude.h), the PC's
   memory at segment:offset, the string instructions, ports, interrupts and
   a push-down stack of the translation's own. Read only by translated
   sources, after the prelude. */
#ifndef KEWO_DOS_ASM_H
#define KEWO_DOS_ASM_H

#ifdef __cplusplus
extern "C" {
#endif

/* Memory of the PC at seg:off, `w` bits (8, 16 or 32), the offset wrapping
   inside its segment as on the 8086; a place no block holds reads as 0 and
   takes no write. */
unsigned long kewo_asm_rd(unsigned seg, unsigned off, int w);
void kewo_asm_wr(unsigned seg, unsigned off, int w, unsigned long v);
/* The string instructions on the pseudo-registers: `w` 8 or 16, `rep` 0
   (once), 1 (rep, repe) or 2 (repne), `src` the source's segment (DS unless
   overridden). A repeated one is one call. */
void kewo_asm_movs(int w, int rep, unsigned src);
void kewo_asm_stos(int w, int rep);
void kewo_asm_lods(int w, int rep, unsigned src);
void kewo_asm_scas(int w, int rep);
void kewo_asm_cmps(int w, int rep, unsigned src);
void kewo_asm_outs(int w, int rep, unsigned src);
void kewo_asm_ins(int w, int rep);
unsigned kewo_asm_in(unsigned port, int w);
void kewo_asm_out(unsigned port, int w, unsigned v);
void kewo_asm_int(int n);
/* cli and sti: the program's own interrupt handlers wait while held. */
void kewo_asm_cli(void);
void kewo_asm_sti(void);
int kewo_asm_held(void);
void kewo_asm_push(unsigned v);
unsigned kewo_asm_pop(void);
/* A division that does not fit: interrupt 0. A handler of the program's own
   there runs, and the program goes on after the division with AX and DX as
   they were; else its message, and the program ends. */
void kewo_asm_divide_error(void);
unsigned kewo_asm_fp_seg(const void *p);
unsigned kewo_asm_fp_off(const void *p);
/* A pointer as the far pointer it was: offset in the low word, segment in
   the high one; and a pointer made again from a part of that changed. */
unsigned long kewo_asm_far_value(const void *p);
void *kewo_asm_far_merge(const void *p, int d, int w, unsigned long v);

#ifdef __cplusplus
}
#endif

#define KEWO_CF 0x0001u
#define KEWO_PF 0x0004u
#define KEWO_AF 0x0010u
#define KEWO_ZF 0x0040u
#define KEWO_SF 0x0080u
#define KEWO_IF 0x0200u
#define KEWO_DF 0x0400u
#define KEWO_OF 0x0800u
#define KEWO_ARITH (KEWO_CF | KEWO_PF | KEWO_AF | KEWO_ZF | KEWO_SF | KEWO_OF)
#define KEWO_FL (kewo_pseudo.x.flags)
#define KEWO_HAS(f) ((KEWO_FL & (f)) != 0)

/* A C variable as an operand: its size as the old compilers gave it (char
   8 bits, short and int 16, long 32), a part of it read or written at a
   byte offset, and a signed variable sign-extended from that size. */
#define KEWO_ASM_OLDBITS(x) (sizeof(x) == 1 ? 8 : sizeof(x) <= 4 ? 16 : 32)
#define KEWO_ASM_W(x) (sizeof(x) == 1 ? 8 : 16)
#define KEWO_ASM_GET(x, d, w) kewo_asm_part((unsigned long)(x), (d), (w))
#define KEWO_ASM_SET(x, d, w, v)                                                                  \
    ((x) = (__typeof__(x))kewo_asm_merge((unsigned long)(x), (d), (w), (unsigned long)(v),       \
                                         KEWO_ASM_OLDBITS(x), !((__typeof__(x))-1 > (__typeof__(x))0)))

#define KEWO_ASM_GETP(x, d, w) kewo_asm_part(kewo_asm_far_value((const void *)(x)), (d), (w))
#define KEWO_ASM_SETP(x, d, w, v) \
    ((x) = (__typeof__(x))kewo_asm_far_merge((const void *)(x), (d), (w), (unsigned long)(v)))

static inline unsigned long kewo_asm_mask(int w) {
    return w == 8 ? 0xFFul : w == 16 ? 0xFFFFul : 0xFFFFFFFFul;
}
static inline unsigned long kewo_asm_part(unsigned long u, int d, int w) {
    return d >= 4 ? 0 : (u >> (8 * d)) & kewo_asm_mask(w);
}
static inline long kewo_asm_merge(unsigned long u, int d, int w, unsigned long v, int bits, int sgn) {
    unsigned long all = kewo_asm_mask(bits), m = kewo_asm_mask(w);
    if (d >= 4) return (long)u;
    u = (u & ~(m << (8 * d))) | ((v & m) << (8 * d));
    u &= all;
    if (sgn && (u >> (bits - 1)) & 1) return (long)(u | ~all);
    return (long)u;
}

static inline unsigned kewo_asm_sign(int w) { return w == 8 ? 0x80u : 0x8000u; }

/* Zero, sign and parity (of the low byte) of a result. */
static inline unsigned kewo_asm_zsp(unsigned r, int w) {
    unsigned f = 0;
    if (r == 0) f |= KEWO_ZF;
    if (r & kewo_asm_sign(w)) f |= KEWO_SF;
    if (!__builtin_parity(r & 0xFFu)) f |= KEWO_PF;
    return f;
}
static inline void kewo_asm_setf(unsigned which, unsigned f) {
    KEWO_FL = (unsigned short)((KEWO_FL & ~which) | f);
}

enum { KEWO_ADD, KEWO_ADC, KEWO_SUB, KEWO_SBB, KEWO_AND, KEWO_OR, KEWO_XOR };

static inline unsigned kewo_asm_alu(int op, unsigned long a0, unsigned long b0, int w) {
    unsigned m = (unsigned)kewo_asm_mask(w), s = kewo_asm_sign(w);
    unsigned a = (unsigned)a0 & m, b = (unsigned)b0 & m, r = 0, f = 0;
    unsigned c = (op == KEWO_ADC || op == KEWO_SBB) ? (KEWO_FL & KEWO_CF) : 0;
    switch (op) {
    case KEWO_ADD:
    case KEWO_ADC:
        r = a + b + c;
        if (r > m) f |= KEWO_CF;
        if ((a ^ r) & (b ^ r) & s) f |= KEWO_OF;
        f |= (a ^ b ^ r) & KEWO_AF;
        break;
    case KEWO_SUB:
    case KEWO_SBB:
        r = a - b - c;
        if (a < b + c) f |= KEWO_CF;
        if ((a ^ b) & (a ^ r) & s) f |= KEWO_OF;
        f |= (a ^ b ^ r) & KEWO_AF;
        break;
    case KEWO_AND: r = a & b; break;
    case KEWO_OR: r = a | b; break;
    default: r = a ^ b; break;
    }
    r &= m;
    kewo_asm_setf(KEWO_ARITH, f | kewo_asm_zsp(r, w));
    return r;
}

/* inc and dec leave the carry as it was. */
static inline unsigned kewo_asm_incdec(unsigned long a0, int down, int w) {
    unsigned m = (unsigned)kewo_asm_mask(w), s = kewo_asm_sign(w);
    unsigned a = (unsigned)a0 & m, r = (down ? a - 1 : a + 1) & m, f = 0;
    if (down ? a == s : r == s) f |= KEWO_OF;
    f |= (a ^ 1u ^ r) & KEWO_AF;
    kewo_asm_setf(KEWO_ARITH & ~KEWO_CF, f | kewo_asm_zsp(r, w));
    return r;
}

static inline unsigned kewo_asm_neg(unsigned long a0, int w) {
    unsigned m = (unsigned)kewo_asm_mask(w), a = (unsigned)a0 & m, r = (0u - a) & m, f = 0;
    if (a) f |= KEWO_CF;
    if (a == kewo_asm_sign(w)) f |= KEWO_OF;
    f |= (a ^ r) & KEWO_AF;
    kewo_asm_setf(KEWO_ARITH, f | kewo_asm_zsp(r, w));
    return r;
}

enum { KEWO_SHL, KEWO_SHR, KEWO_SAR, KEWO_ROL, KEWO_ROR, KEWO_RCL, KEWO_RCR };

/* The 8086 takes the whole count (0-255); a count of 0 changes nothing. */
static inline unsigned kewo_asm_shift(int op, unsigned long a0, unsigned n0, int w) {
    unsigned m = (unsigned)kewo_asm_mask(w), s = kewo_asm_sign(w);
    unsigned a = (unsigned)a0 & m, n = n0 & 0xFFu, r = a, cf = 0, k;
    unsigned long t;
    if (n == 0) return a;
    switch (op) {
    case KEWO_SHL:
        cf = n <= (unsigned)w ? (a >> (w - n)) & 1u : 0;
        r = n < (unsigned)w ? (a << n) & m : 0;
        kewo_asm_setf(KEWO_ARITH, (cf ? KEWO_CF : 0) | (((r & s) != 0) != cf ? KEWO_OF : 0) |
                                      kewo_asm_zsp(r, w));
        return r;
    case KEWO_SHR:
        cf = n <= (unsigned)w ? (a >> (n - 1)) & 1u : 0;
        r = n < (unsigned)w ? a >> n : 0;
        kewo_asm_setf(KEWO_ARITH, (cf ? KEWO_CF : 0) | ((a & s) ? KEWO_OF : 0) | kewo_asm_zsp(r, w));
        return r;
    case KEWO_SAR: {
        long sa = (a & s) ? (long)a - (long)m - 1 : (long)a;
        unsigned k2 = n < (unsigned)w ? n : (unsigned)w;
        cf = (unsigned)(sa >> (k2 - 1)) & 1u;
        r = (unsigned)(sa >> k2) & m;
        kewo_asm_setf(KEWO_ARITH, (cf ? KEWO_CF : 0) | kewo_asm_zsp(r, w));
        return r;
    }
    case KEWO_ROL:
        k = n % (unsigned)w;
        r = k ? ((a << k) | (a >> (w - k))) & m : a;
        cf = r & 1u;
        kewo_asm_setf(KEWO_CF | KEWO_OF, (cf ? KEWO_CF : 0) | (((r & s) != 0) != cf ? KEWO_OF : 0));
        return r;
    case KEWO_ROR:
        k = n % (unsigned)w;
        r = k ? ((a >> k) | (a << (w - k))) & m : a;
        cf = (r & s) != 0;
        kewo_asm_setf(KEWO_CF | KEWO_OF,
                      (cf ? KEWO_CF : 0) | (cf != ((r & (s >> 1)) != 0) ? KEWO_OF : 0));
        return r;
    case KEWO_RCL:
    case KEWO_RCR:
        k = n % (unsigned)(w + 1);
        t = ((unsigned long)(KEWO_FL & KEWO_CF) << w) | a;
        if (k) {
            unsigned long all = (1ul << (w + 1)) - 1;
            t = op == KEWO_RCL ? ((t << k) | (t >> (w + 1 - k))) & all
                               : ((t >> k) | (t << (w + 1 - k))) & all;
        }
        r = (unsigned)t & m;
        cf = (unsigned)(t >> w) & 1u;
        if (op == KEWO_RCL)
            kewo_asm_setf(KEWO_CF | KEWO_OF, (cf ? KEWO_CF : 0) | (((r & s) != 0) != cf ? KEWO_OF : 0));
        else
            kewo_asm_setf(KEWO_CF | KEWO_OF, (cf ? KEWO_CF : 0) |
                                                 (((r & s) != 0) != ((r & (s >> 1)) != 0) ? KEWO_OF : 0));
        return r;
    }
    return r;
}

/* mul and imul: AX from AL, or DX:AX from AX; carry and overflow when the
   upper half is needed. */
static inline void kewo_asm_mul(unsigned long v, int w, int sgn) {
    int over;
    if (w == 8) {
        unsigned a = kewo_pseudo.h.al, b = (unsigned)v & 0xFFu;
        if (sgn) {
            int p = (int)(signed char)a * (int)(signed char)b;
            _AX = (unsigned short)p;
            over = p != (int)(signed char)p;
        } else {
            _AX = (unsigned short)(a * b);
            over = _AH != 0;
        }
    } else {
        unsigned long a = _AX, b = v & 0xFFFFul;
        if (sgn) {
            long p = (long)(short)a * (long)(short)b;
            _AX = (unsigned short)p;
            _DX = (unsigned short)((unsigned long)p >> 16);
            over = p != (long)(short)p;
        } else {
            unsigned long p = a * b;
            _AX = (unsigned short)p;
            _DX = (unsigned short)(p >> 16);
            over = _DX != 0;
        }
    }
    kewo_asm_setf(KEWO_CF | KEWO_OF, over ? KEWO_CF | KEWO_OF : 0);
}

/* The 80186's imul with an immediate: the product's low word. */
static inline unsigned kewo_asm_imul3(unsigned long a, unsigned long b) {
    long p = (long)(short)a * (long)(short)b;
    kewo_asm_setf(KEWO_CF | KEWO_OF, p != (long)(short)p ? KEWO_CF | KEWO_OF : 0);
    return (unsigned)p & 0xFFFFu;
}

/* div and idiv: AL quotient and AH remainder of AX, or AX and DX of DX:AX.
   A divisor of 0 or a quotient that does not fit (on the 8086 a signed
   quotient of -80h or -8000h too) is interrupt 0, and changes nothing. */
static inline void kewo_asm_div(unsigned long v, int w, int sgn) {
    if (w == 8) {
        unsigned b = (unsigned)v & 0xFFu;
        if (b == 0) {
            kewo_asm_divide_error();
            return;
        }
        if (sgn) {
            int a = (short)_AX, d = (signed char)b, q = a / d, r = a % d;
            if (q > 127 || q < -127) {
                kewo_asm_divide_error();
                return;
            }
            _AL = (unsigned char)q;
            _AH = (unsigned char)r;
        } else {
            unsigned a = _AX, q = a / b;
            if (q > 0xFF) {
                kewo_asm_divide_error();
                return;
            }
            _AL = (unsigned char)q;
            _AH = (unsigned char)(a % b);
        }
    } else {
        unsigned long b = v & 0xFFFFul, a = ((unsigned long)_DX << 16) | _AX;
        if (b == 0) {
            kewo_asm_divide_error();
            return;
        }
        if (sgn) {
            long sa = (long)(int)(unsigned)a, d = (short)b, q = sa / d, r = sa % d;
            if (q > 32767 || q < -32767) {
                kewo_asm_divide_error();
                return;
            }
            _AX = (unsigned short)q;
            _DX = (unsigned short)r;
        } else {
            unsigned long q = a / b;
            if (q > 0xFFFF) {
                kewo_asm_divide_error();
                return;
            }
            _AX = (unsigned short)q;
            _DX = (unsigned short)(a % b);
        }
    }
}

/* The BCD adjustments. */
static inline void kewo_asm_daa(int sub) {
    unsigned al = _AL, cf = KEWO_HAS(KEWO_CF), f = 0, r = al;
    if ((al & 0x0F) > 9 || KEWO_HAS(KEWO_AF)) {
        r = sub ? r - 6 : r + 6;
        f |= KEWO_AF;
    }
    if (al > 0x99 || cf) {
        r = sub ? r - 0x60 : r + 0x60;
        f |= KEWO_CF;
    }
    r &= 0xFF;
    _AL = (unsigned char)r;
    kewo_asm_setf(KEWO_ARITH & ~KEWO_OF, f | kewo_asm_zsp(r, 8));
}
static inline void kewo_asm_aaa(int sub) {
    if ((_AL & 0x0F) > 9 || KEWO_HAS(KEWO_AF)) {
        if (sub) {
            _AL = (unsigned char)(_AL - 6);
            _AH = (unsigned char)(_AH - 1);
        } else {
            _AX = (unsigned short)(_AX + 0x106);
        }
        kewo_asm_setf(KEWO_AF | KEWO_CF, KEWO_AF | KEWO_CF);
    } else {
        kewo_asm_setf(KEWO_AF | KEWO_CF, 0);
    }
    _AL &= 0x0F;
}
static inline void kewo_asm_aam(unsigned base) {
    unsigned al = _AL;
    if ((base & 0xFF) == 0) {
        kewo_asm_divide_error();
        return;
    }
    _AH = (unsigned char)(al / (base & 0xFF));
    _AL = (unsigned char)(al % (base & 0xFF));
    kewo_asm_setf(KEWO_ZF | KEWO_SF | KEWO_PF, kewo_asm_zsp(_AL, 8));
}
static inline void kewo_asm_aad(unsigned base) {
    _AL = (unsigned char)(_AH * (base & 0xFF) + _AL);
    _AH = 0;
    kewo_asm_setf(KEWO_ZF | KEWO_SF | KEWO_PF, kewo_asm_zsp(_AL, 8));
}

/* pushf shows the interrupt flag as cli/sti left it; popf sets it again. */
static inline unsigned kewo_asm_flags_out(void) {
    return (unsigned)((KEWO_FL & ~KEWO_IF) | (kewo_asm_held() ? 0 : KEWO_IF) | 0xF002u) & 0xFFFFu;
}
static inline void kewo_asm_flags_in(unsigned v) {
    KEWO_FL = (unsigned short)(v & 0x0FD5u);
    if (v & KEWO_IF) kewo_asm_sti();
    else kewo_asm_cli();
}

/* Bytes of the program's own memory named through a C variable
   (`buf[si]`), little-endian as on the PC. */
static inline unsigned long kewo_asm_hrd(const void *base, unsigned off, int w) {
    const unsigned char *p = (const unsigned char *)base + off;
    unsigned long v = p[0];
    if (w >= 16) v |= (unsigned long)p[1] << 8;
    if (w == 32) v |= (unsigned long)p[2] << 16 | (unsigned long)p[3] << 24;
    return v;
}
static inline void kewo_asm_hwr(void *base, unsigned off, int w, unsigned long v) {
    unsigned char *p = (unsigned char *)base + off;
    p[0] = (unsigned char)v;
    if (w >= 16) p[1] = (unsigned char)(v >> 8);
    if (w == 32) {
        p[2] = (unsigned char)(v >> 16);
        p[3] = (unsigned char)(v >> 24);
    }
}
/* The same through a variable whose declaration was read: an offset counts
   the old sizes (an int array's elements 2 bytes apart), and a signed
   element's upper bytes here follow its old sign bit. */
static inline unsigned char *kewo_asm_byte(const void *base, unsigned off, int old, int now) {
    return (unsigned char *)base + (off / (unsigned)old) * (unsigned)now + off % (unsigned)old;
}
static inline unsigned long kewo_asm_erd(const void *base, unsigned off, int w, int old, int now, int sgn) {
    unsigned long v = 0;
    int k;
    (void)sgn;
    for (k = 0; k < w / 8; k++) v |= (unsigned long)*kewo_asm_byte(base, off + (unsigned)k, old, now) << (8 * k);
    return v;
}
static inline void kewo_asm_ewr(void *base, unsigned off, int w, int old, int now, int sgn, unsigned long v) {
    int k, q;
    for (k = 0; k < w / 8; k++) *kewo_asm_byte(base, off + (unsigned)k, old, now) = (unsigned char)(v >> (8 * k));
    if (now > old)
        for (k = 0; k < w / 8; k++) {
            unsigned e = (off + (unsigned)k) / (unsigned)old;
            unsigned char *el = (unsigned char *)base + e * (unsigned)now;
            unsigned char fill = (unsigned char)(sgn && (el[old - 1] & 0x80) ? 0xFF : 0);
            for (q = old; q < now; q++) el[q] = fill;
        }
}
/* les and lds of a C variable: a far pointer's segment and offset, or a
   32-bit number's two words. */
#define KEWO_ASM_FAR_SEG(x) \
    (__builtin_classify_type(x) == 5 ? kewo_asm_fp_seg((const void *)(unsigned long)(x)) \
                                     : (unsigned)(((unsigned long)(x) >> 16) & 0xFFFFu))
#define KEWO_ASM_FAR_OFF(x) \
    (__builtin_classify_type(x) == 5 ? kewo_asm_fp_off((const void *)(unsigned long)(x)) \
                                     : (unsigned)((unsigned long)(x) & 0xFFFFu))

/* The conditions of the jumps. */
#define KEWO_LT (KEWO_HAS(KEWO_SF) != KEWO_HAS(KEWO_OF))
#define KEWO_BE (KEWO_HAS(KEWO_CF) || KEWO_HAS(KEWO_ZF))
#define KEWO_LE (KEWO_HAS(KEWO_ZF) || KEWO_LT)

#endif

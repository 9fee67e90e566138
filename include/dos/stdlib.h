/* stdlib.h of a program built the DOS way: the C library's, plus DOS's
   random numbers (rand, srand, RAND_MAX of 7FFFh, random(n), randomize()),
   number-to-text conversions and max/min. A program built the ordinary way
   keeps glibc's rand and random(void).

   A name the program defines itself (kewo-cc defines KEWO_OWN_name for each
   one it finds) is left to the program. */
#ifndef KEWO_DOS_STDLIB_H
#define KEWO_DOS_STDLIB_H

#ifndef KEWO_HIDING
#define KEWO_HIDING
#define KEWO_DOS_STDLIB_HIDES
#include "kewo-dos-hide.h"
#endif

#include_next <stdlib.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The old library's generator: state = state * 22695477 + 1, the result
   bits 16-30 of the state; seed 1 until srand. */
int kewo_dos_rand(void);
void kewo_dos_srand(unsigned seed);   /* 16 bits of it */
/* (int)((long)rand() * n / (RAND_MAX + 1)) with n cut to 16 bits: 0 to
   n - 1, 0 when n is below 1. */
int kewo_dos_random(int n);
/* Seeds rand() from the time of day. */
void kewo_dos_randomize(void);

/* value in `radix` (2 to 36) into buf, which must hold 33 characters (itoa,
   ltoa, ultoa alike); lowercase digits, a minus sign only for radix 10, as
   DOS had it. Returns buf; another radix gives an empty string. */
char *itoa(int value, char *buf, int radix);
char *ltoa(long value, char *buf, int radix);
char *ultoa(unsigned long value, char *buf, int radix);

#ifdef __cplusplus
}
namespace std {
using ::kewo_dos_rand;
using ::kewo_dos_srand;
}
#endif

#ifdef KEWO_DOS_STDLIB_HIDES
#undef KEWO_DOS_STDLIB_HIDES
#undef KEWO_HIDING
#include "kewo-dos-unhide.h"
#endif

#undef RAND_MAX
#define RAND_MAX 0x7FFF
#ifndef KEWO_OWN_rand
#define rand kewo_dos_rand
#endif
#ifndef KEWO_OWN_srand
#define srand kewo_dos_srand
#endif
#ifndef KEWO_OWN_random
#define random(n) kewo_dos_random(n)
#endif
#ifndef KEWO_OWN_randomize
#define randomize() kewo_dos_randomize()
#endif

#ifndef __cplusplus
#if !defined(max) && !defined(KEWO_OWN_max)
#define max(a, b) (((a) > (b)) ? (a) : (b))
#endif
#if !defined(min) && !defined(KEWO_OWN_min)
#define min(a, b) (((a) < (b)) ? (a) : (b))
#endif
#endif

#endif

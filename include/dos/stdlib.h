/* stdlib.h of a program built the DOS way: the C library's, plus DOS's
   random(n), randomize(), number-to-text conversions and max/min. A program
   built the ordinary way keeps glibc's random(void). */
#ifndef KEWO_DOS_STDLIB_H
#define KEWO_DOS_STDLIB_H

#include_next <stdlib.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A number from 0 to n - 1 (0 when n is below 1), from rand(). */
int kewo_dos_random(int n);
/* Seeds rand() from the time of day. */
void kewo_dos_randomize(void);
#define random(n) kewo_dos_random(n)
#define randomize() kewo_dos_randomize()

/* value in `radix` (2 to 36) into buf, which must hold 33 characters (itoa,
   ltoa, ultoa alike); lowercase digits, a minus sign only for radix 10, as
   DOS had it. Returns buf; another radix gives an empty string. */
char *itoa(int value, char *buf, int radix);
char *ltoa(long value, char *buf, int radix);
char *ultoa(unsigned long value, char *buf, int radix);

#ifdef __cplusplus
}
#endif

#ifndef __cplusplus
#ifndef max
#define max(a, b) (((a) > (b)) ? (a) : (b))
#endif
#ifndef min
#define min(a, b) (((a) < (b)) ? (a) : (b))
#endif
#endif

#endif

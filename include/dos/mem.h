/* mem.h of a program built the DOS way: the memory functions. */
#ifndef KEWO_DOS_MEM_H
#define KEWO_DOS_MEM_H

#ifndef KEWO_HIDING
#define KEWO_HIDING
#define KEWO_DOS_MEM_HIDES
#include "kewo-dos-hide.h"
#endif

#include <stddef.h>
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Copies `length` bytes from src to dest (overlap allowed): note the order. */
void movmem(const void *src, void *dest, unsigned length);
/* Fills `length` bytes at dest with `value`. */
void setmem(void *dest, unsigned length, char value);
/* memcmp without regard to case. */
int memicmp(const void *a, const void *b, size_t n);
/* Copies between two places of the PC's memory given as segment and offset;
   copies no more than both blocks hold from those offsets. */
void movedata(unsigned srcseg, unsigned srcoff, unsigned destseg, unsigned destoff, size_t n);

#ifdef __cplusplus
}
#endif

#ifdef KEWO_DOS_MEM_HIDES
#undef KEWO_DOS_MEM_HIDES
#undef KEWO_HIDING
#include "kewo-dos-unhide.h"
#endif

#endif

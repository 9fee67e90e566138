/* stdio.h of a program built the DOS way: the C library's, plus flushall.
   glibc's getline and getdelim are not declared: a DOS program's getline
   is its own, as K&R wrote it (char *, int). */
#ifndef KEWO_DOS_STDIO_H
#define KEWO_DOS_STDIO_H

#ifndef KEWO_HIDING
#define KEWO_HIDING
#define KEWO_DOS_STDIO_HIDES
#include "kewo-dos-hide.h"
#endif

#define getline kewo_posix_getline
#define getdelim kewo_posix_getdelim
#include_next <stdio.h>
#undef getline
#undef getdelim

#ifdef __cplusplus
extern "C" {
#endif

/* Flushes every output stream; returns 0, or EOF when one could not be
   written (not the number of open streams DOS returned). */
int flushall(void);

#ifdef __cplusplus
}
#endif

#ifdef KEWO_DOS_STDIO_HIDES
#undef KEWO_DOS_STDIO_HIDES
#undef KEWO_HIDING
#include "kewo-dos-unhide.h"
#endif

#endif

/* stdio.h of a program built the DOS way: the C library's, plus flushall. */
#ifndef KEWO_DOS_STDIO_H
#define KEWO_DOS_STDIO_H

#include_next <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Flushes every output stream; returns 0, or EOF when one could not be
   written (not the number of open streams DOS returned). */
int flushall(void);

#ifdef __cplusplus
}
#endif

#endif

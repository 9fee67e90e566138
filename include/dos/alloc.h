/* alloc.h of a program built the DOS way: the heap. There is one heap and
   one kind of pointer, so the far functions are the ordinary ones with
   unsigned long sizes. */
#ifndef KEWO_DOS_ALLOC_H
#define KEWO_DOS_ALLOC_H

#ifndef KEWO_HIDING
#define KEWO_HIDING
#define KEWO_DOS_ALLOC_HIDES
#include "kewo-dos-hide.h"
#endif

#include <stdlib.h>

#ifdef __cplusplus
extern "C" {
#endif

void *farmalloc(unsigned long size);
void *farcalloc(unsigned long count, unsigned long size);
void *farrealloc(void *block, unsigned long size);
void farfree(void *block);
/* Free memory as a DOS program expects to see it: what the system has
   available, at most 65520 bytes for coreleft (one segment's near heap) and
   at most 640 KB less the far heap's blocks for farcoreleft; farmalloc says
   NULL where the 640 KB run out. */
unsigned long coreleft(void);
unsigned long farcoreleft(void);

#ifdef __cplusplus
}
#endif

#ifdef KEWO_DOS_ALLOC_HIDES
#undef KEWO_DOS_ALLOC_HIDES
#undef KEWO_HIDING
#include "kewo-dos-unhide.h"
#endif

#endif

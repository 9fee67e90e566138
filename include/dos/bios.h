/* bios.h of a program built the DOS way: the PC's BIOS services, with the
   commands 16 bits wide as the old library took them. */
#ifndef KEWO_DOS_BIOS_H
#define KEWO_DOS_BIOS_H

#ifndef KEWO_HIDING
#define KEWO_HIDING
#define KEWO_DOS_BIOS_HIDES
#include "kewo-dos-hide.h"
#endif

#include <pc/bios.h>

#ifdef KEWO_DOS_BIOS_HIDES
#undef KEWO_DOS_BIOS_HIDES
#undef KEWO_HIDING
#include "kewo-dos-unhide.h"
#endif

#ifndef KEWO_OWN_bioskey
static __inline__ int kewo_dos16_bioskey(short cmd) { return bioskey(cmd); }
#define bioskey kewo_dos16_bioskey
#endif
#ifndef KEWO_OWN_biostime
static __inline__ long kewo_dos16_biostime(short cmd, long newtime) { return biostime(cmd, (int)newtime); }
#define biostime kewo_dos16_biostime
#endif
#ifndef KEWO_OWN_biosprint
static __inline__ int kewo_dos16_biosprint(short cmd, short abyte, short port) { return biosprint(cmd, abyte, port); }
#define biosprint kewo_dos16_biosprint
#endif
#ifndef KEWO_OWN_bioscom
static __inline__ int kewo_dos16_bioscom(short cmd, char abyte, short port) { return bioscom(cmd, abyte, port); }
#define bioscom kewo_dos16_bioscom
#endif

#endif

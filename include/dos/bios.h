/* bios.h of a program built the DOS way: the PC's BIOS services, with the
   commands and ports cut to 16 bits as the old library took them, under its
   prototypes. */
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
static __inline__ int kewo_dos16_bioskey(int cmd) { return bioskey((short)cmd); }
#define bioskey kewo_dos16_bioskey
#endif
#ifndef KEWO_OWN_biostime
static __inline__ long kewo_dos16_biostime(int cmd, long newtime) { return biostime((short)cmd, (int)newtime); }
#define biostime kewo_dos16_biostime
#endif
#ifndef KEWO_OWN_biosprint
static __inline__ int kewo_dos16_biosprint(int cmd, int abyte, int port) { return biosprint((short)cmd, (short)abyte, (short)port); }
#define biosprint kewo_dos16_biosprint
#endif
#ifndef KEWO_OWN_bioscom
static __inline__ int kewo_dos16_bioscom(int cmd, char abyte, int port) { return bioscom((short)cmd, abyte, (short)port); }
#define bioscom kewo_dos16_bioscom
#endif

#endif

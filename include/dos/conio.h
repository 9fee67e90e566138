/* conio.h of a program built the DOS way: the PC's console, with the
   coordinates, modes and cursor types cut to 16 bits as the old library took
   them (a value out of range wraps as it did), under its prototypes. */
#ifndef KEWO_DOS_CONIO_H
#define KEWO_DOS_CONIO_H

#ifndef KEWO_HIDING
#define KEWO_HIDING
#define KEWO_DOS_CONIO_HIDES
#include "kewo-dos-hide.h"
#endif

#include <pc/conio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Reads a password from the keyboard without echo, prompt first: at most 8
   characters, in a buffer of its own. (Not the system's getpass, which
   reads the terminal.) */
char *kewo_dos_getpass(const char *prompt);
/* Set by programs to choose how conio wrote the screen (through video memory
   or the BIOS) and whether a window scrolls: kept, the console is the same. */
extern int directvideo;
extern int _wscroll;

#ifdef __cplusplus
}
#endif

#ifdef KEWO_DOS_CONIO_HIDES
#undef KEWO_DOS_CONIO_HIDES
#undef KEWO_HIDING
#include "kewo-dos-unhide.h"
#endif

#ifndef KEWO_OWN_getpass
#define getpass kewo_dos_getpass
#endif
#ifndef KEWO_OWN_gotoxy
static __inline__ void kewo_dos16_gotoxy(int x, int y) { gotoxy((short)x, (short)y); }
#define gotoxy kewo_dos16_gotoxy
#endif
#ifndef KEWO_OWN_window
static __inline__ void kewo_dos16_window(int l, int t, int r, int b) { window((short)l, (short)t, (short)r, (short)b); }
#define window kewo_dos16_window
#endif
#ifndef KEWO_OWN_textmode
static __inline__ void kewo_dos16_textmode(int mode) { textmode((short)mode); }
#define textmode kewo_dos16_textmode
#endif
#ifndef KEWO_OWN__setcursortype
static __inline__ void kewo_dos16__setcursortype(int type) { _setcursortype((short)type); }
#define _setcursortype kewo_dos16__setcursortype
#endif
#ifndef KEWO_OWN_movetext
static __inline__ int kewo_dos16_movetext(int l, int t, int r, int b, int dl, int dt) {
    return movetext((short)l, (short)t, (short)r, (short)b, (short)dl, (short)dt);
}
#define movetext kewo_dos16_movetext
#endif
#ifndef KEWO_OWN_puttext
static __inline__ int kewo_dos16_puttext(int l, int t, int r, int b, void *source) {
    return puttext((short)l, (short)t, (short)r, (short)b, source);
}
#define puttext kewo_dos16_puttext
#endif
static __inline__ int kewo_dos16_gettext(int l, int t, int r, int b, void *dest) {
    return pc_gettext((short)l, (short)t, (short)r, (short)b, dest);
}
#undef gettext
#define gettext kewo_dos16_gettext

#endif

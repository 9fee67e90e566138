/* BIOS services of the emulated PC as the C library reaches them. */
#ifndef PC_BIOS_H
#define PC_BIOS_H

#include "pc/dos.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Interrupt 16h: cmd 0 waits for a key and returns scan << 8 | character,
   1 returns it without taking it (0 when none waits), 2 the shift flags;
   10h, 11h and 12h are the enhanced keyboard's forms of the same. */
int bioskey(int cmd);
/* Interrupt 1Ah: cmd 0 returns the ticks since midnight (18.2 a second),
   cmd 1 sets them to `newtime`. */
long biostime(int cmd, long newtime);
/* Interrupt 17h on printer 0, a file named by KEWO_PRINTER (standard error
   without it): cmd 0 prints `abyte`, 1 and 2 only answer. The status: 90h
   (not busy, selected); another port answers 28h (error, out of paper). */
int biosprint(int cmd, int abyte, int port);
/* Interrupt 11h: the equipment word; 12h: the kilobytes of memory. */
int biosequip(void);
int biosmemory(void);
/* Interrupt 14h: there is no serial port, so every command answers 8000h,
   the time-out of a port that is absent. */
int bioscom(int cmd, char abyte, int port);

#ifdef __cplusplus
}
#endif

#endif

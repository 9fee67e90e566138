/* bios.h of a program built the DOS way: the PC's BIOS services. */
#ifndef KEWO_DOS_BIOS_H
#define KEWO_DOS_BIOS_H
#include <pc/bios.h>
#endif

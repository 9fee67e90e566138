/* conio.h of a program built the DOS way: the PC's console. */
#ifndef KEWO_DOS_CONIO_H
#define KEWO_DOS_CONIO_H
#include <pc/conio.h>
#endif

/* fcntl.h of a program built the DOS way: the C library's, plus DOS's text
   and binary modes, which are one and the same here (no CR LF translation). */
#ifndef KEWO_DOS_FCNTL_H
#define KEWO_DOS_FCNTL_H

#include_next <fcntl.h>

#ifndef O_BINARY
#define O_BINARY 0
#endif
#ifndef O_TEXT
#define O_TEXT 0
#endif

#endif

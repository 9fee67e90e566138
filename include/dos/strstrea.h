/* strstrea.h of a C++ program built the DOS way: the character-array
   streams (istrstream, ostrstream, strstream) in the global namespace. */
#ifndef KEWO_DOS_STRSTREA_H
#define KEWO_DOS_STRSTREA_H
#if defined(__DEPRECATED)
#define KEWO_DOS_STRSTREA_DEPRECATED
#undef __DEPRECATED
#endif
#include <strstream>
#ifdef KEWO_DOS_STRSTREA_DEPRECATED
#define __DEPRECATED 1
#undef KEWO_DOS_STRSTREA_DEPRECATED
#endif
#include "iostream.h"
using std::istrstream;
using std::ostrstream;
using std::strstream;
using std::strstreambuf;
#endif

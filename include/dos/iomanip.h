/* iomanip.h of a C++ program built the DOS way: the manipulators in the
   global namespace. */
#ifndef KEWO_DOS_IOMANIP_H
#define KEWO_DOS_IOMANIP_H
#include <iomanip>
#include "iostream.h"
using std::setw;
using std::setfill;
using std::setprecision;
using std::setbase;
using std::setiosflags;
using std::resetiosflags;
#endif

/* iostream.h of a C++ program built the DOS way: <iostream> with its names in the
   global namespace, as C++ had them before the standard. */
#ifndef KEWO_DOS_IOSTREAM_H
#define KEWO_DOS_IOSTREAM_H
#include <iostream>
#include <iostream>
using namespace std;
#endif

/* iomanip.h of a C++ program built the DOS way: <iomanip> with its names in the
   global namespace, as C++ had them before the standard. */
#ifndef KEWO_DOS_IOMANIP_H
#define KEWO_DOS_IOMANIP_H
#include <iomanip>
#include <iostream>
using namespace std;
#endif

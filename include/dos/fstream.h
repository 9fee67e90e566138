/* fstream.h of a C++ program built the DOS way: <fstream> with its names in the
   global namespace, as C++ had them before the standard. */
#ifndef KEWO_DOS_FSTREAM_H
#define KEWO_DOS_FSTREAM_H
#include <fstream>
#include <iostream>
using namespace std;
#endif

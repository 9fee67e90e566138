/* iostream.h of a C++ program built the DOS way: the streams with their
   names in the global namespace, as C++ had them before the standard. */
#ifndef KEWO_DOS_IOSTREAM_H
#define KEWO_DOS_IOSTREAM_H
#include <iostream>
#include <ios>
using std::cin;
using std::cout;
using std::cerr;
using std::clog;
using std::endl;
using std::ends;
using std::flush;
using std::ws;
using std::dec;
using std::hex;
using std::oct;
using std::left;
using std::right;
using std::internal;
using std::fixed;
using std::scientific;
using std::showpos;
using std::showpoint;
using std::uppercase;
using std::skipws;
using std::noskipws;
using std::ios;
using std::istream;
using std::ostream;
using std::iostream;
using std::streambuf;
using std::streampos;
using std::streamoff;
#endif

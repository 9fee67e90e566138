/* fstream.h of a C++ program built the DOS way: file streams in the global
   namespace whose file names are DOS paths, as the program's other file
   calls read them (\ as /, any case, drives of KEWO_DRIVES). */
#ifndef KEWO_DOS_FSTREAM_H
#define KEWO_DOS_FSTREAM_H
#include <fstream>
#include "iostream.h"

extern "C" const char *kewo_dos_file_name(const char *path, char *buf, unsigned long size);

namespace kewo_dos {
template <class Base, std::ios_base::openmode Mode>
class file_stream : public Base {
public:
    file_stream() {}
    explicit file_stream(const char *name, std::ios_base::openmode mode = Mode) { open(name, mode); }
    void open(const char *name, std::ios_base::openmode mode = Mode) {
        char buf[4096];
        Base::open(kewo_dos_file_name(name, buf, sizeof buf), mode);
    }
};
}  // namespace kewo_dos

typedef kewo_dos::file_stream<std::ifstream, std::ios_base::in> ifstream;
typedef kewo_dos::file_stream<std::ofstream, std::ios_base::out> ofstream;
typedef kewo_dos::file_stream<std::fstream, std::ios_base::in | std::ios_base::out> fstream;
using std::filebuf;
#endif

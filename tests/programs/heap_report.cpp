// Linked into a program with -Wl,--wrap=exit: as the program ends, before
// anything is torn down, writes the bytes its allocations hold (glibc's own
// counts: in chunks of the heap, and in blocks mapped on their own) to the
// file KEWO_HEAP_REPORT names. Unlike peak memory, this count does not move
// with the machine's load, only with what the program keeps.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>

extern "C" [[noreturn]] void __real_exit(int status);

extern "C" [[noreturn]] void __wrap_exit(int status) {
    const char* path = std::getenv("KEWO_HEAP_REPORT");
    if (path && *path) {
        struct mallinfo2 m = mallinfo2();
        std::size_t in_use = m.uordblks + m.hblkhd;
        if (std::FILE* f = std::fopen(path, "we")) {
            std::fprintf(f, "%zu\n", in_use);
            std::fclose(f);
        }
    }
    __real_exit(status);
}

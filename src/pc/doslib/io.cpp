// io.h's DOS additions on file handles.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dos/fcntl.h>
#include <dos/io.h>

#include <string>

#include "paths.h"

// Passes DOS-style handle calls on to Linux file descriptors; the two that take a name run it
// through dos_path first and return -1 if that fails.
#define KEWO_WEAK __attribute__((weak))

extern "C" {

KEWO_WEAK long filelength(int handle) {
    struct stat st {};
    return fstat(handle, &st) == 0 ? long(st.st_size) : -1L;
}

KEWO_WEAK long tell(int handle) { return long(lseek(handle, 0, SEEK_CUR)); }

// An empty file is at its end at once (0 >= 0); a pipe, which cannot seek, gives -1.
KEWO_WEAK int eof(int handle) {
    off_t at = lseek(handle, 0, SEEK_CUR);
    long size = filelength(handle);
    if (at < 0 || size < 0) return -1;
    return at >= size ? 1 : 0;
}

// The requested mode is ignored; F_GETFL only tests that the handle is open.
KEWO_WEAK int setmode(int handle, int) { return fcntl(handle, F_GETFL) < 0 ? -1 : O_BINARY; }

KEWO_WEAK int chsize(int handle, long size) { return ftruncate(handle, off_t(size)); }

KEWO_WEAK int _open(const char* path, int oflags) {
    std::string p;
    // The mask drops O_CREAT and O_TRUNC, so a missing file is not created and an existing one
    // keeps its contents.
    return pc::doslib::dos_path(path, p) ? open(p.c_str(), oflags & (O_ACCMODE | O_APPEND)) : -1;
}

KEWO_WEAK int _creat(const char* path, int attrib) {
    std::string p;
    // 0444 limits later opens; the descriptor returned here can still be written.
    return pc::doslib::dos_path(path, p) ? creat(p.c_str(), (attrib & 1) ? 0444 : 0666) : -1;
}

KEWO_WEAK int _read(int handle, void* buf, unsigned len) { return int(read(handle, buf, len)); }
KEWO_WEAK int _write(int handle, const void* buf, unsigned len) { return int(write(handle, buf, len)); }
KEWO_WEAK int _close(int handle) { return close(handle); }

}  // extern "C"

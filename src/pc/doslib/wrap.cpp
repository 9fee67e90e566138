// The program's own file calls in a DOS build read DOS paths (paths.h).
// kewo-cc links DOS programs with --wrap for each of these names, so the
// program's calls (and the PC's own, whose Linux paths map to themselves)
// come here first; an ordinary build never links this file.
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "paths.h"

using pc::doslib::dos_path;

extern "C" {

FILE* __real_fopen(const char*, const char*);
FILE* __real_freopen(const char*, const char*, FILE*);
int __real_open(const char*, int, ...);
int __real_creat(const char*, mode_t);
int __real_access(const char*, int);
int __real_stat(const char*, struct stat*);
int __real_remove(const char*);
int __real_unlink(const char*);
int __real_rename(const char*, const char*);
int __real_mkdir(const char*, mode_t);
int __real_rmdir(const char*);
int __real_chdir(const char*);

FILE* __wrap_fopen(const char* path, const char* mode) {
    std::string p;
    return dos_path(path, p) ? __real_fopen(p.c_str(), mode) : nullptr;
}

FILE* __wrap_freopen(const char* path, const char* mode, FILE* f) {
    if (!path) return __real_freopen(path, mode, f);   // a new mode for the same file
    std::string p;
    return dos_path(path, p) ? __real_freopen(p.c_str(), mode, f) : nullptr;
}

int __wrap_open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list ap;
        va_start(ap, flags);
        mode = mode_t(va_arg(ap, int));
        va_end(ap);
    }
    std::string p;
    return dos_path(path, p) ? __real_open(p.c_str(), flags, mode) : -1;
}

int __wrap_creat(const char* path, mode_t mode) {
    std::string p;
    return dos_path(path, p) ? __real_creat(p.c_str(), mode) : -1;
}

int __wrap_access(const char* path, int how) {
    std::string p;
    return dos_path(path, p) ? __real_access(p.c_str(), how) : -1;
}

int __wrap_stat(const char* path, struct stat* st) {
    std::string p;
    return dos_path(path, p) ? __real_stat(p.c_str(), st) : -1;
}

int __wrap_remove(const char* path) {
    std::string p;
    return dos_path(path, p) ? __real_remove(p.c_str()) : -1;
}

int __wrap_unlink(const char* path) {
    std::string p;
    return dos_path(path, p) ? __real_unlink(p.c_str()) : -1;
}

int __wrap_rename(const char* from, const char* to) {
    std::string a, b;
    return dos_path(from, a) && dos_path(to, b) ? __real_rename(a.c_str(), b.c_str()) : -1;
}

int __wrap_mkdir(const char* path, mode_t mode) {
    std::string p;
    return dos_path(path, p) ? __real_mkdir(p.c_str(), mode) : -1;
}

int __wrap_rmdir(const char* path) {
    std::string p;
    return dos_path(path, p) ? __real_rmdir(p.c_str()) : -1;
}

int __wrap_chdir(const char* path) {
    std::string p;
    return dos_path(path, p) ? __real_chdir(p.c_str()) : -1;
}

// The current directory in DOS form, "C:\GAMES", while it lies on a drive.
char* __wrap_getcwd(char* buf, size_t size) {
    std::string d = pc::doslib::dos_cwd();
    if (d.empty()) return nullptr;
    if (size != 0 && d.size() + 1 > size) {
        errno = ERANGE;
        return nullptr;
    }
    if (!buf) {
        if (size == 0) size = d.size() + 1;
        buf = static_cast<char*>(std::malloc(size));
        if (!buf) {
            errno = ENOMEM;
            return nullptr;
        }
    }
    std::memcpy(buf, d.c_str(), d.size() + 1);
    return buf;
}

}  // extern "C"

/* io.h of a program built the DOS way: file handles (the system's open,
   read, write, close, lseek, access ...) and DOS's additions. */
#ifndef KEWO_DOS_IO_H
#define KEWO_DOS_IO_H

#ifndef KEWO_HIDING
#define KEWO_HIDING
#define KEWO_DOS_IO_HIDES
#include "kewo-dos-hide.h"
#endif

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The file's length in bytes, or -1 with errno set. */
long filelength(int handle);
/* The position in the file, or -1. */
long tell(int handle);
/* 1 at the end of the file, 0 before it, -1 on a bad handle. */
int eof(int handle);
/* Text and binary mode are the same; returns O_BINARY, or -1 on a bad handle. */
int setmode(int handle, int mode);
/* Sets the file's length; 0, or -1 with errno set. */
int chsize(int handle, long size);
/* DOS's handle calls: open (a DOS path; O_RDONLY, O_WRONLY, O_RDWR),
   creat, read, write and close, each -1 with errno on failure. */
int _open(const char *path, int oflags);
int _creat(const char *path, int attrib);
int _read(int handle, void *buf, unsigned len);
int _write(int handle, const void *buf, unsigned len);
int _close(int handle);

#ifdef __cplusplus
}
#endif

#ifdef KEWO_DOS_IO_HIDES
#undef KEWO_DOS_IO_HIDES
#undef KEWO_HIDING
#include "kewo-dos-unhide.h"
#endif

#endif

/* io.h of a program built the DOS way: file handles (the system's open,
   read, write, close, lseek, access ...) and DOS's additions. */
#ifndef KEWO_DOS_IO_H
#define KEWO_DOS_IO_H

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

#ifdef __cplusplus
}
#endif

#endif

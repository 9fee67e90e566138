/* process.h of a program built the DOS way: running other programs. The
   program named is a Linux program (searched on PATH by the p forms). */
#ifndef KEWO_DOS_PROCESS_H
#define KEWO_DOS_PROCESS_H

#include <stdlib.h>
#include <unistd.h>

#ifdef __cplusplus
extern "C" {
#endif

/* P_WAIT: runs the program and returns its exit status, 128 + the signal
   number when a signal ended it. P_NOWAIT: starts it and returns its
   process id. P_OVERLAY: replaces this program, as exec does. A program
   that cannot be started, or another mode, gives -1 with errno set. The
   argument lists end with a null pointer; spawnle's environment follows it. */
enum { P_WAIT = 0, P_NOWAIT = 1, P_OVERLAY = 2 };

int spawnl(int mode, const char *path, const char *arg0, ...);
int spawnlp(int mode, const char *path, const char *arg0, ...);
int spawnle(int mode, const char *path, const char *arg0, ...);
int spawnv(int mode, const char *path, char *const argv[]);
int spawnvp(int mode, const char *path, char *const argv[]);
int spawnve(int mode, const char *path, char *const argv[], char *const envp[]);
int spawnvpe(int mode, const char *path, char *const argv[], char *const envp[]);

#ifdef __cplusplus
}
#endif

#endif

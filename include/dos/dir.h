/* dir.h of a program built the DOS way: directories and file searches.
   Paths are DOS paths: \ or /, any case, a drive of KEWO_DRIVES. */
#ifndef KEWO_DOS_DIR_H
#define KEWO_DOS_DIR_H

#ifndef KEWO_HIDING
#define KEWO_HIDING
#define KEWO_DOS_DIR_HIDES
#include "kewo-dos-hide.h"
#endif

#include <sys/stat.h>
#include <unistd.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Larger than DOS's limits, so that Linux paths fit the buffers a program
   sizes with them; fnsplit cuts its parts to these sizes. */
#define MAXPATH 260
#define MAXDRIVE 3
#define MAXDIR 256
#define MAXFILE 256
#define MAXEXT 256

#define FA_NORMAL 0x00
#define FA_RDONLY 0x01
#define FA_HIDDEN 0x02
#define FA_SYSTEM 0x04
#define FA_LABEL 0x08
#define FA_DIREC 0x10
#define FA_ARCH 0x20

/* fnsplit's result: which parts the path had. */
#define WILDCARDS 0x01
#define EXTENSION 0x02
#define FILENAME 0x04
#define DIRECTORY 0x08
#define DRIVE 0x10

struct ffblk {
    char ff_reserved[21];   /* the search's own state */
    char ff_attrib;         /* FA_ bits */
    unsigned ff_ftime;      /* modification time, DOS packed: h<<11 | m<<5 | s/2 */
    unsigned ff_fdate;      /* modification date: (y-1980)<<9 | m<<5 | d */
    long ff_fsize;
    char ff_name[13];
};

/* Finds the first entry matching `path`, a directory and a pattern of * and
   ? (without regard to case; "*.*" and "NAME.*" match names without a dot
   too). Regular files always match; directories only with FA_DIREC, names
   starting with a dot only with FA_HIDDEN. Names longer than 12 characters
   do not fit ff_name and are left out. 0 when found, else -1 with errno
   ENOENT. */
int findfirst(const char *path, struct ffblk *ffblk, int attrib);
/* The next match of the same search: 0, or -1 with errno ENOENT at the end.
   Up to 32 searches may be open at once; the oldest is dropped after that. */
int findnext(struct ffblk *ffblk);

/* Splits a path into drive, directory (ending in a separator), name and
   extension (with its dot); null arguments are skipped. */
int fnsplit(const char *path, char *drive, char *dir, char *name, char *ext);
void fnmerge(char *path, const char *drive, const char *dir, const char *name, const char *ext);

/* The current directory of `drive` (0 the current one, 1 A:, 3 C:) below
   its root, without the drive or a leading \: "GAMES\DATA", "" at the
   root. 0, or -1 for a drive that is not ready or a path longer than MAXDIR. */
int getcurdir(int drive, char *directory);
/* The current drive counted from 0 (2 for C:); setdisk makes a ready drive
   of KEWO_DRIVES the current one and returns the number of drives, 26. */
int getdisk(void);
int setdisk(int drive);

/* mkdir(path) as DOS has it; with two arguments it is the system's. */
int kewo_dos_mkdir(const char *path);
#define KEWO_DOS_MKDIR_PICK(a, b, name, ...) name
#define mkdir(...) KEWO_DOS_MKDIR_PICK(__VA_ARGS__, mkdir, kewo_dos_mkdir, 0)(__VA_ARGS__)

#ifdef __cplusplus
}
#endif

#ifdef KEWO_DOS_DIR_HIDES
#undef KEWO_DOS_DIR_HIDES
#undef KEWO_HIDING
#include "kewo-dos-unhide.h"
#endif

#endif

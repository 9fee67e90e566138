/* string.h of a program built the DOS way: the C library's, plus DOS's
   case and comparison extras. */
#ifndef KEWO_DOS_STRING_H
#define KEWO_DOS_STRING_H

#ifndef KEWO_HIDING
#define KEWO_HIDING
#define KEWO_DOS_STRING_HIDES
#include "kewo-dos-hide.h"
#endif

#include_next <string.h>

#ifdef __cplusplus
extern "C" {
#endif

/* In place, in ASCII; the string is returned. */
char *strupr(char *s);
char *strlwr(char *s);
char *strrev(char *s);
char *strset(char *s, int c);
char *strnset(char *s, int c, size_t n);
/* Comparisons without regard to ASCII case. */
int stricmp(const char *a, const char *b);
int strcmpi(const char *a, const char *b);
int strnicmp(const char *a, const char *b, size_t n);
int strncmpi(const char *a, const char *b, size_t n);

/* The far forms of the memory and string functions. A pointer is a pointer
   here, so each is its near namesake. */
void *_fmemcpy(void *dest, const void *src, size_t n);
void *_fmemmove(void *dest, const void *src, size_t n);
void *_fmemset(void *dest, int c, size_t n);
int _fmemcmp(const void *a, const void *b, size_t n);
int _fmemicmp(const void *a, const void *b, size_t n);
void *_fmemchr(const void *s, int c, size_t n);
void *_fmemccpy(void *dest, const void *src, int c, size_t n);
char *_fstrcpy(char *dest, const char *src);
char *_fstrncpy(char *dest, const char *src, size_t n);
char *_fstrcat(char *dest, const char *src);
char *_fstrncat(char *dest, const char *src, size_t n);
size_t _fstrlen(const char *s);
int _fstrcmp(const char *a, const char *b);
int _fstrncmp(const char *a, const char *b, size_t n);
int _fstricmp(const char *a, const char *b);
int _fstrnicmp(const char *a, const char *b, size_t n);
char *_fstrchr(const char *s, int c);
char *_fstrrchr(const char *s, int c);
char *_fstrstr(const char *s, const char *find);
char *_fstrpbrk(const char *s, const char *accept);
size_t _fstrspn(const char *s, const char *accept);
size_t _fstrcspn(const char *s, const char *reject);
char *_fstrtok(char *s, const char *delim);
char *_fstrdup(const char *s);
char *_fstrupr(char *s);
char *_fstrlwr(char *s);
char *_fstrrev(char *s);
char *_fstrset(char *s, int c);
char *_fstrnset(char *s, int c, size_t n);

#ifdef __cplusplus
}
#endif

#ifdef KEWO_DOS_STRING_HIDES
#undef KEWO_DOS_STRING_HIDES
#undef KEWO_HIDING
#include "kewo-dos-unhide.h"
#endif

#endif

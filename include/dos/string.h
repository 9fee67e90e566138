/* string.h of a program built the DOS way: the C library's, plus DOS's
   case and comparison extras. */
#ifndef KEWO_DOS_STRING_H
#define KEWO_DOS_STRING_H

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

#ifdef __cplusplus
}
#endif

#endif

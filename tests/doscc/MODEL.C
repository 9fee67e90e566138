/* A guard of the time and the old compilers' macros. */
#include <stdio.h>

#if !defined(__LARGE__) && !defined(__HUGE__) && !defined(__COMPACT__)
#error Large data model required!
#endif
#if !defined(__TURBOC__) || !defined(__MSDOS__)
#error not built as for DOS
#endif

main()
{
    printf("model %s\n",
#ifdef __HUGE__
           "huge"
#else
           "large"
#endif
    );
    return 0;
}

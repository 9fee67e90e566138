/* A comment /* with another inside it */ as the old compilers' option let
   programs write them: /* even two */ levels */
#include <stdio.h>

main()
{
    /* out for now: /* printf("gone\n"); */ */
    printf("nested %s\n", "/* not a comment */");
    return 0;
}

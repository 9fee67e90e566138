/* An ordinary program against the toolkit keeps glibc's C library: random()
   takes no argument and returns a long, and no DOS header is on the path. */
#include <stdio.h>
#include <stdlib.h>
#include <pc/graphics.h>

#if defined(KEWO_DOS_STDLIB_H) || defined(randomize) || defined(KEWO_DOS_PRELUDE_H)
#error the DOS headers reached an ordinary build
#endif

_Static_assert(__builtin_types_compatible_p(__typeof__(random()), long), "random() is glibc's");

int main(void)
{
    long (*fn)(void) = random;
    long a, b;
    srandom(11);
    a = fn();
    srandom(11);
    b = random();
    if (a != b || a < 0 || a > 0x7fffffffL) {
        printf("random gave %ld and %ld\n", a, b);
        return 1;
    }
    printf("glibc random %ld\n", a);
    return 0;
}

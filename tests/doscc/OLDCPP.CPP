// C++ from the same time, calling the C half.
#include <STDIO.H>
#include "MYDEFS.H"
extern "C" int triple(int);

int main()
{
    const char *c = "cpp";
    char far *m = c;
    printf("%s %d\n", m, triple(7));
    return 0;
}

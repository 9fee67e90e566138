/* STDOUT.C -- writes to standard output and error, a prompt without a line
   end among them, then waits for a key: the lines on the PC's screen and
   in the page's console. */
#include <stdio.h>
#include <conio.h>
#include <unistd.h>

main()
{
    printf("Standard output, line 1\n");
    printf("tab:\tstop, and a prompt> ");
    fprintf(stderr, "\nStandard error, line 3\n");
    write(1, "write(1), line 4\n", 17);
    return getch() == 'q' ? 0 : 3;
}

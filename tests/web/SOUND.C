/* SOUND.C -- the speaker at 440 Hz, then 1000 Hz, then silent, a key
   between each: the page must follow it. Exit 0 on 'q' at the end. */
#include <dos.h>
#include <conio.h>

main()
{
    sound(440);
    getch();
    sound(1000);
    getch();
    nosound();
    return getch() == 'q' ? 0 : 3;
}

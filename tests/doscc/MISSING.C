/* Calls the old library had and this one does not. */
#include <dos.h>

main()
{
    char sector[512];
    absread(2, 1, 0, sector);
    return biosdisk(2, 0, 0, 0, 1, 1, sector);
}

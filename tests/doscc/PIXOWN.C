/* The program's own putpixel, in a source of its own. */
int own_calls = 0;

void putpixel(int x, int y, int color)
{
    own_calls += x > 0 && y > 0 && color == 14;
}

/* TUNE.C -- a tune on the speaker, one note after the other, with the
   notes drawn as they play. */
#include <dos.h>
#include <conio.h>
#include <graphics.h>

int notes[] = { 262, 294, 330, 349, 392, 440, 494, 523, 0 };
int lengths[] = { 200, 200, 200, 200, 200, 200, 200, 400 };

main()
{
    int gd = DETECT, gm, i;
    initgraph(&gd, &gm, "");
    setcolor(WHITE);
    outtextxy(10, 10, "Playing a scale");
    for (i = 0; notes[i]; i++) {
        setfillstyle(SOLID_FILL, LIGHTMAGENTA);
        bar(20 + i * 60, 400 - (notes[i] - 200) , 60 + i * 60, 400);
        sound(notes[i]);
        delay(lengths[i]);
        nosound();
        delay(20);
    }
    outtextxy(10, 30, "Done - press a key");
    getch();
    closegraph();
    return 0;
}

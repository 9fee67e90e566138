/* SPRITES.C -- balls bouncing over a backdrop, moved with XOR images. */
#include <stdio.h>
#include <graphics.h>
#include <conio.h>
#include <dos.h>
#include <stdlib.h>
#include <alloc.h>

#define BALLS 4
#define SIZE  21

struct ball { int x, y, dx, dy; } b[BALLS];
void *image;

backdrop()
{
    int i;
    for (i = 0; i < 16; i++) {
        setfillstyle(SOLID_FILL, i);
        bar(i * 40, 300, i * 40 + 39, getmaxy());
    }
    setcolor(WHITE);
    rectangle(0, 0, getmaxx(), 299);
}

makeball()
{
    unsigned size;
    setcolor(YELLOW);
    setfillstyle(SOLID_FILL, YELLOW);
    fillellipse(SIZE / 2, SIZE / 2, SIZE / 2, SIZE / 2);
    setcolor(RED);
    circle(SIZE / 2, SIZE / 2, SIZE / 2);
    size = imagesize(0, 0, SIZE - 1, SIZE - 1);
    image = farmalloc(size);
    if (image == NULL) {
        closegraph();
        printf("Out of memory\n");
        exit(1);
    }
    getimage(0, 0, SIZE - 1, SIZE - 1, image);
    putimage(0, 0, image, XOR_PUT);
}

step(p)
struct ball *p;
{
    putimage(p->x, p->y, image, XOR_PUT);
    p->x += p->dx;
    p->y += p->dy;
    if (p->x < 1 || p->x > getmaxx() - SIZE) p->dx = -p->dx, p->x += 2 * p->dx;
    if (p->y < 1 || p->y > 298 - SIZE) p->dy = -p->dy, p->y += 2 * p->dy;
    putimage(p->x, p->y, image, XOR_PUT);
}

main()
{
    int gd = DETECT, gm, i, frames = 0;
    initgraph(&gd, &gm, "");
    makeball();
    backdrop();
    for (i = 0; i < BALLS; i++) {
        b[i].x = 40 + i * 120;
        b[i].y = 30 + i * 50;
        b[i].dx = 3 + i;
        b[i].dy = 2 + i % 3;
        putimage(b[i].x, b[i].y, image, XOR_PUT);
    }
    while (!kbhit()) {
        for (i = 0; i < BALLS; i++)
            step(&b[i]);
        frames++;
        delay(20);
    }
    getch();
    /* Take the balls away again: the backdrop is as it was. */
    for (i = 0; i < BALLS; i++)
        putimage(b[i].x, b[i].y, image, XOR_PUT);
    getch();
    farfree(image);
    closegraph();
    return 0;
}

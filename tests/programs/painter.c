/* painter: programs of the shapes DOS programs have, for the window tests.
   PAINTER selects:
     draw   draws 40 coloured columns, left to right, over about 2 s without
            a single poll, prints "drawn", then waits in getch ('q' ends it)
     spin   draws a square, prints "spinning", then computes for ever
            without calling the PC at all
     pointer  as spin, with the mouse cursor shown first and one delay(1)
            after the drawing
     text   stays in text mode and writes letters with gotoxy and putch
            for ever, row 1 first, never reading a key */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "pc/conio.h"
#include "pc/dos.h"
#include "pc/graphics.h"

static double now_s(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

/* Work that calls nothing, for `s` seconds. */
static volatile unsigned long sink;
static void compute(double s) {
    double end = now_s() + s;
    while (now_s() < end)
        for (int i = 0; i < 10000; ++i) sink += (unsigned long)i * 2654435761u;
}

int main(void) {
    const char* mode = getenv("PAINTER");
    if (mode && strcmp(mode, "text") == 0) {
        for (unsigned long i = 0;; ++i) {
            gotoxy((int)(i % 80) + 1, (int)(i / 80 % 25) + 1);
            putch('A' + (int)(i % 2000 % 26));   /* each cell its own letter: the first always A */
        }
    }
    int gd = DETECT, gm = 0;
    initgraph(&gd, &gm, "");
    if (mode && strcmp(mode, "draw") == 0) {
        for (int i = 0; i < 40; ++i) {
            setfillstyle(SOLID_FILL, i % 15 + 1);
            bar(i * 16, 0, i * 16 + 15, getmaxy());
            compute(0.05);
        }
        printf("drawn\n");
        fflush(stdout);
        while (getch() != 'q') {
        }
    } else if (mode && (strcmp(mode, "spin") == 0 || strcmp(mode, "pointer") == 0)) {
        if (strcmp(mode, "pointer") == 0) {
            union REGS r;
            memset(&r, 0, sizeof r);
            int86(0x33, &r, &r);   /* reset */
            r.x.ax = 1;            /* show */
            int86(0x33, &r, &r);
        }
        setfillstyle(SOLID_FILL, RED);
        bar(10, 10, 29, 29);
        printf("spinning\n");
        fflush(stdout);
        /* Starts the PC's clock, whose ticks publish what was drawn while
           the program computes. */
        if (strcmp(mode, "pointer") == 0) delay(1);
        for (;;) compute(1);
    } else {
        fprintf(stderr, "PAINTER: '%s' is not one of draw, spin, pointer, text\n", mode ? mode : "");
        closegraph();
        return 2;
    }
    closegraph();
    return 0;
}

// probe: a small polling program for the host tests. It draws a known
// picture, then reports on standard output, one line each, what input it
// sees. PROBE selects how it waits:
//   events   (default) a busy loop of kbhit and driver reads 3, 5 and 6
//   getch    blocks in getch; after each key, where the mouse is
//   waitbtn  the toolkit's WaitBtn, following a left press to its release
//   text     stays in text mode, writes "hi" at the top left and blocks in getch
// PROBE_DELAY_MS makes it work that long after every input it sees, as a
// slow machine would. 'q' ends it; 'p' puts the cursor at (100, 100).
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "kewo/mouse.h"
#include "pc/conio.h"
#include "pc/dos.h"
#include "pc/graphics.h"

static int delay_ms = 0;

/* Reports go straight to descriptor 1: printf would also draw them on the
   PC's screen, over the picture the tests look at. */
static void report(const char* format, ...) {
    char line[128];
    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(line, sizeof line, format, ap);
    va_end(ap);
    if (n > 0 && write(1, line, (size_t)n) < 0) exit(1);
}

static void busy(void) {
    if (delay_ms > 0) usleep((useconds_t)delay_ms * 1000);
}

static void driver(uint16_t fn, union REGS* r) {
    r->x.ax = fn;
    int86(0x33, r, r);
}

static void picture(void) {
    setfillstyle(SOLID_FILL, RED);
    bar(10, 10, 29, 29);
    setfillstyle(SOLID_FILL, GREEN);
    bar(40, 10, 59, 29);
    setfillstyle(SOLID_FILL, YELLOW);
    bar(600, 300, 639, 349);
    // One-pixel stripes, to see every row shown equally tall.
    setcolor(WHITE);
    for (int16_t y = 200; y < 220; y += 2) line(200, y, 239, y);
}

// Reports a key; true when it ends the program.
static int key(void) {
    int c = getch();
    if (c == 0) {
        report("key 0 %d\n", getch());
    } else {
        report("key %d\n", c);
    }
    if (c == 'p') {
        union REGS r;
        memset(&r, 0, sizeof r);
        r.x.cx = 100;
        r.x.dx = 100;
        driver(4, &r);
    }
    return c == 'q';
}

static void events(void) {
    int last_x = -1, last_y = -1, last_b = -1;
    for (;;) {
        if (kbhit()) {
            if (key()) return;
            busy();
        }
        union REGS r;
        memset(&r, 0, sizeof r);
        driver(3, &r);
        if (r.x.cx != last_x || r.x.dx != last_y || r.x.bx != last_b) {
            last_x = r.x.cx;
            last_y = r.x.dx;
            last_b = r.x.bx;
            report("at %d %d %d\n", last_x, last_y, last_b);
            busy();
        }
        for (uint16_t fn = 5; fn <= 6; ++fn)
            for (uint16_t b = 0; b < 3; ++b) {
                memset(&r, 0, sizeof r);
                r.x.bx = b;
                driver(fn, &r);
                if (r.x.bx == 0) continue;
                report("%s %d %d %d\n", fn == 5 ? "press" : "release", b, r.x.cx, r.x.dx);
                busy();
            }
    }
}

static void blocking(void) {
    for (;;) {
        if (key()) return;
        union REGS r;
        memset(&r, 0, sizeof r);
        driver(3, &r);
        report("at %d %d %d\n", r.x.cx, r.x.dx, r.x.bx);
        busy();
    }
}

static void waitbtn(void) {
    OpenMouse();
    ShowMouse();
    for (;;) {
        int c = WaitBtn();
        if (Mouse.lefthit) {
            report("hit %d %d\n", Mouse.x, Mouse.y);
            busy();
            while (Mouse.leftdn) ReadMouseDown();
            ReadMouseUp();
            report("up %d %d\n", Mouse.x, Mouse.y);
        } else {
            report("key %d\n", c);
        }
        busy();
        if (c == 'q') return;
    }
}

int main(void) {
    const char* mode = getenv("PROBE");
    const char* delay = getenv("PROBE_DELAY_MS");
    if (delay) delay_ms = atoi(delay);
    if (mode && strcmp(mode, "text") == 0) {
        clrscr();
        cputs("hi");
        while (!key()) {}
        return 0;
    }
    int16_t gd = DETECT, gm = 0;
    registerbgidriver(EGAVGA_driver);
    initgraph(&gd, &gm, "");
    picture();
    union REGS r;
    memset(&r, 0, sizeof r);
    if (!mode || strcmp(mode, "events") == 0) {
        driver(0, &r);
        driver(1, &r);
        events();
    } else if (strcmp(mode, "getch") == 0) {
        blocking();
    } else if (strcmp(mode, "waitbtn") == 0) {
        waitbtn();
    } else {
        fprintf(stderr, "PROBE: '%s' is not one of events, getch, waitbtn, text\n", mode);
        closegraph();
        return 2;
    }
    closegraph();
    return 0;
}

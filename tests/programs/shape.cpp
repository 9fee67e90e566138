// The shape programs' support. The mouse reads are slowed by a handler
// chained in front of the driver on 33h, so the loop inside WaitBtn is as
// slow as the program's own.
#include "shape.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "kewo/mouse.h"
#include "pc/conio.h"
#include "pc/dos.h"
#include "pc/graphics.h"
#include "pc/machine.h"

namespace {

// SHAPE_WORK_MS, read once.
int work_ms() {
    static int ms = [] {
        const char *v = getenv("SHAPE_WORK_MS");
        return v ? atoi(v) : 0;
    }();
    return ms;
}

struct Chain {
    pc::FarAddr driver, mine;
};
Chain chain;

void slow_driver(REGS& r, SREGS& s, void*) {
    if (r.x.ax == 3 || r.x.ax == 5 || r.x.ax == 6) shape_work();
    // The driver answers with its own vector in place, as it was installed.
    pc::set_vector(0x33, chain.driver);
    int86x(0x33, &r, &r, &s);
    pc::set_vector(0x33, chain.mine);
}

}  // namespace

extern "C" {

void shape_start(void) {
    int16_t gd = DETECT, gm = 0;
    registerbgidriver(EGAVGA_driver);
    initgraph(&gd, &gm, "");
    OpenMouse();
    ShowMouse();
    shape_slow_mouse();
}

void shape_slow_mouse(void) {
    if (work_ms() <= 0 || !chain.mine.null() || pc::vector(0x33).null()) return;
    chain.driver = pc::vector(0x33);
    chain.mine = pc::install_code(slow_driver, nullptr);
    pc::set_vector(0x33, chain.mine);
}

void shape_work(void) {
    if (work_ms() > 0) usleep(useconds_t(work_ms()) * 1000);
}

void shape_say(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vprintf(fmt, ap);
    va_end(ap);
    putchar('\n');
    fflush(stdout);
}

void shape_say_wait(int16_t result) {
    shape_say("wait %d at %d %d down %d %d hit %d %d", result, Mouse.x, Mouse.y, Mouse.leftdn,
              Mouse.rightdn, Mouse.lefthit, Mouse.righthit);
}

void shape_driver(uint16_t fn, uint16_t bx, uint16_t out[4]) {
    union REGS r;
    memset(&r, 0, sizeof r);
    r.x.ax = fn;
    r.x.bx = bx;
    int86(0x33, &r, &r);
    out[0] = r.x.ax;
    out[1] = r.x.bx;
    out[2] = r.x.cx;
    out[3] = r.x.dx;
}

int shape_key(int mouse) {
    char line[160];
    int c = getch();
    if (c == 0)
        snprintf(line, sizeof line, "key 0 %d", getch());
    else
        snprintf(line, sizeof line, "key %d", c);
    if (mouse) {
        uint16_t at[4], n[4][4];
        shape_driver(3, 0, at);
        shape_driver(5, 0, n[0]);
        shape_driver(5, 1, n[1]);
        shape_driver(6, 0, n[2]);
        shape_driver(6, 1, n[3]);
        size_t len = strlen(line);
        snprintf(line + len, sizeof line - len, " at %d %d %d presses %d %d releases %d %d",
                 at[2], at[3], at[1], n[0][1], n[1][1], n[2][1], n[3][1]);
    }
    shape_say("%s", line);
    return c == 'q';
}

}  // extern "C"

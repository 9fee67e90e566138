/* MOUSE: the toolkit's only contact with the mouse driver on interrupt 33h.
   One register record per call, filled, issued and read back; everything
   else lives in the global Mouse. */
#include <string.h>

#include "kewo/mouse.h"
#include "pc/conio.h"
#include "pc/dos.h"

#define MOUSE_INT 0x33

extern "C" {

MouseStruc Mouse;

static void request(union REGS *regs, uint16_t fn)
{
    memset(regs, 0, sizeof *regs);
    regs->x.ax = fn;
}

void OpenMouse(void)
{
    union REGS regs;

    Mouse.present = 0;
    if (getvect(MOUSE_INT) == NULL) return;
    request(&regs, 0);
    int86(MOUSE_INT, &regs, &regs);
    if (regs.x.ax == 0) return;
    Mouse.present = 1;
    Mouse.visible = 0; /* the reset leaves the driver's cursor hidden */
    ClearBtn();
}

void CloseMouse(void)
{
    if (!Mouse.present) return;
    HideMouse();
    Mouse.present = 0;
    /* Nothing reads the buttons once the mouse is closed, so a loop waiting
       for leftdn to drop would spin for ever on a stale value. */
    ClearBtn();
}

void SetMouseLimits(int16_t x1, int16_t y1, int16_t x2, int16_t y2)
{
    union REGS regs;

    if (!Mouse.present) return;
    request(&regs, 7);
    regs.x.cx = (uint16_t)x1;
    regs.x.dx = (uint16_t)x2;
    int86(MOUSE_INT, &regs, &regs);
    request(&regs, 8);
    regs.x.cx = (uint16_t)y1;
    regs.x.dx = (uint16_t)y2;
    int86(MOUSE_INT, &regs, &regs);
}

void ShowMouse(void)
{
    union REGS regs;

    if (!Mouse.present) return;
    /* Issued even when already shown: the driver's level never rises above
       shown, so this is how one call undoes any number of hides. */
    request(&regs, 1);
    int86(MOUSE_INT, &regs, &regs);
    Mouse.visible = 1;
}

void HideMouse(void)
{
    union REGS regs;

    /* A flag, not a counter: at most one hide request is ever outstanding. */
    if (!Mouse.present || !Mouse.visible) return;
    request(&regs, 2);
    int86(MOUSE_INT, &regs, &regs);
    Mouse.visible = 0;
}

void SetMousePosition(int16_t x, int16_t y)
{
    union REGS regs;

    if (!Mouse.present) return;
    request(&regs, 4);
    regs.x.cx = (uint16_t)x;
    regs.x.dx = (uint16_t)y;
    int86(MOUSE_INT, &regs, &regs);
}

void ReadMouseDown(void)
{
    union REGS regs;
    uint16_t b;

    if (!Mouse.present) return;
    request(&regs, 3);
    int86(MOUSE_INT, &regs, &regs);
    b = regs.x.bx;
    /* A hit is the first read that finds a button down after one that
       found it up. */
    Mouse.lefthit = (int16_t)((b & 1) && Mouse.leftdn == 0);
    Mouse.righthit = (int16_t)((b & 2) && Mouse.rightdn == 0);
    Mouse.leftdn = (int16_t)(b & 1);
    Mouse.rightdn = (int16_t)(b & 2);
    Mouse.x = (int16_t)regs.x.cx;
    Mouse.y = (int16_t)regs.x.dx;
}

void ReadMouseUp(void)
{
    union REGS regs;

    if (!Mouse.present) return;
    request(&regs, 6);
    regs.x.bx = 0;
    int86(MOUSE_INT, &regs, &regs);
    Mouse.leftup = (int16_t)regs.x.bx;
    if (Mouse.leftup != 0) {
        Mouse.x = (int16_t)regs.x.cx;
        Mouse.y = (int16_t)regs.x.dx;
    }
    request(&regs, 6);
    regs.x.bx = 1;
    int86(MOUSE_INT, &regs, &regs);
    Mouse.rightup = (int16_t)regs.x.bx;
    if (Mouse.rightup != 0) {
        Mouse.x = (int16_t)regs.x.cx;
        Mouse.y = (int16_t)regs.x.dx;
    }
}

void ClearBtn(void)
{
    Mouse.leftdn = 0;
    Mouse.rightdn = 0;
    Mouse.leftup = 0;
    Mouse.rightup = 0;
    Mouse.lefthit = 0;
    Mouse.righthit = 0;
}

int16_t WaitBtn(void)
{
    int16_t result = 0;

    /* Only what is typed from now on may end the wait. */
    while (kbhit()) getch();
    Mouse.lefthit = 0;
    Mouse.righthit = 0;
    for (;;) {
        if (kbhit() || Mouse.lefthit || Mouse.righthit) break;
        ReadMouseDown();
    }
    if (kbhit()) result = getch();
    return result;
}

void ChangeMouse(unsigned char *shape, int16_t hotx, int16_t hoty)
{
    union REGS regs;
    struct SREGS sregs;

    /* Without masks there is nothing to hand over; segment 0 would point
       the driver at the vector table. */
    if (!Mouse.present || shape == NULL) return;
    request(&regs, 9);
    memset(&sregs, 0, sizeof sregs);
    regs.x.bx = (uint16_t)hotx;
    regs.x.cx = (uint16_t)hoty;
    regs.x.dx = FP_OFF(shape);
    sregs.es = FP_SEG(shape);
    int86x(MOUSE_INT, &regs, &regs, &sregs);
}

int16_t MouseIn(int16_t x, int16_t y, int16_t x1, int16_t y1)
{
    /* Strict: a point on the border is outside. */
    return (int16_t)(x < Mouse.x && Mouse.x < x1 && y < Mouse.y && Mouse.y < y1);
}

}  // extern "C"

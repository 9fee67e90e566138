// DRAW: windows, push buttons, check boxes and radio buttons, painted
// straight onto the screen with the record's absolute coordinates.
#include "caption.h"
#include "kewo/mouse.h"
#include "kewo/window.h"
#include "pc/graphics.h"

namespace {

enum { FILL_SOLID = 1, COL_BLACK = 0, COL_BLUE = 1, COL_GREY = 7, COL_WHITE = 15 };

using kewo::Caption;

void mark(int16_t x, int16_t y, const char* box, const char* txt) {
    Caption c(txt);
    setcolor(COL_BLACK);
    outtextxy(x, y, box);
    outtextxy(int16_t(x + 25), y, c.s);
}

}  // namespace

extern "C" {

void DrawWindow(HWND win) {
    if (!win) return;
    const int16_t x = win->x, y = win->y, x1 = win->x1, y1 = win->y1;
    const int16_t frame = win->active ? COL_BLUE : COL_GREY;
    Caption title(win->title);
    HideMouse();
    setfillstyle(FILL_SOLID, COL_WHITE);
    bar(x, y, x1, y1);
    setcolor(frame);
    rectangle(x, y, x1, y1);
    rectangle(int16_t(x + 1), int16_t(y + 1), int16_t(x1 - 1), int16_t(y1 - 1));
    rectangle(int16_t(x + 2), int16_t(y + 2), int16_t(x1 - 2), int16_t(y1 - 2));
    // Fixed height, so on a short window it covers the bottom of the frame.
    setfillstyle(FILL_SOLID, frame);
    bar(int16_t(x + 4), int16_t(y + 4), int16_t(x1 - 4), int16_t(y + 18));
    setcolor(COL_WHITE);
    outtextxy(int16_t(x + 7), int16_t(y + 7), title.s);
    ShowMouse();
}

// The raised look; `i` is the caller's business and stays as it is.
void DrawButton(Button but) {
    const int16_t x = but.x, y = but.y, x1 = but.x1, y1 = but.y1;
    Caption txt(but.txt);
    HideMouse();
    setcolor(COL_BLACK);
    rectangle(x, y, x1, y1);
    rectangle(int16_t(x + 1), int16_t(y + 1), int16_t(x1 - 1), int16_t(y1 - 1));
    setfillstyle(FILL_SOLID, COL_GREY);
    bar(int16_t(x + 2), int16_t(y + 2), int16_t(x1 - 2), int16_t(y1 - 2));
    setcolor(COL_WHITE);
    line(int16_t(x + 2), int16_t(y + 2), int16_t(x1 - 2), int16_t(y + 2));
    line(int16_t(x + 2), int16_t(y + 2), int16_t(x + 2), int16_t(y1 - 2));
    setcolor(COL_BLACK);
    outtextxy(int16_t(x + 4), int16_t(y + 4), txt.s);
    ShowMouse();
}

// The mark is always empty: `i` of a check box is not read.
void DrawCheck(Check check) { mark(check.x, check.y, "[ ]", check.txt); }

void DrawRadio(Radio radio) { mark(radio.x, radio.y, "( )", radio.txt); }

}  // extern "C"

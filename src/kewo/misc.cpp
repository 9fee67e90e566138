// MISC: graphics start-up, the pressed look of a button, showing and hiding
// along the parent chain, and polling for clicks.
#include "caption.h"
#include "kewo/mouse.h"
#include "kewo/window.h"
#include "pc/graphics.h"

namespace {

enum { FILL_SOLID = 1, COL_BLACK = 0, COL_GREY = 7, COL_WHITE = 15 };

// A parent chain is meant to end in a top-level window; one that loops back
// on itself is drawn this many levels deep and no further, instead of
// recursing until the stack runs out.
constexpr int kMaxDepth = 256;

int16_t slots(int16_t n) { return n < KEWO_SLOTS ? n : int16_t(KEWO_SLOTS); }

HWND show(HWND win, int depth) {
    HideMouse();
    if (win->parent && depth < kMaxDepth) {
        win->parent->active = 0;
        show(win->parent, depth + 1);
    }
    DrawWindow(win);
    if (win->st) {
        for (int16_t k = 0; k < slots(win->t); ++k) {
            kewo::Caption txt(win->Text[k].txt);
            setcolor(COL_BLACK);
            outtextxy(win->Text[k].x, win->Text[k].y, txt.s);
        }
    }
    if (win->sb)
        for (int16_t k = 0; k < slots(win->b); ++k) DrawButton(win->Button[k]);
    if (win->sc)
        for (int16_t k = 0; k < slots(win->c); ++k) DrawCheck(win->Check[k]);
    ShowMouse();
    return win;
}

}  // namespace

extern "C" {

void OpenGraph(void) {
    int gd = 0, gm;
    registerbgidriver(EGAVGA_driver);
    initgraph(&gd, &gm, "");
}

Button ButtonInvert(Button button) {
    if (button.i != 0) return button;
    const int16_t x = button.x, y = button.y, x1 = button.x1, y1 = button.y1;
    kewo::Caption txt(button.txt);
    HideMouse();
    setcolor(COL_BLACK);
    rectangle(x, y, x1, y1);
    rectangle(int16_t(x + 1), int16_t(y + 1), int16_t(x1 - 1), int16_t(y1 - 1));
    setfillstyle(FILL_SOLID, COL_GREY);
    bar(int16_t(x + 2), int16_t(y + 2), int16_t(x1 - 2), int16_t(y1 - 2));
    // Dark top-left, light bottom-right: the raised look's edges swapped.
    setcolor(COL_BLACK);
    line(int16_t(x + 2), int16_t(y + 2), int16_t(x1 - 2), int16_t(y + 2));
    line(int16_t(x + 2), int16_t(y + 2), int16_t(x + 2), int16_t(y1 - 2));
    setcolor(COL_WHITE);
    line(int16_t(x1 - 2), int16_t(y + 2), int16_t(x1 - 2), int16_t(y1 - 2));
    line(int16_t(x + 2), int16_t(y1 - 2), int16_t(x1 - 2), int16_t(y1 - 2));
    setcolor(COL_BLACK);
    outtextxy(int16_t(x + 4), int16_t(y + 4), txt.s);
    button.i = 1;
    ShowMouse();
    return button;
}

HWND Show(HWND win) {
    if (!win) return win;
    return show(win, 0);
}

void Hide(HWND win) {
    if (!win) return;
    setfillstyle(FILL_SOLID, COL_BLACK);
    HideMouse();
    bar(win->x, win->y, win->x1, win->y1);
    if (win->parent) {
        win->parent->active = 1;
        Show(win->parent);
    }
    ShowMouse();
}

// An index outside 0-15 names no slot: the answer is 0 and nothing is
// touched, neither the screen nor the mouse.
int16_t ButtonClicked(HWND win, int16_t but) {
    if (!win || but < 0 || but >= KEWO_SLOTS) return 0;
    Button& b = win->Button[but];
    if (!MouseIn(b.x, b.y, b.x1, b.y1)) return 0;
    // Follow the press to its release, wherever the cursor goes meanwhile.
    // A closed mouse never reads again, so its stale "down" must not hold us.
    while (Mouse.leftdn && Mouse.present) {
        ReadMouseDown();
        b = ButtonInvert(b);
    }
    HideMouse();
    DrawButton(b);
    b.i = 0;
    ShowMouse();
    return 1;
}

void CheckEvents(HWND win) {
    if (!win || !win->sb) return;
    for (int16_t k = 0; k < slots(win->b); ++k) ButtonClicked(win, k);
}

}  // extern "C"

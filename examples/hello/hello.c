/* A program of one's own in C: a window with a button that ends it. */
#include <stdlib.h>

#include <kewo/mouse.h>
#include <kewo/window.h>
#include <pc/graphics.h>

int main(void)
{
    HWND win;

    OpenGraph();
    OpenMouse();
    ShowMouse();
    win = CreateWindow(40, 40, 260, 140, "Hello", NULL);
    win = CreateText(win, 10, 30, "Hello from C");
    win = CreateButton(win, 10, 60, "Quit");
    win = Show(win);
    for (;;) {
        CheckEvents(win);
        WaitBtn();
        if (ButtonClicked(win, 0)) break;
    }
    closegraph();
    free(win);
    return 0;
}

// TEST: the toolkit's demo. Two windows, the second over the first, with
// labels, two buttons and a check box; "Exit Demo" ends, "Bug?" opens a box.
#include <stdlib.h>

#include "kewo/dialogs.h"
#include "kewo/mouse.h"
#include "kewo/window.h"
#include "pc/conio.h"
#include "pc/graphics.h"

[[noreturn]] static void Exit(void) {
    closegraph();
    exit(0);
}

int main(void) {
    HWND Test, Testwindow;

    clrscr();
    OpenGraph();
    OpenMouse();
    ShowMouse();
    Test = CreateWindow(105, 105, 300, 300, "Test", NULL);
    Testwindow = CreateWindow(5, 5, 200, 200, "Test", Test);
    Testwindow = CreateText(Testwindow, 6, 60, "Hallo");
    Testwindow = CreateText(Testwindow, 6, 70, "Hi");
    Testwindow = CreateButton(Testwindow, 6, 170, "Exit Demo");
    Testwindow = CreateButton(Testwindow, 100, 170, "Bug?");
    Testwindow = CreateCheck(Testwindow, 6, 100, "Run");
    Testwindow = Show(Testwindow);
    SetMousePosition(0, 0);
    for (;;) {
        CheckEvents(Testwindow);
        WaitBtn();
        if (ButtonClicked(Testwindow, 0)) Exit();
        if (ButtonClicked(Testwindow, 1)) MessageBox("A bug", "Now you can see the bug", Testwindow);
    }
}

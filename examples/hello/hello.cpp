// A program of one's own in C++: a message box, then the end.
#include <cstdlib>

#include <kewo/dialogs.h>
#include <kewo/mouse.h>
#include <kewo/window.h>
#include <pc/graphics.h>

int main() {
    OpenGraph();
    OpenMouse();
    ShowMouse();
    MessageBox("Hello", "Hello from C++", nullptr);
    closegraph();
    return 0;
}

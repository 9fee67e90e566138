// STDLIB: ready-made dialogs, built from toolkit calls alone.
#include <stdlib.h>

#include "kewo/dialogs.h"
#include "kewo/mouse.h"
#include "kewo/window.h"

namespace {
enum { KEY_ENTER = 13, KEY_ESC = 27 };
}

extern "C" void MessageBox(const char* title, const char* txt, HWND parent) {
    HWND Message = CreateWindow(120, 120, 350, 220, title, parent);
    CreateText(Message, 20, 30, txt);
    CreateButton(Message, 80, 70, "OK");
    Show(Message);
    for (;;) {
        CheckEvents(Message);
        int16_t key = WaitBtn();
        if (ButtonClicked(Message, 0)) break;
        // Without a mouse driver the cursor never reaches "OK", so Enter or
        // Esc closes the box; with a driver only "OK" does.
        if (!Mouse.present && (key == KEY_ENTER || key == KEY_ESC)) break;
    }
    Hide(Message);
    free(Message);
}

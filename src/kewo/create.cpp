/* CREATE: building windows and putting controls into their slots, and the
   heap allocator that construction relies on. Nothing here draws. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "kewo/window.h"
#include "pc/graphics.h"

static_assert(sizeof(Window) <= 0xFFFF, "a window must be one 16-bit calloc item");

/* Copies at most KEWO_TEXT - 1 characters and always terminates, so a
   longer string is cut rather than written past the array; a null string
   is stored empty. Returns the number of characters stored. */
static int16_t copy_text(char *dst, const char *src)
{
    int16_t n = 0;

    if (src != NULL)
        while (n < KEWO_TEXT - 1 && src[n] != '\0') {
            dst[n] = src[n];
            n++;
        }
    dst[n] = '\0';
    return n;
}

extern "C" {

void *KEWOcalloc(int16_t h, uint16_t bytes)
{
    void *p = NULL;

    /* A negative count is a request that can never be met. */
    if (h >= 0) p = calloc((size_t)h, (size_t)bytes);
    if (p == NULL) {
        closegraph();
        printf("Not enough memory!\n");
        exit(1);
    }
    return p;
}

HWND CreateWindow(int16_t x, int16_t y, int16_t x1, int16_t y1, const char *title, HWND parent)
{
    HWND win = (HWND)KEWOcalloc(1, (uint16_t)sizeof(Window));

    win->x = x;
    win->parent = parent;
    win->y = y;
    win->x1 = x1;
    win->y1 = y1;
    copy_text(win->title, title);
    win->t = win->st = 0;
    win->b = win->sb = 0;
    win->r = win->sr = 0;
    win->c = win->sc = 0;
    win->e = win->se = 0;
    win->active = 1;
    /* Only the flag changes; the parent shows it at its next drawing. */
    if (parent != NULL) parent->active = 0;
    return win;
}

/* A full kind of control takes no more: the window comes back unchanged. */

HWND CreateText(HWND window, int16_t x, int16_t y, const char *txt)
{
    int16_t k;

    if (window == NULL || window->t < 0 || window->t >= KEWO_SLOTS) return window;
    k = window->t;
    window->Text[k].x = (int16_t)(window->x + x);
    window->Text[k].y = (int16_t)(window->y + y);
    copy_text(window->Text[k].txt, txt);
    window->t = (int16_t)(k + 1);
    window->st = 1;
    return window;
}

HWND CreateButton(HWND window, int16_t x, int16_t y, const char *txt)
{
    int16_t k, n;
    Button *but;

    if (window == NULL || window->b < 0 || window->b >= KEWO_SLOTS) return window;
    k = window->b;
    but = &window->Button[k];
    but->x = (int16_t)(window->x + x);
    but->y = (int16_t)(window->y + y);
    n = copy_text(but->txt, txt);
    /* 8 pixels a character of the default font, 4 of margin each side and
       the outline: the caption sits at (x + 4, y + 4). */
    but->x1 = (int16_t)(but->x + 8 * n + 12);
    but->y1 = (int16_t)(but->y + 14);
    but->i = 0;
    window->b = (int16_t)(k + 1);
    window->sb = 1;
    return window;
}

HWND CreateCheck(HWND window, int16_t x, int16_t y, const char *txt)
{
    int16_t k;

    if (window == NULL || window->c < 0 || window->c >= KEWO_SLOTS) return window;
    k = window->c;
    window->Check[k].x = (int16_t)(window->x + x);
    window->Check[k].y = (int16_t)(window->y + y);
    copy_text(window->Check[k].txt, txt);
    window->c = (int16_t)(k + 1);
    window->sc = 1;
    return window;
}

HWND CreateEnter(HWND win, int16_t x, int16_t y)
{
    int16_t k;

    if (win == NULL || win->e < 0 || win->e >= KEWO_SLOTS) return win;
    k = win->e;
    /* Stored as given: nothing reads an entry field's position, so there
       is no frame of reference to convert to. */
    win->Enter[k].x = x;
    win->Enter[k].y = y;
    win->e = (int16_t)(k + 1);
    return win;
}

}  // extern "C"

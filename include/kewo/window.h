/* Windows, their controls and the toolkit's operations on them.
   Usable from C and C++. `int` of the toolkit is 16 bits wide. */
#ifndef KEWO_WINDOW_H
#define KEWO_WINDOW_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KEWO_SLOTS 16   /* controls of each kind in a window */
#define KEWO_TEXT 255   /* every title, caption and buffer array */

typedef struct Text {
    char txt[KEWO_TEXT];
    int16_t x, y;
    int16_t active;
} Text;

typedef struct Button {
    char txt[KEWO_TEXT];
    int16_t x, y, x1, y1;
    int16_t i;         /* 1 while drawn pressed */
    int16_t active;
} Button;

typedef struct Check {
    char txt[KEWO_TEXT];
    int16_t x, y;
    int16_t i;
    int16_t active;
} Check;

typedef struct Radio {
    char txt[KEWO_TEXT];
    int16_t x, y;
    int16_t i;
    int16_t active;
} Radio;

typedef struct Enter {
    int16_t x, y;
    char buffer[KEWO_TEXT];
} Enter;

typedef struct Window {
    char title[KEWO_TEXT];
    struct Window *parent;
    int16_t x, y, x1, y1;
    struct Text Text[KEWO_SLOTS];
    struct Button Button[KEWO_SLOTS];
    struct Check Check[KEWO_SLOTS];
    struct Radio Radio[KEWO_SLOTS];
    struct Enter Enter[KEWO_SLOTS];
    int16_t t, st;
    int16_t b, sb;
    int16_t c, sc;
    int16_t r, sr;
    int16_t e, se;
    int16_t ap, ac;
    int16_t active;
} Window;

typedef struct Window *HWND;
typedef struct Text HTXT;
typedef struct Button HBUTTON;
typedef struct Check HCHECK;
typedef struct Radio HRADIO;
typedef struct Enter HENTER;

/* Construction: each returns the window it was given (CreateWindow the new one). */
HWND CreateWindow(int16_t x, int16_t y, int16_t x1, int16_t y1, const char *title, HWND parent);
HWND CreateText(HWND window, int16_t x, int16_t y, const char *txt);
HWND CreateButton(HWND window, int16_t x, int16_t y, const char *txt);
HWND CreateCheck(HWND window, int16_t x, int16_t y, const char *txt);
HWND CreateEnter(HWND win, int16_t x, int16_t y);
/* Zero-filled memory, or the program ends with "Not enough memory!". */
void *KEWOcalloc(int16_t h, uint16_t bytes);

/* Graphics start-up and drawing. */
void OpenGraph(void);
void DrawWindow(HWND win);
void DrawButton(Button but);
void DrawCheck(Check check);
void DrawRadio(Radio radio);
Button ButtonInvert(Button button);

/* Showing and hiding along the parent chain. */
HWND Show(HWND win);
void Hide(HWND win);

/* Polling for clicks. */
int16_t ButtonClicked(HWND win, int16_t but);
void CheckEvents(HWND win);

#ifdef __cplusplus
}
#endif

#endif

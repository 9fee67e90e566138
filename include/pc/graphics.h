/* The 16-colour graphics layer of the emulated PC. Usable from C and C++.
   Integers are 16-bit, as the programs written for it expect. */
#ifndef PC_GRAPHICS_H
#define PC_GRAPHICS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { DETECT = 0, EGA = 3, VGA = 9 };
enum { EGAHI = 1, VGAHI = 2 };          /* 640x350 and 640x480, 16 colours */
enum { EMPTY_FILL = 0, SOLID_FILL = 1 };
#ifndef PC_COLORS_DEFINED
#define PC_COLORS_DEFINED
enum COLORS {
    BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, LIGHTGRAY,
    DARKGRAY, LIGHTBLUE, LIGHTGREEN, LIGHTCYAN, LIGHTRED, LIGHTMAGENTA, YELLOW, WHITE
};
#endif
enum { grOk = 0, grNoInitGraph = -1, grNotDetected = -2, grInvalidDriver = -4 };

/* The built-in EGA/VGA driver; registering it means no driver file is read. */
void EGAVGA_driver(void);
int16_t registerbgidriver(void (*driver)(void));

/* Starts graphics mode. With *driver 0 (detect) the adapter is the one the
   machine has (KEWO_ADAPTER); *driver and *mode are filled in. The screen
   is black and the whole screen is the drawing area. `path` is not read. */
void initgraph(int16_t *driver, int16_t *mode, const char *path);
void closegraph(void);
int16_t graphresult(void);

void setcolor(int16_t colour);
void setfillstyle(int16_t pattern, int16_t colour);
void bar(int16_t left, int16_t top, int16_t right, int16_t bottom);
void rectangle(int16_t left, int16_t top, int16_t right, int16_t bottom);
void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void outtextxy(int16_t x, int16_t y, const char *text);
void putpixel(int16_t x, int16_t y, int16_t colour);
/* Palette index of a pixel; 0 outside the screen or outside graphics mode. */
uint16_t getpixel(int16_t x, int16_t y);
int16_t getmaxx(void);
int16_t getmaxy(void);

#ifdef __cplusplus
}
#endif

#endif

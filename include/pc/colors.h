/* The sixteen colours, one name each for the text screen and the graphics
   library: conio.h and graphics.h both give them. */
#ifndef PC_COLORS_H
#define PC_COLORS_H

enum COLORS {
    BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, LIGHTGRAY,
    DARKGRAY, LIGHTBLUE, LIGHTGREEN, LIGHTCYAN, LIGHTRED, LIGHTMAGENTA, YELLOW, WHITE
};

#endif

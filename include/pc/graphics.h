/* The 16-colour graphics library of the emulated PC: the EGA/VGA driver's
   modes, pages and palette, lines, shapes, fills, images and text in the
   bitmap and stroked fonts. Usable from C and C++; the signatures are the
   ones DOS graphics programs were written against. */
#ifndef PC_GRAPHICS_H
#define PC_GRAPHICS_H

#include <stdint.h>

#include "pixel_path.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------- constants */

enum graphics_drivers {
    CURRENT_DRIVER = -1, DETECT = 0, CGA = 1, MCGA = 2, EGA = 3, EGA64 = 4, EGAMONO = 5,
    IBM8514 = 6, HERCMONO = 7, ATT400 = 8, VGA = 9, PC3270 = 10
};

/* Mode numbers are per driver; only EGA's and VGA's exist on this PC. */
enum graphics_modes {
    CGAC0 = 0, CGAC1 = 1, CGAC2 = 2, CGAC3 = 3, CGAHI = 4,
    MCGAC0 = 0, MCGAC1 = 1, MCGAC2 = 2, MCGAC3 = 3, MCGAMED = 4, MCGAHI = 5,
    EGALO = 0, EGAHI = 1,                 /* 640x200 4 pages, 640x350 2 pages */
    EGA64LO = 0, EGA64HI = 1, EGAMONOHI = 3, HERCMONOHI = 0,
    ATT400C0 = 0, ATT400C1 = 1, ATT400C2 = 2, ATT400C3 = 3, ATT400MED = 4, ATT400HI = 5,
    VGALO = 0, VGAMED = 1, VGAHI = 2,     /* 640x200 4 pages, 640x350 2, 640x480 1 */
    PC3270HI = 0, IBM8514LO = 0, IBM8514HI = 1
};

#include "colors.h"

/* The EGA's 64 colours a palette entry may hold, as setpalette takes them. */
enum EGA_colors {
    EGA_BLACK = 0, EGA_BLUE = 1, EGA_GREEN = 2, EGA_CYAN = 3, EGA_RED = 4, EGA_MAGENTA = 5,
    EGA_BROWN = 20, EGA_LIGHTGRAY = 7, EGA_DARKGRAY = 56, EGA_LIGHTBLUE = 57,
    EGA_LIGHTGREEN = 58, EGA_LIGHTCYAN = 59, EGA_LIGHTRED = 60, EGA_LIGHTMAGENTA = 61,
    EGA_YELLOW = 62, EGA_WHITE = 63
};

enum line_styles { SOLID_LINE = 0, DOTTED_LINE = 1, CENTER_LINE = 2, DASHED_LINE = 3, USERBIT_LINE = 4 };
enum line_widths { NORM_WIDTH = 1, THICK_WIDTH = 3 };

enum fill_patterns {
    EMPTY_FILL, SOLID_FILL, LINE_FILL, LTSLASH_FILL, SLASH_FILL, BKSLASH_FILL, LTBKSLASH_FILL,
    HATCH_FILL, XHATCH_FILL, INTERLEAVE_FILL, WIDE_DOT_FILL, CLOSE_DOT_FILL, USER_FILL
};

enum putimage_ops { COPY_PUT, XOR_PUT, OR_PUT, AND_PUT, NOT_PUT };

enum text_just { LEFT_TEXT = 0, CENTER_TEXT = 1, RIGHT_TEXT = 2, BOTTOM_TEXT = 0, TOP_TEXT = 2 };

enum font_names { DEFAULT_FONT = 0, TRIPLEX_FONT = 1, SMALL_FONT = 2, SANS_SERIF_FONT = 3, GOTHIC_FONT = 4 };

#define HORIZ_DIR 0
#define VERT_DIR 1
#define USER_CHAR_SIZE 0
#define MAXCOLORS 15

enum graphics_errors {
    grOk = 0, grNoInitGraph = -1, grNotDetected = -2, grFileNotFound = -3, grInvalidDriver = -4,
    grNoLoadMem = -5, grNoScanMem = -6, grNoFloodMem = -7, grFontNotFound = -8, grNoFontMem = -9,
    grInvalidMode = -10, grError = -11, grIOerror = -12, grInvalidFont = -13,
    grInvalidFontNum = -14, grInvalidDeviceNum = -15, grInvalidVersion = -18
};

/* ---------------------------------------------------------------- records */

struct palettetype {
    unsigned char size;
    signed char colors[MAXCOLORS + 1];
};
struct linesettingstype {
    int linestyle;
    unsigned upattern;
    int thickness;
};
struct textsettingstype {
    int font, direction, charsize, horiz, vert;
};
struct fillsettingstype {
    int pattern, color;
};
struct pointtype {
    int x, y;
};
struct viewporttype {
    int left, top, right, bottom, clip;
};
struct arccoordstype {
    int x, y, xstart, ystart, xend, yend;
};

/* ---------------------------------------------------------------- drivers and fonts
   Drivers and fonts are built in: registering one reads no file. */
void EGAVGA_driver(void);
void CGA_driver(void);
void Herc_driver(void);
void ATT_driver(void);
void PC3270_driver(void);
void IBM8514_driver(void);
extern int EGAVGA_driver_far[];
extern int CGA_driver_far[];
extern int Herc_driver_far[];
extern int ATT_driver_far[];
extern int PC3270_driver_far[];
extern int IBM8514_driver_far[];
void triplex_font(void);
void small_font(void);
void sansserif_font(void);
void gothic_font(void);
extern int triplex_font_far[];
extern int small_font_far[];
extern int sansserif_font_far[];
extern int gothic_font_far[];

/* The driver's number, or grInvalidDriver for anything else. */
int registerbgidriver(void (*driver)(void));
int registerfarbgidriver(void *driver);
/* The font's number, or grInvalidFont for anything else. */
int registerbgifont(void (*font)(void));
int registerfarbgifont(void *font);
/* No driver or font file is ever read: both answer grError. */
int installuserdriver(const char *name, int (*detect)(void));
int installuserfont(const char *name);

/* ---------------------------------------------------------------- modes */

/* Starts graphics mode. *driver DETECT picks the adapter's best (KEWO_ADAPTER:
   VGA/VGAHI or EGA/EGAHI) and fills in *driver and *mode. A driver or mode
   the adapter lacks leaves text mode, sets graphresult and *driver to the
   error. `path` is not read. */
void initgraph(int *driver, int *mode, const char *path);
void detectgraph(int *driver, int *mode);
void closegraph(void);
void setgraphmode(int mode);
int getgraphmode(void);
void restorecrtmode(void);
int getmaxmode(void);
void getmoderange(int driver, int *lomode, int *himode);
char *getmodename(int mode);
char *getdrivername(void);
void graphdefaults(void);
int graphresult(void);
char *grapherrormsg(int errorcode);
unsigned setgraphbufsize(unsigned size);
void *_graphgetmem(unsigned size);
void _graphfreemem(void *ptr, unsigned size);
int getmaxx(void);
int getmaxy(void);
int getmaxcolor(void);
void getaspectratio(int *xasp, int *yasp);
void setaspectratio(int xasp, int yasp);
void setactivepage(int page);
void setvisualpage(int page);

/* ---------------------------------------------------------------- palette */
void setpalette(int colornum, int color);
void setallpalette(const struct palettetype *palette);
void getpalette(struct palettetype *palette);
struct palettetype *getdefaultpalette(void);
int getpalettesize(void);
void setbkcolor(int color);
int getbkcolor(void);
/* VGA only: DAC entry `colornum` from 8-bit values, of which the top six count. */
void setrgbpalette(int colornum, int red, int green, int blue);
void setcolor(int color);
int getcolor(void);

/* ---------------------------------------------------------------- viewport */
void setviewport(int left, int top, int right, int bottom, int clip);
void getviewsettings(struct viewporttype *viewport);
void clearviewport(void);
void cleardevice(void);

/* ---------------------------------------------------------------- pixels and lines */
void putpixel(int x, int y, int color);
#if !defined(KEWO_OWN_putpixel) && !defined(KEWO_NO_INLINE_PUTPIXEL) && !defined(putpixel) && defined(__GNUC__)
/* putpixel inline in the caller: the checked store and its mark in the
   change record, as the library's own does them, while nothing else is
   wanted; otherwise (graphics off, the log on, a frame or an interrupt
   waiting, a putpixel of the program's own) the call. Only an inline
   definition: a program's own putpixel replaces it, and its address is the
   function's. Left out when putpixel is a macro already, or for
   KEWO_NO_INLINE_PUTPIXEL. */
#ifdef __EMSCRIPTEN__
/* In the page: the same path, built apart from the program's instrumented
   code (src/pc/web/pixel.cpp) and folded into the caller at the link. Clang
   leaves the definition below out (it calls its own name), and inline in
   the program's code each of its accesses would pay the program's checks. */
void kewo_web_pixel(int x, int y, int color);
__extension__ extern __inline__ __attribute__((__gnu_inline__)) void putpixel(int x, int y, int color) {
    kewo_web_pixel(x, y, color);
}
#else
__extension__ extern __inline__ __attribute__((__gnu_inline__)) void putpixel(int x, int y, int color) {
    KEWO_PIXEL_PUT(x, y, color);
}
#endif
#endif
/* Palette index of a pixel of the active page; 0 outside the screen. */
unsigned getpixel(int x, int y);
void moveto(int x, int y);
void moverel(int dx, int dy);
int getx(void);
int gety(void);
void line(int x1, int y1, int x2, int y2);
void lineto(int x, int y);
void linerel(int dx, int dy);
void rectangle(int left, int top, int right, int bottom);
void drawpoly(int numpoints, const int *polypoints);
void setlinestyle(int linestyle, unsigned upattern, int thickness);
void getlinesettings(struct linesettingstype *lineinfo);
void setwritemode(int mode);

/* ---------------------------------------------------------------- shapes and fills */
void circle(int x, int y, int radius);
void arc(int x, int y, int stangle, int endangle, int radius);
void ellipse(int x, int y, int stangle, int endangle, int xradius, int yradius);
void getarccoords(struct arccoordstype *arccoords);
void pieslice(int x, int y, int stangle, int endangle, int radius);
void sector(int x, int y, int stangle, int endangle, int xradius, int yradius);
void fillellipse(int x, int y, int xradius, int yradius);
void fillpoly(int numpoints, const int *polypoints);
void bar(int left, int top, int right, int bottom);
void bar3d(int left, int top, int right, int bottom, int depth, int topflag);
void floodfill(int x, int y, int border);
void setfillstyle(int pattern, int color);
void setfillpattern(const char *upattern, int color);
void getfillpattern(char *pattern);
void getfillsettings(struct fillsettingstype *fillinfo);

/* ---------------------------------------------------------------- images */
unsigned imagesize(int left, int top, int right, int bottom);
void getimage(int left, int top, int right, int bottom, void *bitmap);
void putimage(int left, int top, const void *bitmap, int op);

/* ---------------------------------------------------------------- text */
void outtext(const char *textstring);
void outtextxy(int x, int y, const char *textstring);
void settextjustify(int horiz, int vert);
void settextstyle(int font, int direction, int charsize);
void setusercharsize(int multx, int divx, int multy, int divy);
void gettextsettings(struct textsettingstype *texttypeinfo);
int textwidth(const char *textstring);
int textheight(const char *textstring);

#ifdef __cplusplus
}

/* Programs of this toolkit's own that keep 16-bit driver and mode variables. */
inline void initgraph(int16_t *driver, int16_t *mode, const char *path) {
    int d = driver ? *driver : 0, m = mode ? *mode : 0;
    initgraph(driver ? &d : nullptr, mode ? &m : nullptr, path);
    if (driver) *driver = int16_t(d);
    if (mode) *mode = int16_t(m);
}
#endif

#endif

/* Console of the emulated PC: the keyboard and the text screen (80 x 25
   cells of character and attribute at B800:0000) through a text window. */
#ifndef PC_CONIO_H
#define PC_CONIO_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#include "colors.h"
#if !defined(BLINK) && !defined(KEWO_OWN_BLINK)
#define BLINK 128
#endif

enum text_modes { LASTMODE = -1, BW40 = 0, C40 = 1, BW80 = 2, C80 = 3, MONO = 7, C4350 = 64 };
/* A program's own values of these stand (KEWO_OWN_name: see kewo-dos-hide.h). */
#if !defined(_NOCURSOR) && !defined(KEWO_OWN__NOCURSOR)
#define _NOCURSOR 0
#endif
#if !defined(_SOLIDCURSOR) && !defined(KEWO_OWN__SOLIDCURSOR)
#define _SOLIDCURSOR 1
#endif
#if !defined(_NORMALCURSOR) && !defined(KEWO_OWN__NORMALCURSOR)
#define _NORMALCURSOR 2
#endif

struct text_info {
    unsigned char winleft, wintop, winright, winbottom;
    unsigned char attribute, normattr, currmode;
    unsigned char screenheight, screenwidth;
    unsigned char curx, cury;
};

/* Non-zero when a keystroke is waiting. */
int kbhit(void);
/* Reads one keystroke without echo, waiting for one if none is there:
   the code-page-437 code of a character, or 0 for an extended key, whose
   scan code the next call returns. */
int getch(void);
int getche(void);            /* getch, echoed */
int ungetch(int ch);         /* the next getch returns ch; EOF if one waits already */

/* The text window (1-based screen cells; the whole screen at first and
   after every mode change). Coordinates of gotoxy/wherex/wherey are inside it. */
void window(int left, int top, int right, int bottom);
void clrscr(void);           /* the window cleared to the attribute, cursor home */
void clreol(void);
void delline(void);
void insline(void);
void gotoxy(int x, int y);   /* outside the window: ignored */
int wherex(void);
int wherey(void);

/* The attribute cprintf, cputs and putch write with: foreground in bits 0-3,
   background in 4-6, BLINK in bit 7. */
void textcolor(int colour);
void textbackground(int colour);
void textattr(int attribute);
void highvideo(void);
void lowvideo(void);
void normvideo(void);
void textmode(int mode);     /* back to 80 x 25 text, window and attribute reset */
void _setcursortype(int type);

/* Output in the window: LF moves down, CR to the left edge, the window
   scrolls at its bottom. In graphics modes the BIOS draws the characters. */
int cprintf(const char *format, ...);
int cputs(const char *s);
int putch(int ch);
/* Input with echo: buf[0] the most characters to read plus one; the count
   comes back in buf[1], the string from buf + 2, which is returned. */
char *cgets(char *buf);
int cscanf(const char *format, ...);

/* Blocks of the text screen as character and attribute pairs: 1 on
   success, 0 for a rectangle off the screen or outside text mode. */
/* Named apart from the message-catalogue gettext the compiler knows. */
#define gettext pc_gettext
int gettext(int left, int top, int right, int bottom, void *dest);
int puttext(int left, int top, int right, int bottom, void *source);
int movetext(int left, int top, int right, int bottom, int destleft, int desttop);
void gettextinfo(struct text_info *r);

#ifdef __cplusplus
}
#endif

#endif

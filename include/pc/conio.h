/* Console of the emulated PC: the keystroke buffer and the text screen. */
#ifndef PC_CONIO_H
#define PC_CONIO_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Non-zero when a keystroke is waiting. */
int16_t kbhit(void);
/* Reads one keystroke without echo, waiting for one if none is there:
   the code-page-437 code of a character, or 0 for an extended key, whose
   scan code the next call returns. */
int16_t getch(void);
/* Clears the terminal when standard output is one; otherwise does nothing. */
void clrscr(void);

#ifdef __cplusplus
}
#endif

#endif

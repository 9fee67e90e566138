/* What the shape programs share: start-up, the work that slows them, and
   one line of report each time a wait ends. A shape program is a small
   program of an ordinary shape that waits for input and says what it saw;
   the script tests run each under the same scripts.
   SHAPE_WORK_MS=N makes the program as slow as a busy machine: every
   mouse read and every pass of the program's own loop take N ms more. */
#ifndef SHAPE_H
#define SHAPE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Graphics on, the mouse opened and shown, the mouse reads slowed. */
void shape_start(void);
/* Slows the mouse reads from now on (once the driver is installed). */
void shape_slow_mouse(void);
/* The work of one pass of the program's own loop. */
void shape_work(void);
/* printf and flush: the test reads the lines as they come. */
void shape_say(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
/* One line for what WaitBtn returned, with the Mouse record after it. */
void shape_say_wait(int16_t result);
/* Reads a key with getch (an extended key's scan code too) and reports it;
   with `mouse`, also where the mouse is and the presses and releases of
   the left and right buttons since the last key. True for 'q'. */
int shape_key(int mouse);
/* A driver request through interrupt 33h. */
void shape_driver(uint16_t fn, uint16_t bx, uint16_t out[4]);

#ifdef __cplusplus
}
#endif

#endif

/* The toolkit's interface to the mouse driver (interrupt 33h) and the one
   mouse state record. Usable from C and C++. */
#ifndef KEWO_MOUSE_H
#define KEWO_MOUSE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct MouseStruc {
    int16_t present;
    int16_t x, y;
    int16_t leftdn, rightdn;
    int16_t leftup, rightup;
    int16_t lefthit, righthit;
    int16_t visible;
} MouseStruc;

extern MouseStruc Mouse;

void OpenMouse(void);
void CloseMouse(void);
void SetMouseLimits(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void ShowMouse(void);
void HideMouse(void);
void SetMousePosition(int16_t x, int16_t y);
void ReadMouseDown(void);
void ReadMouseUp(void);
void ClearBtn(void);
int16_t WaitBtn(void);
/* shape: 16 words of screen mask, then 16 words of cursor mask. */
void ChangeMouse(unsigned char *shape, int16_t hotx, int16_t hoty);
int16_t MouseIn(int16_t x, int16_t y, int16_t x1, int16_t y1);

#ifdef __cplusplus
}
#endif

#endif

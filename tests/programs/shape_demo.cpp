// The demo TEST as a shape: apps/test.cpp unchanged, linked with WaitBtn
// wrapped (-Wl,--wrap=WaitBtn) so each of its waits, the message box's
// included, reports as shape_waitbtn does.
#include "kewo/mouse.h"
#include "shape.h"

extern "C" int16_t __real_WaitBtn(void);

extern "C" int16_t __wrap_WaitBtn(void) {
    // By the first wait the demo has opened the mouse.
    shape_slow_mouse();
    int16_t c = __real_WaitBtn();
    shape_say_wait(c);
    shape_work();
    return c;
}

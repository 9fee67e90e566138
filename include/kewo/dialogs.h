/* Ready-made dialogs built from the toolkit. Usable from C and C++. */
#ifndef KEWO_DIALOGS_H
#define KEWO_DIALOGS_H

#include "kewo/window.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A modal box with a one-line message and an "OK" button over `parent`;
   returns once "OK" was clicked, with the box hidden and freed. */
void MessageBox(const char *title, const char *txt, HWND parent);

#ifdef __cplusplus
}
#endif

#endif

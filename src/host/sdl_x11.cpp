// Apart from sdl.cpp so that Xlib's macros (None, Bool, Status...) stay here.
#include "sdl_x11.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace pc::hosts {

int x11_connection(SDL_Window* w) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (w && SDL_GetWindowWMInfo(w, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display)
        return ConnectionNumber(info.info.x11.display);
#else
    (void)w;
#endif
    return -1;
}

}  // namespace pc::hosts

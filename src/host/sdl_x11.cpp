// Apart from sdl.cpp so that Xlib's macros (None, Bool, Status...) stay here.
#include "sdl_x11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <atomic>
#include <cstring>

namespace pc::hosts {

// Finds the X connection behind an SDL window and routes Xlib's errors to a caller's hook.
// Watching installs two process-wide handlers once, then records the window's id; the error
// handler compares each failing resource with that id, and unwatching clears it. A lost connection
// calls the hook whatever the id is.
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

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

void (*lost_hook)() = nullptr;
// Atomic because the handler may run on another thread than the one that sets it; 0 means no
// window is watched.
std::atomic<unsigned long> watched{0};

int on_io_error(::Display*) {
    lost_hook();
    return 0;   // not reached: Xlib would end the process on return
}

int on_error(::Display*, XErrorEvent* e) {
    bool ours = e->resourceid == watched.load() && e->resourceid != 0;
    if (ours && (e->error_code == BadWindow || e->error_code == BadDrawable)) lost_hook();
    return 0;
}

}  // namespace

void x11_watch(SDL_Window* w, void (*lost)()) {
    // Only the first successful call stores its hook; later calls just change the watched window.
    if (!lost_hook) {
        // SDL loaded Xlib; its handlers are set through that same library.
        const char* driver = SDL_GetCurrentVideoDriver();
        // RTLD_NOLOAD yields a handle only if the library is already loaded, never a fresh copy.
        void* lib = driver && std::strcmp(driver, "x11") == 0 ? dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD) : nullptr;
        if (!lib) return;
        using SetIo = XIOErrorHandler (*)(XIOErrorHandler);
        using SetError = XErrorHandler (*)(XErrorHandler);
        auto set_io = reinterpret_cast<SetIo>(dlsym(lib, "XSetIOErrorHandler"));
        auto set_error = reinterpret_cast<SetError>(dlsym(lib, "XSetErrorHandler"));
        if (!set_io || !set_error) return;
        // Set before the handlers go in, since they call it without a null check.
        lost_hook = lost;
        set_io(on_io_error);
        set_error(on_error);
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (w && SDL_GetWindowWMInfo(w, &info) && info.subsystem == SDL_SYSWM_X11) watched.store(info.info.x11.window);
}
void x11_unwatch() { watched.store(0); }
#else
void x11_watch(SDL_Window*, void (*)()) {}
void x11_unwatch() {}
#endif

}  // namespace pc::hosts

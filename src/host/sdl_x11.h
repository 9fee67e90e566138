// The window's X connection, for a display thread that waits on it itself.
#pragma once

struct SDL_Window;

namespace pc::hosts {

// The file descriptor of the X connection behind `w`; -1 when the window is
// not on X11.
int x11_connection(SDL_Window* w);

// Xlib's default handlers end the process from whichever thread met the
// error. Instead: `lost` (which must not return) when the connection behind
// `w` ends or `w` itself is gone (destroyed by someone else); other
// protocol errors are ignored. Null `w`: the handlers alone, for the time
// before there is a window. Nothing on a driver other than X11.
void x11_watch(SDL_Window* w, void (*lost)());
// Before the window is destroyed: errors naming it are no loss then.
void x11_unwatch();

}  // namespace pc::hosts

// The window's X connection, for a display thread that waits on it itself.
#pragma once

struct SDL_Window;

namespace pc::hosts {

// The file descriptor of the X connection behind `w`; -1 when the window is
// not on X11.
int x11_connection(SDL_Window* w);

}  // namespace pc::hosts

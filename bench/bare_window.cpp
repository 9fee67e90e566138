// The baseline for the window's figures: a bare SDL window of W x H showing
// one frame through its window surface, as little as SDL needs.
//
//   bare_window W H SECONDS
//
// Prints the nanoseconds from KEWO_BENCH_T0 (CLOCK_MONOTONIC at its exec) to
// the first frame shown; with SECONDS > 0 it then waits that long pumping
// events and prints its peak resident memory (VmHWM, kB) on a second line.
#include <SDL.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: bare_window W H SECONDS\n");
        return 2;
    }
    int w = std::atoi(argv[1]), h = std::atoi(argv[2]);
    double seconds = std::atof(argv[3]);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* win = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, 0);
    SDL_Surface* s = win ? SDL_GetWindowSurface(win) : nullptr;
    if (!s) return 1;
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 170));
    SDL_UpdateWindowSurface(win);
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    const char* t0 = std::getenv("KEWO_BENCH_T0");
    std::printf("%lld\n", (long long)t.tv_sec * 1000000000LL + t.tv_nsec - (t0 ? std::atoll(t0) : 0));
    std::fflush(stdout);
    if (seconds > 0) {
        Uint32 end = SDL_GetTicks() + Uint32(seconds * 1000);
        SDL_Event e;
        while (SDL_GetTicks() < end) SDL_WaitEventTimeout(&e, 50);
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmHWM:", 0) == 0) std::printf("%ld\n", std::atol(line.c_str() + 6));
    }
    SDL_DestroyWindow(win);
    SDL_Quit();
    return 0;
}

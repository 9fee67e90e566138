// In the SDL window, under an X server (scripts/run-bench starts one):
//  - presenting on the display thread, a whole frame and a cursor move,
//    from taking the frame to its update on the window, beside memcpy of
//    the window's frame;
//  - latency from a press the host feeds to the mouse driver to the
//    presented frame that shows the button pressed, over 1,000 presses that
//    a second thread pushes as SDL events, beside the display's refresh
//    interval.
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "host/hosts.h"
#include "kewo/mouse.h"
#include "kewo/window.h"
#include "pc/conio.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "timing.h"

using namespace kewobench;

namespace {

// Where the probe reports; the latency run's state, shared with its thread.
struct Probe {
    std::mutex m;
    std::condition_variable cv;
    enum Phase { off, down_sent, pressed_seen, up_sent, raised_seen } phase = off;
    bool presented = false;    // any frame since the flag was cleared
    bool press_fed = false;
    Clock::time_point press_at, taking_at;
    double present_ns = 0;     // the display thread's last take-to-presented time
    std::vector<double> latency_ns;
    int px = 0, py = 0;        // a pixel of the button's top edge: black pressed, white raised
} probe;

void on_probe(pc::hosts::Probe what, const pc::video::Frame* f) {
    auto now = Clock::now();
    std::lock_guard<std::mutex> lock(probe.m);
    if (what == pc::hosts::Probe::press) {
        if (probe.phase == Probe::down_sent && !probe.press_fed) {
            probe.press_fed = true;
            probe.press_at = now;
        }
        return;
    }
    if (what == pc::hosts::Probe::taking) {
        probe.taking_at = now;
        return;
    }
    probe.presented = true;
    probe.present_ns = std::chrono::duration<double, std::nano>(now - probe.taking_at).count();
    probe.cv.notify_all();
    if (!f || probe.px >= f->width || probe.py >= f->height) return;
    uint8_t colour = f->pixels[std::size_t(probe.py) * std::size_t(f->width) + std::size_t(probe.px)];
    if (probe.phase == Probe::down_sent && probe.press_fed && colour == BLACK) {
        probe.latency_ns.push_back(std::chrono::duration<double, std::nano>(now - probe.press_at).count());
        probe.phase = Probe::pressed_seen;
    } else if (probe.phase == Probe::up_sent && colour == WHITE) {
        probe.phase = Probe::raised_seen;
    }
}

double refresh_ms() {
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) return 1000.0 / mode.refresh_rate;
    return 1000.0 / 60;  // what the host assumes when the display does not say
}

// The display thread's time from taking a frame to having presented it:
// a whole frame (a palette change redraws everything) and a cursor move
// (its old and new rectangles only), each beside memcpy of the window's
// 640 x 480 x 4 bytes.
void present_figures(double interval_ms) {
    const int samples = 151;
    std::vector<uint32_t> from(640 * 480, 0xFF112233u), to(from.size());
    for (int kind = 0; kind < 2; ++kind) {
        std::vector<double> s, b;
        for (int i = 0; s.size() < std::size_t(samples) && i < 4 * samples; ++i) {
            // The host presents at most once a refresh interval: wait that out.
            std::this_thread::sleep_for(std::chrono::microseconds(long(interval_ms * 1000) + 1000));
            {
                std::lock_guard<std::mutex> lock(probe.m);
                probe.presented = false;
            }
            if (kind == 0) setpalette(1, int16_t(i & 1 ? 9 : 1));
            else pc::input::mouse_move(200 + (i & 1) * 40, 200);
            kbhit();   // publishes, and delivers the move
            bool presented;
            double ns = 0;
            {
                std::unique_lock<std::mutex> lock(probe.m);
                presented = probe.cv.wait_for(lock, std::chrono::milliseconds(200), [] { return probe.presented; });
                ns = probe.present_ns;
            }
            if (!presented) continue;
            s.push_back(ns);
            auto t0 = Clock::now();
            std::memcpy(to.data(), from.data(), to.size() * 4);
            clobber(to.data());
            b.push_back(ns_since(t0));
        }
        const char* name = kind == 0 ? "sdl-present-full" : "sdl-present-cursor";
        if (s.size() < std::size_t(samples)) {
            std::printf("%s: FAILED, only %zu of %d changes were presented\n", name, s.size(), samples);
            continue;
        }
        report(name, median(s), "memcpy of 1228800 bytes", median(b));
    }
}

SDL_Event mouse_event(Uint32 type, Uint32 window, int x, int y) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.button.windowID = window;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// Pushes the presses; each waits for the frames of the one before, then a
// random gap of up to two refresh intervals, so presses fall at every phase
// of the host's frame pacing.
void presser(int presses, Uint32 window, int x, int y, double interval_ms, std::atomic<bool>& done,
             std::atomic<bool>& finished) {
    std::mt19937 rng(12345);
    std::uniform_int_distribution<long> gap_us(0, long(2 * interval_ms * 1000));
    auto wait_for = [&](Probe::Phase phase, const char* what, int n) {
        std::unique_lock<std::mutex> lock(probe.m);
        if (!probe.cv.wait_for(lock, std::chrono::seconds(5), [&] { return probe.phase == phase; })) {
            std::printf("latency: FAILED, no frame showing the button %s within 5 s of press %d\n", what, n);
            std::fflush(stdout);
            std::_Exit(1);
        }
    };
    for (int n = 0; n < presses; ++n) {
        std::this_thread::sleep_for(std::chrono::microseconds(gap_us(rng)));
        {
            std::lock_guard<std::mutex> lock(probe.m);
            probe.phase = Probe::down_sent;
            probe.press_fed = false;
        }
        SDL_Event e = mouse_event(SDL_MOUSEBUTTONDOWN, window, x, y);
        SDL_PushEvent(&e);
        wait_for(Probe::pressed_seen, "pressed", n);
        {
            std::lock_guard<std::mutex> lock(probe.m);
            probe.phase = Probe::up_sent;
        }
        e = mouse_event(SDL_MOUSEBUTTONUP, window, x, y);
        SDL_PushEvent(&e);
        wait_for(Probe::raised_seen, "raised again", n);
    }
    // Unmeasured clicks until the program's loop has seen `done`: it may be
    // waiting in WaitBtn for a press that only a click gives.
    {
        std::lock_guard<std::mutex> lock(probe.m);
        probe.phase = Probe::off;
    }
    done = true;
    for (int n = 0; !finished && n < 100; ++n) {
        SDL_Event e = mouse_event(SDL_MOUSEBUTTONDOWN, window, x, y);
        SDL_PushEvent(&e);
        e = mouse_event(SDL_MOUSEBUTTONUP, window, x, y);
        SDL_PushEvent(&e);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!finished) {
        std::printf("latency: FAILED, the program's loop did not come round within 5 s of the last press\n");
        std::fflush(stdout);
        std::_Exit(1);
    }
}

void latency_figure(HWND win, Uint32 window, double interval_ms) {
    const int presses = 1000;
    const Button& b = win->Button[0];
    {
        std::lock_guard<std::mutex> lock(probe.m);
        probe.px = b.x + 5;
        probe.py = b.y + 2;
    }
    // KEWO_SCALE=1: window pixels are screen pixels.
    int x = (b.x + b.x1) / 2, y = (b.y + b.y1) / 2;
    std::atomic<bool> done{false}, finished{false};
    std::thread t(presser, presses, window, x, y, interval_ms, std::ref(done), std::ref(finished));
    // The toolkit's own loop, as a program written for it runs.
    while (!done) {
        CheckEvents(win);
        WaitBtn();
        ButtonClicked(win, 0);
    }
    finished = true;
    t.join();
    std::vector<double> v;
    {
        std::lock_guard<std::mutex> lock(probe.m);
        v = probe.latency_ns;
    }
    std::printf("press-latency: median %s  p99 %s  max %s over %zu presses  baseline refresh "
                "interval %s  ratio %.2fx (median), %.2fx (p99)\n",
                duration(median(v)).c_str(), duration(quantile(v, 0.99)).c_str(),
                duration(quantile(v, 1.0)).c_str(), v.size(), duration(interval_ms * 1e6).c_str(),
                median(v) / (interval_ms * 1e6), quantile(v, 0.99) / (interval_ms * 1e6));
    std::fflush(stdout);
}

}  // namespace

int main() {
    const pc::Settings& s = pc::settings();
    if (s.video != "sdl" || s.scale != 1) {
        std::fprintf(stderr, "bench_window: run it with KEWO_VIDEO=sdl KEWO_SCALE=1 under an X server\n");
        return 2;
    }
    OpenGraph();
    OpenMouse();
    ShowMouse();
    // The display thread opens the window with the first frame.
    SDL_Window* sdl_window = nullptr;
    for (int i = 0; i < 500 && !sdl_window; ++i) {
        kbhit();
        for (Uint32 id = 1; id < 256 && !sdl_window; ++id) sdl_window = SDL_GetWindowFromID(id);
        if (!sdl_window) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!sdl_window) {
        closegraph();
        std::fprintf(stderr, "bench_window: the host opened no window\n");
        return 1;
    }
    HWND win = CreateWindow(100, 100, 400, 300, "Press", NULL);
    CreateButton(win, 40, 60, "Press me");
    Show(win);
    pc::hosts::probe = on_probe;
    double interval_ms = refresh_ms();
    present_figures(interval_ms);
    latency_figure(win, SDL_GetWindowID(sdl_window), interval_ms);
    pc::hosts::probe = nullptr;
    closegraph();
    free(win);
    return 0;
}

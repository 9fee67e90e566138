// The SDL2 host: the PC's screen in a window, the pointer and keys as the
// mouse driver's and the keyboard's input.
//
// Everything SDL lives on a thread of its own (the display thread): it opens
// the display once, pumps events all the time, and presents what the program
// published at the display's pace into the window's own framebuffer (no GPU
// renderer). The program keeps its thread; the two meet only in the PC's
// published frame and input queue (pc::video, pc::input) and in the few
// fields of `Display` below, each behind a lock or atomic.
#include <SDL.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../pc/png_file.h"
#include "../pc/video.h"
#include "cp437.h"
#include "hosts.h"
#include "idle.h"
#include "program_side.h"
#include "scale.h"
#include "script.h"
#include "sdl_keys.h"
#include "sdl_x11.h"

namespace pc::hosts {
namespace {

using Clock = std::chrono::steady_clock;

// A program that makes no poll this long after the window was closed is
// ended by the display thread.
constexpr auto close_grace = std::chrono::seconds(2);
// A snapshot the program has not taken this long after the key is taken
// by the display thread.
constexpr auto snapshot_grace = std::chrono::milliseconds(250);

std::string program_name() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "KEWO";
    path[n] = '\0';
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

class Display;
// Once started, for a signal handler (which must not construct it).
std::atomic<Display*> started_display{nullptr};

// The display thread and what it shares with the program's thread.
class Display {
public:
    static Display& get() {
        // Never destroyed: the thread may outlive static destruction order.
        static Display* d = new Display;
        return *d;
    }

    // Starts the thread, which opens the display (once a process).
    void start() {
        started_display.store(this);
        std::lock_guard<std::mutex> hold(m_);
        if (started_ && pid_ == getpid()) return;
        // A forked child has no thread: it starts its own.
        started_ = true;
        pid_ = getpid();
        state_ = State::opening;
        {
            std::lock_guard<std::mutex> w(wake_m_);
            if (wake_fd_ >= 0) close(wake_fd_);   // the parent's, shared after a fork
            wake_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
            own_wait_.store(false);
        }
        std::thread(&Display::run, this).detach();
    }

    // Waits for the display to be open; false, with `error`, when none is.
    bool ready(std::string& error) {
        start();
        std::unique_lock<std::mutex> hold(m_);
        changed_.wait(hold, [&] { return state_ != State::opening; });
        error = error_;
        return state_ == State::open;
    }

    // The program's side is created: from now on frames are taken. Also
    // arranges for the thread to close the window before the process ends.
    void attach(int scale) {
        {
            std::lock_guard<std::mutex> hold(m_);
            if (scale > 0) scale_ = scale;
        }
        if (!attached_.exchange(true)) {
            video::set_listener(&Display::published);
            std::atexit([] { Display::get().stop(); });
        }
        wake();
    }

    void open_window() {
        {
            std::lock_guard<std::mutex> hold(m_);
            open_wanted_ = true;
        }
        wake();
    }

    void warp(int sx, int sy) {
        {
            std::lock_guard<std::mutex> hold(m_);
            warp_ = true;
            warp_x_ = sx;
            warp_y_ = sy;
        }
        wake();
    }

    PointerQueue& pointer_queue() { return pointer_; }
    bool take_snapshot() { return snap_.exchange(false); }

    // At exit: the window closes with the process, before static objects go.
    void stop() {
        // The thread is held in Xlib's error handler: nothing to close.
        if (lost_.load()) return;
        std::unique_lock<std::mutex> hold(m_);
        if (state_ != State::open) return;
        stop_ = true;
        hold.unlock();
        wake();
        hold.lock();
        changed_.wait_for(hold, std::chrono::seconds(2), [&] { return state_ == State::closed; });
    }

    // The display thread, from Xlib's handlers: the connection is gone
    // (the server ended, or the window was killed or destroyed by force).
    // The program ends at its next poll with status 1; one that makes none
    // is ended from here. Never returns: Xlib would end the process itself.
    [[noreturn]] static void lost() {
        Display& d = get();
        if (d.lost_.exchange(true))
            for (;;) pause();   // an error again while this one ends the run
        static const char msg[] = "the display was lost (its X connection ended): ended\n";
        if (first_to_say_the_end()) {
            ssize_t n = write(STDERR_FILENO, msg, sizeof msg - 1);
            (void)n;
        }
        request_end(1);
        for (int i = 0; i < 100; ++i) usleep(10000);
        if (ftrylockfile(stdout) == 0) {
            std::fflush(stdout);
            funlockfile(stdout);
        }
        _exit(1);
    }

    // From a signal handler: asks the thread to end the process as after a
    // close nobody answered; false when it cannot be woken that way.
    bool end_unpolled() {
        int fd = end_fd_.load();
        if (fd < 0 || lost_.load()) return false;
        end_asked_.store(true);
        uint64_t one = 1;
        ssize_t n = write(fd, &one, sizeof one);
        (void)n;
        return true;
    }

private:
    enum class State { idle, opening, open, closed };

    // Program's thread, after a publish that changed the frame: a display
    // waiting for a frame wakes.
    static void published() {
        Display& d = get();
        d.pointer_.published();
        if (d.armed_.exchange(false)) d.wake();
    }

    // With wake_m_ held: ends the thread's own wait.
    void signal_fd() {
        if (wake_fd_ < 0) return;
        uint64_t one = 1;
        ssize_t n = write(wake_fd_, &one, sizeof one);
        (void)n;
    }

    static int SDLCALL pushed(void* self, SDL_Event*) {
        auto* d = static_cast<Display*>(self);
        if (SDL_ThreadID() != d->thread_id_ && d->own_wait_.load()) {
            std::lock_guard<std::mutex> hold(d->wake_m_);
            // The watch runs before the event is queued: the thread woken
            // looks again shortly (see wait_events).
            d->pushes_.fetch_add(1);
            d->signal_fd();
        }
        return 0;
    }

    // The eventfd always (the thread's own wait polls it); an SDL event
    // while the thread still waits in SDL.
    void wake() {
        std::lock_guard<std::mutex> hold(wake_m_);
        if (!alive_) return;
        signal_fd();
        if (own_wait_.load()) return;
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = wake_type_;
        SDL_PushEvent(&e);
    }

    void finish(State s, const std::string& error) {
        std::lock_guard<std::mutex> hold(m_);
        state_ = s;
        error_ = error;
        changed_.notify_all();
    }

    // ------------------------------------------------------------ the thread

    void run() {
        // Ctrl+C and the like go to the program's thread, whose polls see them.
        sigset_t set;
        sigemptyset(&set);
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGRTMIN + 3}) sigaddset(&set, sig);
        pthread_sigmask(SIG_BLOCK, &set, nullptr);

        // Neither an X nor a Wayland display named, and no driver chosen:
        // nothing to show a window on. Asking SDL anyway would only have its
        // Wayland probe complain and end in its stand-in drivers.
        auto named = [](const char* var) {
            const char* v = std::getenv(var);
            return v && *v;
        };
        if (!named("SDL_VIDEODRIVER") && !named("DISPLAY") && !named("WAYLAND_DISPLAY")) {
            finish(State::closed, "neither DISPLAY nor WAYLAND_DISPLAY is set");
            return;
        }
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // The window's own framebuffer (XShm on X11), never a GPU renderer behind it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::string err = SDL_GetError();
            SDL_Quit();
            finish(State::closed, err);
            return;
        }
        // SDL's stand-ins show nothing to anyone: that is no display.
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
            std::string err = std::string("SDL found only its '") + (driver ? driver : "?") +
                              "' video driver";
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            SDL_Quit();
            finish(State::closed, err);
            return;
        }
        x11_watch(nullptr, &Display::lost);
        wake_type_ = SDL_RegisterEvents(1);
        // An event another thread adds (SDL's own, or anyone's SDL_PushEvent)
        // must end the thread's own wait on X too.
        thread_id_ = SDL_ThreadID();
        SDL_AddEventWatch(&Display::pushed, this);
        for (const char* var : {"SDL_IM_MODULE", "XMODIFIERS", "GTK_IM_MODULE", "QT_IM_MODULE"})
            if (named(var)) input_method_ = true;
        SDL_DisplayMode mode;
        if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) {
            interval_ = std::chrono::microseconds(1000000 / mode.refresh_rate);
            display_refresh(mode.refresh_rate);
        }
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
            usable_w_ = usable.w;
            usable_h_ = usable.h;
        }
        {
            std::lock_guard<std::mutex> hold(wake_m_);
            alive_ = true;
        }
        finish(State::open, {});
        loop();
        {
            std::lock_guard<std::mutex> hold(wake_m_);
            alive_ = false;
        }
        destroy_window();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Quit();
        finish(State::closed, {});
    }

    void loop() {
        for (;;) {
            wait_events(timeout_ms(Clock::now()));
            flush_key();
            bool open = false, warp = false;
            int wx = 0, wy = 0;
            {
                std::lock_guard<std::mutex> hold(m_);
                if (stop_) return;
                std::swap(open, open_wanted_);
                std::swap(warp, warp_);
                wx = warp_x_;
                wy = warp_y_;
            }
            auto now = Clock::now();
            if (end_asked_.load())
                end_unanswered("the program made no poll within 2 s of the signal to end: ended\n");
            if (closing_ && now >= close_at_ + close_grace)
                end_unanswered("the program made no poll within 2 s of the window's close: ended\n");
            if (!attached_) continue;
            if (open && !window_) create_window();
            if (warp) warp_pointer(wx, wy);
            frame(now);
            if (snap_asked_ && now >= snap_at_ + snapshot_grace) {
                snap_asked_ = false;
                if (snap_.exchange(false)) snapshot_here(now);
            }
        }
    }

    // Events until the timeout, a wake or the first event. On X11 the thread
    // waits on the connection and the eventfd itself, pumping once a wake:
    // SDL's own wait pumps on every event taken and, when an event is queued
    // during its wait (a pointer move is), sends itself a wake-up through a
    // second X connection, which made a pointer move cost several X round
    // trips.
    void wait_events(int timeout) {
        if (x_fd_ < 0) {
            SDL_Event e;
            if (SDL_WaitEventTimeout(&e, timeout)) {
                dispatch(e);
                drain();
            }
            return;
        }
        // What a present or a warp read off the connection is in Xlib's
        // queue, where poll cannot see it.
        if (x_used_) {
            x_used_ = false;
            SDL_PumpEvents();
            if (drain()) return;
        }
        // An input method answers a key on a bus of its own, not the X
        // connection: shortly after a key, look again soon.
        if (input_method_ && Clock::now() - key_at_ < std::chrono::milliseconds(200))
            timeout = std::min(timeout, 10);
        // Another thread's event may land in SDL's queue just after its wake.
        uint64_t pushes = pushes_.load();
        if (pushes != pushes_seen_) {
            pushes_seen_ = pushes;
            timeout = std::min(timeout, 1);
        }
        // While only the pointer moves, the connection is read at the
        // display's pace, when the next frame is due: the cursor is shown no
        // sooner anyway, and a move each few milliseconds no longer wakes
        // the thread each time. Anything else read ends that.
        bool deferred = false;
        if (defer_x_) {
            auto left = std::chrono::duration_cast<std::chrono::microseconds>(next_frame_ - Clock::now()).count();
            if (left > 0) {
                deferred = true;
                timeout = std::min(timeout, int((left + 999) / 1000));
            }
        }
        pollfd p[2] = {{wake_fd_, POLLIN, 0}, {x_fd_, POLLIN, 0}};
        int ready = poll(p, deferred ? 1 : 2, timeout);
        if (ready > 0 && (p[0].revents & POLLIN)) {
            uint64_t n = 0;
            ssize_t got = read(wake_fd_, &n, sizeof n);
            (void)got;
        }
        // A wake alone (a publish, a command) needs no pump: the queue was
        // emptied and the connection has nothing. A timeout pumps too, for
        // SDL's own chores (the screen saver's reset).
        if (ready <= 0 || (!deferred && p[1].revents != 0)) {
            SDL_PumpEvents();
            if (!drain() && ready <= 0) defer_x_ = false;   // the pointer stopped
            return;
        }
        drain();
    }

    // Events already pumped into SDL's queue, without pumping again.
    bool drain() {
        SDL_Event e[32];
        bool any = false, moves = false, other = false;
        int n;
        while ((n = SDL_PeepEvents(e, 32, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0) {
            for (int i = 0; i < n; ++i) {
                dispatch(e[i]);
                bool move = e[i].type == SDL_MOUSEMOTION && !script::active() && buttons_held_ == 0;
                moves |= move;
                other |= !move && e[i].type != wake_type_;
            }
            any = true;
        }
        if (other) defer_x_ = false;
        else if (moves) defer_x_ = cursor_own_;
        return any;
    }

    int timeout_ms(Clock::time_point now) const {
        // Nothing due: sleep until an event, a publish or a command wakes us.
        auto until = now + std::chrono::seconds(10);
        if (attached_ && (!armed_ || cursor_moved_)) until = next_frame_;
        if (closing_) until = std::min(until, close_at_ + close_grace);
        if (snap_asked_) until = std::min(until, snap_at_ + snapshot_grace);
        auto left = std::chrono::duration_cast<std::chrono::microseconds>(until - now).count();
        return left <= 0 ? 0 : int((left + 999) / 1000);
    }

    // A frame when one is due: take what the program published; when nothing
    // came, ask for a publish and wait for it (the listener wakes us).
    // A pointer move the display shows itself moves only the cursor, drawn
    // where the pointer is until the program has taken that move.
    void frame(Clock::time_point now) {
        if (now < next_frame_) return;
        if (probe) probe(Probe::taking, nullptr);
        // Read before the take: a frame published after the program applied
        // a move has its position (the driver's, within its limits).
        uint64_t applied = pointer_.applied();
        armed_.store(true);
        video::request_publish();
        changed_rects_.clear();
        bool full = false;
        bool got = video::take(frame_, changed_rects_, full);
        if (got && frame_.wanted && !window_) create_window();
        if (got) {
            taken_x_ = frame_.mouse_x;
            taken_y_ = frame_.mouse_y;
        }
        if (cursor_own_ && applied >= cursor_serial_) {
            cursor_own_ = false;
            cursor_moved_ = true;
        }
        frame_.mouse_x = cursor_own_ ? cursor_x_ : taken_x_;
        frame_.mouse_y = cursor_own_ ? cursor_y_ : taken_y_;
        bool moved = cursor_moved_;
        cursor_moved_ = false;
        if (!got && !must_present_ && !moved) return;
        // Presented: the next frame is taken when due, not at the next publish.
        armed_.store(false);
        // The program caught up with a move shown already: nothing to draw.
        if (!full && !must_present_ && changed_rects_.empty() && same_cursor()) {
            next_frame_ = now + interval_;
            return;
        }
        present(full || must_present_);
        next_frame_ = now + interval_;
    }

    // A snapshot the program did not take in time (it computes without
    // polling): the latest frame the program published, as the window
    // shows it, cursor included.
    void snapshot_here(Clock::time_point now) {
        next_frame_ = Clock::time_point{};
        frame(now);
        std::string path;
        if (!snapshot_path(path)) return;
        const std::vector<uint8_t>& view = composer_.view();
        int colours = 16;
        for (uint8_t p : view)
            if (p >= 16) colours = 256;
        if (save_indexed_png(path, view, frame_.width, frame_.height, colours, frame_.rgb))
            note("saved %s\n", path.c_str());
        else
            note("cannot write %s\n", path.c_str());
    }

    // The mouse cursor of frame_ is the one last presented.
    bool same_cursor() const {
        const video::Frame& f = frame_;
        const Presented& p = presented_;
        if (f.mouse_shown != p.shown) return false;
        if (!f.mouse_shown) return true;
        return f.mouse_x == p.x && f.mouse_y == p.y && f.hotx == p.hotx && f.hoty == p.hoty &&
               std::memcmp(f.screen_mask, p.screen_mask, sizeof p.screen_mask) == 0 &&
               std::memcmp(f.cursor_mask, p.cursor_mask, sizeof p.cursor_mask) == 0;
    }

    // A move of the pointer alone, in screen pixels: shown from here at the
    // next frame, and left for the program to take at its next look, with
    // no wake-up. The program is woken as before in text mode (the video
    // module draws the cursor there) and while a button is held (a drag is
    // followed as it goes).
    void pointer_moved(int sx, int sy) {
        bool own = window_ && frame_.graphics && buttons_held_ == 0;
        PointerEvent m{false, sx, sy, 0, false};
        m.quiet = own;
        uint64_t serial = pointer_.push(m);
        if (!own) return;
        cursor_own_ = true;
        cursor_serial_ = serial;
        cursor_x_ = sx;
        cursor_y_ = sy;
        if (frame_.mouse_shown) cursor_moved_ = true;
    }

    // ------------------------------------------------------------ window

    int fitted_scale() const {
        int scale = 1;
        while (scale < 8 && 640 * (scale + 1) <= usable_w_ && 480 * (scale + 1) <= usable_h_) ++scale;
        return scale;
    }

    void create_window() {
        int scale = 0;
        {
            std::lock_guard<std::mutex> hold(m_);
            scale = scale_;
        }
        if (scale <= 0) scale = fitted_scale();
        window_ = SDL_CreateWindow(program_name().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   640 * scale, 480 * scale, SDL_WINDOW_RESIZABLE);
        if (!window_) {
            note("cannot open a window: %s\n", SDL_GetError());
            attached_ = false;   // nothing to show into; the program runs on
            return;
        }
        SDL_StartTextInput();
        x11_watch(window_, &Display::lost);
        {
            std::lock_guard<std::mutex> hold(wake_m_);
            x_fd_ = wake_fd_ >= 0 ? x11_connection(window_) : -1;
            own_wait_.store(x_fd_ >= 0);
            end_fd_.store(x_fd_ >= 0 ? wake_fd_ : -1);
        }
        x_used_ = true;
        must_present_ = true;
        next_frame_ = Clock::time_point{};
    }

    void destroy_window() {
        {
            std::lock_guard<std::mutex> hold(wake_m_);
            x_fd_ = -1;
            own_wait_.store(false);
            end_fd_.store(-1);
        }
        x11_unwatch();
        if (window_) SDL_DestroyWindow(window_);
        window_ = nullptr;
    }

    void present(bool full) {
        must_present_ = false;
        if (!window_) return;
        x_used_ = true;
        dirty_.clear();
        composer_.apply(frame_, changed_rects_, full, dirty_);
        SDL_Surface* s = SDL_GetWindowSurface(window_);
        if (!s || frame_.width <= 0 || frame_.height <= 0) return;
        scaler_.layout(frame_.width, frame_.height, s->w, s->h);
        bool direct = s->format->BytesPerPixel == 4;
        // The colours as the surface holds them, made again only when the
        // palette or the surface's format changed.
        if (std::memcmp(lut_rgb_, frame_.rgb, sizeof lut_rgb_) != 0 || lut_format_ != s->format->format) {
            std::memcpy(lut_rgb_, frame_.rgb, sizeof lut_rgb_);
            lut_format_ = s->format->format;
            for (int i = 0; i < 256; ++i) {
                uint32_t c = frame_.rgb[i];
                lut_[i] = direct ? SDL_MapRGB(s->format, Uint8(c >> 16), Uint8(c >> 8), Uint8(c))
                                 : 0xFF000000u | c;
            }
        }
        const uint32_t* lut = lut_;
        if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
        // Other depths: ARGB in a buffer of our own, converted per rectangle.
        uint8_t* dst = static_cast<uint8_t*>(s->pixels);
        int pitch = s->pitch;
        if (!direct) {
            staging_.resize(std::size_t(s->w) * std::size_t(s->h));
            dst = reinterpret_cast<uint8_t*>(staging_.data());
            pitch = s->w * 4;
        }
        if (full) {
            for (int y = 0; y < s->h; ++y) std::memset(dst + std::size_t(y) * std::size_t(pitch), 0, std::size_t(s->w) * 4);
            dirty_.assign(1, video::Rect{0, 0, frame_.width - 1, frame_.height - 1});
        }
        rects_.clear();
        for (const video::Rect& r : dirty_) {
            Rect w = scaler_.convert(composer_.view().data(), lut, r, dst, pitch);
            if (w.w > 0 && w.h > 0) rects_.push_back(SDL_Rect{w.x, w.y, w.w, w.h});
        }
        if (!direct) {
            std::vector<SDL_Rect> whole(1, SDL_Rect{0, 0, s->w, s->h});
            for (const SDL_Rect& r : full ? whole : rects_)
                SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_ARGB8888,
                                  dst + std::size_t(r.y) * std::size_t(pitch) + std::size_t(r.x) * 4, pitch,
                                  s->format->format,
                                  static_cast<uint8_t*>(s->pixels) + std::size_t(r.y) * std::size_t(s->pitch) +
                                      std::size_t(r.x) * s->format->BytesPerPixel,
                                  s->pitch);
        }
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
        if (full) SDL_UpdateWindowSurface(window_);
        else if (!rects_.empty()) SDL_UpdateWindowSurfaceRects(window_, rects_.data(), int(rects_.size()));
        // Over the window the driver's cursor stands in for the host's.
        bool hide = frame_.mouse_shown;
        if (hide != pointer_hidden_) {
            SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
            pointer_hidden_ = hide;
        }
        presented_.shown = frame_.mouse_shown;
        presented_.x = frame_.mouse_x;
        presented_.y = frame_.mouse_y;
        presented_.hotx = frame_.hotx;
        presented_.hoty = frame_.hoty;
        std::memcpy(presented_.screen_mask, frame_.screen_mask, sizeof presented_.screen_mask);
        std::memcpy(presented_.cursor_mask, frame_.cursor_mask, sizeof presented_.cursor_mask);
        if (probe) probe(Probe::presented, &frame_);
    }

    // Full screen is the desktop's size with the picture centred in it. On
    // X11 a borderless window over the whole display, which needs no window
    // manager's help (a bare X server has none to grant the request);
    // elsewhere SDL's own desktop full screen.
    void toggle_full_screen() {
        if (!window_) return;
        x_used_ = true;
        must_present_ = true;
        next_frame_ = Clock::time_point{};
        const char* driver = SDL_GetCurrentVideoDriver();
        bool by_hand = driver && std::strcmp(driver, "x11") == 0;
        if (!by_hand) {
            bool on = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
            SDL_SetWindowFullscreen(window_, on ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
            return;
        }
        if (full_screen_) {
            full_screen_ = false;
            SDL_SetWindowBordered(window_, SDL_TRUE);
            SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
            SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
            return;
        }
        SDL_Rect desk;
        if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &desk) != 0) return;
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
        full_screen_ = true;
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, desk.x, desk.y);
        SDL_SetWindowSize(window_, desk.w, desk.h);
        SDL_RaiseWindow(window_);
    }

    void warp_pointer(int sx, int sy) {
        if (!window_ || !(SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS)) return;
        x_used_ = true;
        int wx = 0, wy = 0;
        to_window(scaler_.shown(), scaler_.screen_w(), scaler_.screen_h(), sx, sy, wx, wy);
        SDL_WarpMouseInWindow(window_, wx, wy);
    }

    // Nobody answered the close: the program computes without polling.
    // Ending from this thread with _exit runs none of the program's atexit
    // handlers or destructors while its thread still runs; the window goes
    // first, and standard output is flushed unless the program is using it.
    [[noreturn]] void end_unanswered(const char* msg) {
        if (first_to_say_the_end()) {
            ssize_t n = write(STDERR_FILENO, msg, std::strlen(msg));
            (void)n;
        }
        {
            std::lock_guard<std::mutex> hold(wake_m_);
            alive_ = false;
        }
        destroy_window();
        SDL_Quit();
        if (ftrylockfile(stdout) == 0) {
            std::fflush(stdout);
            funlockfile(stdout);
        }
        _exit(0);
    }

    // ------------------------------------------------------------ input

    void dispatch(const SDL_Event& e) {
        if (e.type == wake_type_) return;
        switch (e.type) {
        case SDL_QUIT: on_close(); break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) on_close();
            else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                     e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                     e.window.event == SDL_WINDOWEVENT_RESTORED)
                must_present_ = true, next_frame_ = Clock::time_point{};
            break;
        // Under a script the script alone is the program's pointer: the
        // desktop's, wherever others' runs or the user put it, is not.
        case SDL_MOUSEMOTION:
            if (script::active()) break;
            if (window_ && e.motion.windowID == SDL_GetWindowID(window_)) {
                int sx = 0, sy = 0;
                to_screen(scaler_.shown(), scaler_.screen_w(), scaler_.screen_h(), e.motion.x, e.motion.y, sx, sy);
                pointer_moved(sx, sy);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (script::active() || !window_ || e.button.windowID != SDL_GetWindowID(window_)) break;
            int which = e.button.button == SDL_BUTTON_LEFT    ? 0
                        : e.button.button == SDL_BUTTON_RIGHT  ? 1
                        : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                               : -1;
            if (which >= 0) {
                bool down = e.type == SDL_MOUSEBUTTONDOWN;
                buttons_held_ = down ? buttons_held_ | 1u << which : buttons_held_ & ~(1u << which);
                pointer(PointerEvent{true, e.button.x, e.button.y, which, down});
            }
            break;
        }
        case SDL_KEYDOWN: key_down(e.key.keysym); break;
        case SDL_KEYUP: key_up(e.key.keysym); break;
        case SDL_TEXTINPUT: text(e.text.text); break;
        default: break;
        }
    }

    void on_close() {
        if (closing_) return;
        closing_ = true;
        close_at_ = Clock::now();
        request_quit();
    }

    void pointer(PointerEvent m) {
        int sx = 0, sy = 0;
        to_screen(scaler_.shown(), scaler_.screen_w(), scaler_.screen_h(), m.x, m.y, sx, sy);
        m.x = sx;
        m.y = sy;
        pointer_.push(m);
    }

    void send(const input::Key& k) {
        input::key(k);
        pointer_.count_input();
    }

    // A press whose character the layout decides waits for the text SDL
    // sends right after it; any other goes as the BIOS word under the
    // modifiers held, and the text SDL may still send for it (Alt+X's x)
    // is not a key of its own.
    void key_down(const SDL_Keysym& k) {
        flush_key();
        drop_text_ = false;
        key_at_ = Clock::now();
        bool ctrl_f5 = k.scancode == SDL_SCANCODE_F5 && (k.mod & KMOD_CTRL);
        if (k.scancode == SDL_SCANCODE_PRINTSCREEN || ctrl_f5) {
            swallowed_ = k.scancode;
            snap_ = true;
            snap_asked_ = true;
            snap_at_ = key_at_;
            input::wake();
            return;
        }
        if ((k.scancode == SDL_SCANCODE_RETURN || k.scancode == SDL_SCANCODE_KP_ENTER) && (k.mod & KMOD_ALT)) {
            swallowed_ = k.scancode;
            toggle_full_screen();
            return;
        }
        PcKey pk = pc_key(k.scancode);
        if (pk.make == 0) return;
        uint16_t bios = bios_word(k.scancode, k.mod);
        if (!comes_as_text(bios, k.mod)) {
            send(input::Key{pk.make, pk.e0, bios, true});
            drop_text_ = true;
            return;
        }
        pending_ = true;
        pending_key_ = pk;
    }

    void key_up(const SDL_Keysym& k) {
        flush_key();
        drop_text_ = false;
        if (k.scancode == swallowed_) {
            swallowed_ = SDL_SCANCODE_UNKNOWN;
            return;
        }
        PcKey pk = pc_key(k.scancode);
        if (pk.make != 0) send(input::Key{pk.make, pk.e0, 0, false});
    }

    void text(const char* utf8) {
        if (drop_text_) {
            drop_text_ = false;
            return;
        }
        std::string_view s(utf8, strnlen(utf8, SDL_TEXTINPUTEVENT_TEXT_SIZE));
        for (std::size_t p = 0; p < s.size();) {
            char32_t c = 0;
            uint8_t code = 0;
            if (!next_utf8(s, p, c) || !to_cp437(c, code)) continue;
            if (pending_) {
                pending_ = false;
                send(input::Key{pending_key_.make, pending_key_.e0, with_char(pending_key_, code), true});
            } else {
                // Text without a key of its own (an input method): only the character.
                send(input::Key{0, false, code, true});
            }
        }
    }

    // A press that made no text buffers nothing, but its make code counts.
    void flush_key() {
        if (!pending_) return;
        pending_ = false;
        send(input::Key{pending_key_.make, pending_key_.e0, 0, true});
    }

    // Shared with the program's thread.
    std::mutex m_;
    std::condition_variable changed_;
    bool started_ = false;
    pid_t pid_ = 0;
    State state_ = State::idle;
    std::string error_;
    bool stop_ = false, open_wanted_ = false, warp_ = false;
    int warp_x_ = 0, warp_y_ = 0;
    int scale_ = 0;                       // 0: fitted to the display
    PointerQueue pointer_;
    std::atomic<bool> attached_{false}, armed_{false}, snap_{false};
    std::mutex wake_m_;
    bool alive_ = false;                  // SDL is up: events may be pushed
    Uint32 wake_type_ = 0;
    int wake_fd_ = -1;
    std::atomic<bool> own_wait_{false};   // the thread waits on x_fd_ and wake_fd_
    std::atomic<int> end_fd_{-1};         // wake_fd_ while the thread waits on it itself
    std::atomic<bool> end_asked_{false}, lost_{false};
    int x_fd_ = -1;
    SDL_threadID thread_id_ = 0;          // the display thread's
    std::atomic<uint64_t> pushes_{0};     // events other threads added
    uint64_t pushes_seen_ = 0;
    bool x_used_ = false;                 // X calls since the last pump

    // The thread's own.
    SDL_Window* window_ = nullptr;
    int usable_w_ = 1024, usable_h_ = 768;
    bool input_method_ = false;
    Clock::time_point key_at_{};
    Clock::duration interval_ = std::chrono::microseconds(1000000 / 60);
    Clock::time_point next_frame_{};
    bool must_present_ = false, pointer_hidden_ = false;
    bool cursor_own_ = false, cursor_moved_ = false;   // see pointer_moved
    bool defer_x_ = false;                             // see wait_events
    bool snap_asked_ = false;                          // see snapshot_here
    Clock::time_point snap_at_{};
    struct Presented {
        bool shown = false;
        int x = 0, y = 0, hotx = 0, hoty = 0;
        uint16_t screen_mask[16] = {}, cursor_mask[16] = {};
    } presented_;   // the mouse cursor as last presented
    uint64_t cursor_serial_ = 0;
    int cursor_x_ = 0, cursor_y_ = 0;
    int taken_x_ = 0, taken_y_ = 0;   // the program's cursor position in the last frame taken
    unsigned buttons_held_ = 0;
    bool closing_ = false;
    Clock::time_point close_at_{};
    bool full_screen_ = false;   // by hand, see toggle_full_screen
    SDL_Rect windowed_{};
    video::Frame frame_;
    std::vector<video::Rect> changed_rects_, dirty_;
    std::vector<SDL_Rect> rects_;
    std::vector<uint32_t> staging_;
    uint32_t lut_rgb_[256] = {}, lut_[256] = {};
    Uint32 lut_format_ = SDL_PIXELFORMAT_UNKNOWN;
    Composer composer_;
    Scaler scaler_;
    bool pending_ = false, drop_text_ = false;
    PcKey pending_key_;
    SDL_Scancode swallowed_ = SDL_SCANCODE_UNKNOWN;
};

// The window as the program's half sees it: the display thread takes the
// frames; at each look the program only blinks the text screen.
class SdlViewer final : public Viewer {
public:
    explicit SdlViewer(Display& d) : d_(d) {}
    void opened() override { d_.open_window(); }
    PointerQueue* pointer() override { return &d_.pointer_queue(); }
    bool snapshot_asked() override { return d_.take_snapshot(); }
    void warp(int sx, int sy) override { d_.warp(sx, sy); }
    bool looked(Poll kind, bool) override {
        if (kind == Poll::rest) return false;
        // The timer's tick blinks the text screen only outside the PC; a
        // program waiting in getch or polling kbhit is inside it.
        if (video::text_blink_update()) video::publish();
        uint64_t pub = video::published();
        bool drew = pub != seen_pub_;
        seen_pub_ = pub;
        return drew;
    }

private:
    Display& d_;
    uint64_t seen_pub_ = 0;
};

}  // namespace

void start_display() { Display::get().start(); }

bool end_unpolled_by_display() {
    Display* d = started_display.load();
    return d && d->end_unpolled();
}

bool sdl_available(std::string& error) { return Display::get().ready(error); }

std::unique_ptr<Host> make_sdl(const Settings& s, std::string& error) {
    Display& d = Display::get();
    if (!d.ready(error)) return nullptr;
    // KEWO_SCALE given: that scale; else the largest that fits the display.
    const char* given = std::getenv("KEWO_SCALE");
    d.attach(given && *given ? s.scale : 0);
    return std::make_unique<ProgramSide>("sdl", std::make_unique<SdlViewer>(d), Pace::window);
}

}  // namespace pc::hosts

namespace pc::hosts {

void frame_argb(int width, int height, std::vector<uint8_t>& indices, std::vector<uint32_t>& out) {
    out.resize(std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0)));
    Screen s = screen();
    if (s.on && s.width == width && s.height == height) {
        compose(indices, true);
        uint32_t rgb[256];
        for (int i = 0; i < 256; ++i) rgb[i] = video::rgb(i);
        for (int i = 0; i < 256; ++i) rgb[i] |= 0xFF000000u;
        std::size_t n = std::min(indices.size(), out.size()), i = 0;
        const uint8_t* in = indices.data();
        uint32_t* o = out.data();
        // Eight indices a load, written out: the default build does not
        // unroll, and the optimised one's vector gathers are slower still.
        for (; i + 8 <= n; i += 8) {
            uint64_t v;
            std::memcpy(&v, in + i, 8);
            uint32_t* d = o + i;
            d[0] = rgb[v & 0xFF], d[1] = rgb[(v >> 8) & 0xFF], d[2] = rgb[(v >> 16) & 0xFF];
            d[3] = rgb[(v >> 24) & 0xFF], d[4] = rgb[(v >> 32) & 0xFF], d[5] = rgb[(v >> 40) & 0xFF];
            d[6] = rgb[(v >> 48) & 0xFF], d[7] = rgb[v >> 56];
        }
        for (; i < n; ++i) o[i] = rgb[in[i]];
    } else {
        std::fill(out.begin(), out.end(), 0xFF000000u);
    }
}

}  // namespace pc::hosts

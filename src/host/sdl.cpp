// The SDL2 host: the PC's screen in a window, the pointer and keys as the
// mouse driver's and the keyboard's input.
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "../pc/keynames.h"
#include "cp437.h"
#include "hosts.h"
#include "idle.h"
#include "script.h"
#include "view.h"

namespace pc::hosts {
namespace {

using Clock = std::chrono::steady_clock;

// The longest rest of an idle poll; input ends it at once.
constexpr int rest_ms = 4;
constexpr auto pump_interval = std::chrono::milliseconds(1);
// A button change waits for the program to read the one before it, so a
// quick click is not lost on a program that reads only the state; but not
// longer than this, for a program that never reads the mouse.
constexpr auto button_hold = std::chrono::milliseconds(50);

std::string program_name() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "KEWO";
    path[n] = '\0';
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

void init_video_hints() {
    // Ctrl+C stays with the PC's own handler.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

// Nothing else in the process uses SDL.
void release_sdl() {
    if (SDL_WasInit(0) == 0) SDL_Quit();
}

bool same_cursor(const mouse::Cursor& a, const mouse::Cursor& b) {
    if (a.shown != b.shown) return false;
    if (!a.shown) return true;
    return a.x == b.x && a.y == b.y && a.hotx == b.hotx && a.hoty == b.hoty &&
           std::memcmp(a.screen_mask, b.screen_mask, sizeof a.screen_mask) == 0 &&
           std::memcmp(a.cursor_mask, b.cursor_mask, sizeof a.cursor_mask) == 0;
}

// Keys that are not text: SDL key -> the PC key of that name.
struct NamedKey {
    SDL_Keycode sym;
    const char* name;
    bool keypad;  // only without Num Lock
};
constexpr NamedKey named_keys[] = {
    {SDLK_RETURN, "Enter", false},    {SDLK_KP_ENTER, "Enter", false},
    {SDLK_ESCAPE, "Esc", false},      {SDLK_BACKSPACE, "Backspace", false},
    {SDLK_TAB, "Tab", false},         {SDLK_UP, "Up", false},
    {SDLK_DOWN, "Down", false},       {SDLK_LEFT, "Left", false},
    {SDLK_RIGHT, "Right", false},     {SDLK_HOME, "Home", false},
    {SDLK_END, "End", false},         {SDLK_PAGEUP, "PgUp", false},
    {SDLK_PAGEDOWN, "PgDn", false},   {SDLK_INSERT, "Insert", false},
    {SDLK_DELETE, "Delete", false},   {SDLK_F1, "F1", false},
    {SDLK_F2, "F2", false},           {SDLK_F3, "F3", false},
    {SDLK_F4, "F4", false},           {SDLK_F5, "F5", false},
    {SDLK_F6, "F6", false},           {SDLK_F7, "F7", false},
    {SDLK_F8, "F8", false},           {SDLK_F9, "F9", false},
    {SDLK_F10, "F10", false},         {SDLK_F11, "F11", false},
    {SDLK_F12, "F12", false},         {SDLK_KP_8, "Up", true},
    {SDLK_KP_2, "Down", true},        {SDLK_KP_4, "Left", true},
    {SDLK_KP_6, "Right", true},       {SDLK_KP_7, "Home", true},
    {SDLK_KP_1, "End", true},         {SDLK_KP_9, "PgUp", true},
    {SDLK_KP_3, "PgDn", true},        {SDLK_KP_0, "Insert", true},
    {SDLK_KP_PERIOD, "Delete", true},
};

void push_key(const KeyCode& k) {
    if (k.extended) keyboard::push_extended(k.code);
    else keyboard::push_char(k.code);
}

void snapshot() {
    char name[32];
    for (int i = 0; i < 1000; ++i) {
        std::snprintf(name, sizeof name, "kewo-snap-%03d.png", i);
        if (access(name, F_OK) == 0) continue;
        if (save_png(name, true)) std::fprintf(stderr, "saved %s\n", name);
        else std::fprintf(stderr, "cannot write %s\n", name);
        return;
    }
    std::fprintf(stderr, "no free snapshot name: kewo-snap-000.png to kewo-snap-999.png all exist\n");
}

class Sdl final : public Host {
public:
    explicit Sdl(const Settings& s) : scale_(s.scale), title_(program_name()) {}
    ~Sdl() override {
        close();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        release_sdl();
    }
    const char* name() const override { return "sdl"; }

    void open(int width, int height) override {
        sw_ = width;
        sh_ = height;
        if (!window_ && !create_window()) return;
        if (frame_) SDL_DestroyTexture(frame_);
        frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   sw_, sh_);
        if (frame_) SDL_SetTextureScaleMode(frame_, SDL_ScaleModeNearest);
        argb_.assign(std::size_t(sw_) * sh_, 0);
        layout();
        mouse::Cursor c = mouse::cursor();
        host_x_ = c.x;
        host_y_ = c.y;
        must_present_ = true;
        present(Clock::now());
    }

    void close() override {
        if (prescaled_) SDL_DestroyTexture(prescaled_);
        if (frame_) SDL_DestroyTexture(frame_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        prescaled_ = frame_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
        mouse_queue_.clear();
        pointer_hidden_ = false;
    }

    void poll(Poll kind) override {
        // Asking the display for events costs system calls; a program polling
        // without pause would spend its time there, so ask at most once a
        // millisecond (a rest asks too, and wakes at once on input).
        auto now = Clock::now();
        bool fed = false;
        if (now - pumped_at_ >= pump_interval) {
            pumped_at_ = now;
            fed = pump();
        } else {
            fed = feed_mouse();
        }
        fed |= script::on_poll(kind);
        follow_program();
        now = Clock::now();
        bool drew = present_if_due(now);
        if (idler_.rest(!fed && !drew)) rest(now);
    }

    void wait_key() override {
        while (!quit_requested()) {
            bool fed = pump();
            fed |= script::on_wait_key();
            follow_program();
            auto now = Clock::now();
            present_if_due(now);
            if (keyboard::waiting() > 0 || quit_requested()) return;
            if (!fed) rest(now);
        }
    }

private:
    bool create_window() {
        window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   640 * scale_, 480 * scale_, SDL_WINDOW_RESIZABLE);
        if (window_) {
            renderer_ = SDL_CreateRenderer(window_, -1, 0);
            if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        }
        if (!window_ || !renderer_) {
            std::fprintf(stderr, "cannot open a window: %s\n", SDL_GetError());
            close();
            return false;
        }
        SDL_DisplayMode mode;
        int display = SDL_GetWindowDisplayIndex(window_);
        if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
            frame_interval_ = std::chrono::microseconds(1000000 / mode.refresh_rate);
        SDL_StartTextInput();
        return true;
    }

    // Where the picture goes in the window as it is now.
    void layout() {
        if (!renderer_) return;
        int ow = 0, oh = 0;
        if (SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0) SDL_GetWindowSize(window_, &ow, &oh);
        Rect shown = fit(ow, oh);
        int pw = 0, ph = 0;
        prescale_size(sw_, sh_, shown, pw, ph);
        bool exact = pw == shown.w && ph == shown.h;
        shown_ = shown;
        if (prescaled_) SDL_DestroyTexture(prescaled_);
        prescaled_ = nullptr;
        // At a whole-number scale the frame goes straight to the window.
        if (!exact && SDL_RenderTargetSupported(renderer_)) {
            prescaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_TARGET, pw, ph);
            if (prescaled_) SDL_SetTextureScaleMode(prescaled_, SDL_ScaleModeLinear);
        }
        if (frame_) SDL_SetTextureScaleMode(frame_, prescaled_ || exact ? SDL_ScaleModeNearest
                                                                        : SDL_ScaleModeLinear);
        must_present_ = true;
    }

    // ------------------------------------------------------------ input

    bool pump() {
        bool fed = false;
        SDL_Event e;
        while (SDL_PollEvent(&e)) fed |= dispatch(e);
        return feed_mouse() || fed;
    }

    bool dispatch(const SDL_Event& e) {
        switch (e.type) {
        case SDL_QUIT: request_quit(); return true;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) layout();
            must_present_ = true;
            return false;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET: must_present_ = true; return false;
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (window_ && e.motion.windowID == SDL_GetWindowID(window_)) mouse_queue_.push_back(e);
            return false;
        case SDL_KEYDOWN: return key_down(e.key.keysym);
        case SDL_TEXTINPUT: return text(e.text.text);
        default: return false;
        }
    }

    bool key_down(const SDL_Keysym& k) {
        if (k.sym == SDLK_PRINTSCREEN) {
            snapshot();
            return true;
        }
        for (const NamedKey& n : named_keys) {
            if (n.sym != k.sym || (n.keypad && (k.mod & KMOD_NUM))) continue;
            KeyCode code;
            if (key_by_name(n.name, code)) push_key(code);
            return true;
        }
        // Letters with Ctrl make no text; they are the control codes 1-26.
        if ((k.mod & KMOD_CTRL) && !(k.mod & KMOD_ALT) && k.sym >= SDLK_a && k.sym <= SDLK_z) {
            keyboard::push_char(uint8_t(k.sym - SDLK_a + 1));
            return true;
        }
        return false;
    }

    bool text(const char* utf8) {
        std::string_view s(utf8, strnlen(utf8, SDL_TEXTINPUTEVENT_TEXT_SIZE));
        bool fed = false;
        for (std::size_t p = 0; p < s.size();) {
            char32_t c = 0;
            uint8_t code = 0;
            if (next_utf8(s, p, c) && to_cp437(c, code)) {
                keyboard::push_char(code);
                fed = true;
            }
        }
        return fed;
    }

    // Pointer events in order; see button_hold.
    bool feed_mouse() {
        bool fed = false;
        auto now = Clock::now();
        while (!mouse_queue_.empty()) {
            if (button_pending_) {
                if (mouse::unread() && now - button_at_ < button_hold) break;
                button_pending_ = false;
            }
            SDL_Event e = mouse_queue_.front();
            mouse_queue_.pop_front();
            if (e.type == SDL_MOUSEMOTION) {
                fed |= pointer_at(e.motion.x, e.motion.y);
                continue;
            }
            int which = e.button.button == SDL_BUTTON_LEFT    ? 0
                        : e.button.button == SDL_BUTTON_RIGHT  ? 1
                        : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                               : -1;
            if (which < 0) continue;
            pointer_at(e.button.x, e.button.y);
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            mouse::button(which, down);
            if (down && probe) probe(Probe::press);
            button_pending_ = true;
            button_at_ = now;
            fed = true;
        }
        return fed;
    }

    bool pointer_at(int wx, int wy) {
        int sx = 0, sy = 0;
        to_screen(shown_, sw_, sh_, wx, wy, sx, sy);
        mouse::Cursor c = mouse::cursor();
        if (sx == c.x && sy == c.y) return false;
        mouse::move(sx, sy);
        c = mouse::cursor();  // as the driver clamped it
        host_x_ = c.x;
        host_y_ = c.y;
        return true;
    }

    // The program placed the cursor itself: the host pointer goes there too.
    void follow_program() {
        if (!window_) return;
        mouse::Cursor c = mouse::cursor();
        if (c.x == host_x_ && c.y == host_y_) return;
        host_x_ = c.x;
        host_y_ = c.y;
        if (!(SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS)) return;
        int wx = 0, wy = 0;
        to_window(shown_, sw_, sh_, c.x, c.y, wx, wy);
        SDL_WarpMouseInWindow(window_, wx, wy);
    }

    // ------------------------------------------------------------ output

    bool changed() const {
        Screen s = screen();
        return must_present_ || s.generation != generation_ || !same_cursor(mouse::cursor(), cursor_);
    }

    bool present_if_due(Clock::time_point now) {
        if (!window_ || !changed()) return false;
        if (now - presented_at_ < frame_interval_) {
            deferred_ = true;
            return false;
        }
        present(now);
        return true;
    }

    void present(Clock::time_point now) {
        if (!renderer_ || !frame_) return;
        Screen s = screen();
        generation_ = s.generation;
        cursor_ = mouse::cursor();
        must_present_ = false;
        deferred_ = false;
        presented_at_ = now;
        frame_argb(sw_, sh_, indices_, argb_);
        SDL_UpdateTexture(frame_, nullptr, argb_.data(), sw_ * 4);
        // Over the window the driver's cursor stands in for the host's.
        bool hide = cursor_.shown;
        if (hide != pointer_hidden_) {
            SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
            pointer_hidden_ = hide;
        }
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_Rect dst{shown_.x, shown_.y, shown_.w, shown_.h};
        if (prescaled_ && SDL_SetRenderTarget(renderer_, prescaled_) == 0) {
            SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
            SDL_SetRenderTarget(renderer_, nullptr);
            SDL_RenderCopy(renderer_, prescaled_, nullptr, &dst);
        } else {
            SDL_RenderCopy(renderer_, frame_, nullptr, &dst);
        }
        SDL_RenderPresent(renderer_);
        if (probe) probe(Probe::presented);
    }

    // Nothing new: wait for input a little, but not past a deferred frame.
    void rest(Clock::time_point now) {
        int ms = rest_ms;
        if (deferred_) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                presented_at_ + frame_interval_ - now).count();
            ms = int(std::clamp<long>(left, 0, rest_ms));
        }
        if (!mouse_queue_.empty()) ms = std::min(ms, 1);
        SDL_Event e;
        if (ms > 0 && SDL_WaitEventTimeout(&e, ms)) dispatch(e);
    }

    int scale_;
    std::string title_;
    int sw_ = 640, sh_ = 480;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* frame_ = nullptr;      // the screen at its true size
    SDL_Texture* prescaled_ = nullptr;  // see prescale_size; null at whole-number scales
    Rect shown_;
    std::vector<uint8_t> indices_;
    std::vector<uint32_t> argb_;

    uint64_t generation_ = ~uint64_t(0);
    mouse::Cursor cursor_;
    bool must_present_ = true, deferred_ = false, pointer_hidden_ = false;
    Clock::time_point presented_at_{};
    Clock::time_point pumped_at_{};
    Clock::duration frame_interval_ = std::chrono::microseconds(1000000 / 60);

    std::deque<SDL_Event> mouse_queue_;
    bool button_pending_ = false;
    Clock::time_point button_at_{};
    int host_x_ = 0, host_y_ = 0;  // where the host last put the driver's position

    Idler idler_{8, Clock::duration::zero()};
};

}  // namespace

void (*probe)(Probe) = nullptr;

void frame_argb(int width, int height, std::vector<uint8_t>& indices, std::vector<uint32_t>& out) {
    out.resize(std::size_t(std::max(width, 0)) * std::max(height, 0));
    Screen s = screen();
    if (s.on && s.width == width && s.height == height) {
        compose(indices, true);
        uint32_t rgb[16];
        current_rgb(rgb);
        std::size_t n = std::min(indices.size(), out.size());
        for (std::size_t i = 0; i < n; ++i) out[i] = 0xFF000000u | rgb[indices[i] & 0x0F];
    } else {
        std::fill(out.begin(), out.end(), 0xFF000000u);
    }
}

bool sdl_available(std::string& error) {
    init_video_hints();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    release_sdl();
    return true;
}

std::unique_ptr<Host> make_sdl(const Settings& s, std::string& error) {
    init_video_hints();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    return std::make_unique<Sdl>(s);
}

}  // namespace pc::hosts

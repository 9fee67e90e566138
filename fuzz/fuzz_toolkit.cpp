// Sequences of toolkit calls: windows with any coordinates and strings,
// controls past their slots, drawing of records with any contents, showing
// and hiding in any order, and click polling with host-side mouse input.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kewo/mouse.h"
#include "kewo/window.h"
#include "pc/dos.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "reader.h"

namespace {

using kewofuzz::Reader;

[[noreturn]] void fail(const char* what, int a, int b) {
    std::fprintf(stderr, "fuzz_toolkit: %s (%d, %d)\n", what, a, b);
    std::abort();
}

constexpr std::size_t most_windows = 48;
constexpr uint8_t mouse_vector = 0x33;
constexpr uint8_t real_driver_vector = 0x60;   // a user vector, free here

// Sits on 33h in front of the real driver and passes every request on, so
// host-side input reaches the toolkit as a program sees it. Position reads
// report the buttons only while the input's budget lasts; after that every
// button is up for ever, which ends any loop waiting for a release.
struct Gate {
    int reads_left = 0;

    static void entry(REGS& r, SREGS& s, void* ctx) {
        auto* self = static_cast<Gate*>(ctx);
        uint16_t fn = r.x.ax;
        int86x(real_driver_vector, &r, &r, &s);
        if (fn == 3) {
            if (self->reads_left > 0)
                --self->reads_left;
            else
                r.x.bx = 0;
        }
    }
};

struct Session {
    Reader& in;
    Gate& gate;
    std::vector<HWND> windows;   // in creation order; parents come first
    bool opened = false;
    // A parent chain looped by poke() is drawn 256 levels deep on every
    // Show; a few such calls per input keep each run well inside the
    // timeout without losing any order of calls.
    int shows_left = 8;
    Window before{};   // a record's copy, to see what a call changed

    HWND pick() {
        if (windows.empty()) return nullptr;
        // Now and then a null window, which every call must take.
        uint8_t k = in.u8();
        if (k == 0xFF) return nullptr;
        return windows[k % windows.size()];
    }

    void create_window() {
        if (windows.size() >= most_windows) return;
        int16_t x = in.i16(), y = in.i16(), x1 = in.i16(), y1 = in.i16();
        std::string title = in.text();
        HWND parent = in.flag() ? pick() : nullptr;
        windows.push_back(CreateWindow(x, y, x1, y1, in.flag() ? nullptr : title.c_str(), parent));
    }

    void create_control(uint8_t kind) {
        HWND w = pick();
        int16_t x = in.i16(), y = in.i16();
        std::string txt = in.text();
        const char* t = in.flag() ? nullptr : txt.c_str();
        // Several at once, so a kind fills up past its slots.
        int times = 1 + in.u8() % 20;
        for (int i = 0; i < times; ++i) {
            // A kind whose counter names no slot takes nothing more, and a
            // write past the slots would stay inside the record, out of
            // the sanitizer's sight: compare the whole record instead.
            int16_t used = !w ? 0 : kind % 4 == 0 ? w->t : kind % 4 == 1 ? w->b : kind % 4 == 2 ? w->c : w->e;
            bool full = w && (used < 0 || used >= KEWO_SLOTS);
            if (full) std::memcpy(&before, w, sizeof before);
            HWND back = nullptr;
            switch (kind % 4) {
            case 0: back = CreateText(w, x, y, t); break;
            case 1: back = CreateButton(w, x, y, t); break;
            case 2: back = CreateCheck(w, x, y, t); break;
            default: back = CreateEnter(w, x, y); break;
            }
            if (back != w) fail("a Create call returned another window", kind % 4, used);
            if (full && std::memcmp(&before, w, sizeof before) != 0)
                fail("a full kind of control changed the record", kind % 4, used);
        }
    }

    // Overwrites fields a program might fill itself: counters, flags, corners.
    void poke() {
        HWND w = pick();
        if (!w) return;
        int16_t v = in.i16();
        switch (in.u8() % 13) {
        case 0: w->t = v; break;
        case 1: w->b = v; break;
        case 2: w->c = v; break;
        case 3: w->st = v; break;
        case 4: w->sb = v; break;
        case 5: w->sc = v; break;
        case 6: w->active = v; break;
        case 7: w->x = v; break;
        case 8: w->y1 = v; break;
        case 9: std::memset(w->title, in.u8(), sizeof w->title); break;   // no NUL at all
        case 10: w->parent = pick(); break;   // itself or a later one: a loop
        case 11: std::memset(w->Button[in.u8() % KEWO_SLOTS].txt, in.u8(), KEWO_TEXT); break;
        default: std::memset(w->Text[in.u8() % KEWO_SLOTS].txt, in.u8(), KEWO_TEXT); break;
        }
    }

    // A record with any contents: a window's slot or zeros, then fields
    // replaced and the caption possibly without a NUL.
    template <class Rec>
    Rec record(Rec (Window::*slots)[KEWO_SLOTS]) {
        Rec r{};
        HWND w = pick();
        if (w && in.flag()) r = (w->*slots)[in.u8() % KEWO_SLOTS];
        if (in.flag()) {
            r.x = in.i16();
            r.y = in.i16();
            r.i = in.i16();
            r.active = in.i16();
        }
        if (in.flag()) std::memset(r.txt, in.u8(), KEWO_TEXT);
        return r;
    }

    void draw_record(uint8_t which) {
        switch (which % 4) {
        case 0: case 1: {
            Button b = record(&Window::Button);
            if (in.flag()) {
                b.x1 = in.i16();
                b.y1 = in.i16();
            }
            if (which % 4 == 0)
                DrawButton(b);
            else
                (void)ButtonInvert(b);
            break;
        }
        case 2: DrawCheck(record(&Window::Check)); break;
        default: DrawRadio(record(&Window::Radio)); break;
        }
    }

    void mouse_call() {
        switch (in.u8() % 9) {
        case 0: OpenMouse(); break;
        case 1: CloseMouse(); break;
        case 2: ShowMouse(); break;
        case 3: HideMouse(); break;
        case 4: { int16_t a = in.i16(), b = in.i16(), c = in.i16(); SetMouseLimits(a, b, c, in.i16()); break; }
        case 5: { int16_t x = in.i16(); SetMousePosition(x, in.i16()); break; }
        case 6: ReadMouseUp(); break;
        case 7: {
            // Exactly the 32 words the driver reads, nothing behind them.
            auto* shape = static_cast<unsigned char*>(std::malloc(64));
            for (int i = 0; i < 64; ++i) shape[i] = in.u8();
            int16_t hx = in.i16(), hy = in.i16();
            ChangeMouse(in.flag() ? nullptr : shape, hx, hy);
            std::free(shape);
            break;
        }
        default: ReadMouseDown(); break;
        }
    }

    void poll_clicks(bool one) {
        HWND w = pick();
        gate.reads_left = in.u8() % 16;
        if (one) {
            int16_t k = in.flag() ? int16_t(in.u8() % KEWO_SLOTS) : in.i16();
            bool outside = k < 0 || k >= KEWO_SLOTS;
            if (outside && w) std::memcpy(&before, w, sizeof before);
            int16_t clicked = ButtonClicked(w, k);
            if (outside && clicked != 0) fail("ButtonClicked answered 1 for no slot", k, clicked);
            if (outside && w && std::memcmp(&before, w, sizeof before) != 0)
                fail("ButtonClicked changed the record for no slot", k, 0);
        } else {
            CheckEvents(w);
        }
    }

    void step() {
        switch (in.u8() % 16) {
        case 0: case 1: create_window(); break;
        case 2: case 3: create_control(in.u8()); break;
        case 4: if (shows_left > 0) --shows_left, Show(pick()); break;
        case 5: if (shows_left > 0) --shows_left, Hide(pick()); break;
        case 6: DrawWindow(pick()); break;
        case 7: draw_record(in.u8()); break;
        case 8: poll_clicks(true); break;
        case 9: poll_clicks(false); break;
        case 10: { int x = in.i16(); pc::mouse::move(x, in.i16()); break; }
        case 11: { int which = in.u8() % 4; pc::mouse::button(which, in.flag()); break; }
        case 12: mouse_call(); break;
        case 13: poke(); break;
        case 14:
            if (!opened) OpenGraph();
            opened = true;
            break;
        default: {
            // Click and release on a button of a window: the usual path.
            HWND w = pick();
            if (!w) break;
            const Button& b = w->Button[in.u8() % KEWO_SLOTS];
            pc::mouse::move(b.x + 1 + in.u8() % 8, b.y + 1 + in.u8() % 8);
            pc::mouse::button(0, true);
            gate.reads_left = in.u8() % 8;
            CheckEvents(w);
            pc::mouse::button(0, false);
            break;
        }
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kewofuzz::use_quiet_host();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pc::reset();
    Mouse = MouseStruc{};
    pc::set_vector(real_driver_vector, pc::vector(mouse_vector));
    Gate gate;
    Reader in(data, size);
    std::vector<HWND> windows;
    {
        pc::VectorHook hook(mouse_vector, &Gate::entry, &gate);
        Session s{in, gate, {}};
        while (!in.empty()) s.step();
        windows = std::move(s.windows);
    }
    // Children were created after their parents: free newest first.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) free(*it);
    return 0;
}

// Building windows and controls: positions, counts and flags, the parent's
// active flag, what stays zero, the bounds of strings and slots, and the
// allocator's end of the program when the heap runs out.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "child.h"
#include "kewo/window.h"
#include "pc/graphics.h"
#include "pc/machine.h"

#ifdef KEWO_SANITIZED
// The sanitizer's allocator reserves its own address space, so a lowered
// address-space limit cannot make it fail; a size cap does the same job.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1:max_allocation_size_mb=512"; }
#endif

namespace {

struct Freer {
    void operator()(Window* w) const { std::free(w); }
};
using Owned = std::unique_ptr<Window, Freer>;

// A whole window's bytes, for "nothing else changed" checks.
std::unique_ptr<Window> snapshot(const Window* w) {
    auto copy = std::make_unique<Window>();
    std::memcpy(copy.get(), w, sizeof(Window));
    return copy;
}

// The first byte offset where two windows differ, or -1.
long first_difference(const Window* a, const Window* b) {
    auto* pa = reinterpret_cast<const unsigned char*>(a);
    auto* pb = reinterpret_cast<const unsigned char*>(b);
    for (std::size_t i = 0; i < sizeof(Window); ++i)
        if (pa[i] != pb[i]) return long(i);
    return -1;
}

// A window as the toolkit should make it: zero everywhere but the members
// CreateWindow sets.
std::unique_ptr<Window> expected_new(int16_t x, int16_t y, int16_t x1, int16_t y1, const char* title,
                                     HWND parent) {
    auto w = std::make_unique<Window>();
    std::memset(w.get(), 0, sizeof(Window));
    std::strcpy(w->title, title);
    w->parent = parent;
    w->x = x;
    w->y = y;
    w->x1 = x1;
    w->y1 = y1;
    w->active = 1;
    return w;
}

TEST(CreateWindow, NewWindowIsZeroButWhatItIsGiven) {
    // Dirty a freed block of the window's size, so memory that was not
    // zero-filled would show.
    void* dirty = std::malloc(sizeof(Window));
    std::memset(dirty, 0xAA, sizeof(Window));
    std::free(dirty);

    Owned w(CreateWindow(105, 105, 300, 300, "Test", nullptr));
    ASSERT_NE(w, nullptr);
    auto want = expected_new(105, 105, 300, 300, "Test", nullptr);
    EXPECT_EQ(first_difference(w.get(), want.get()), -1);
}

TEST(CreateWindow, ParentBecomesInactiveAndPlacesNothing) {
    Owned other(CreateWindow(400, 10, 500, 100, "Other", nullptr));
    Owned top(CreateWindow(105, 105, 300, 300, "Test", nullptr));
    auto other_before = snapshot(other.get());
    auto top_before = snapshot(top.get());

    Owned child(CreateWindow(5, 5, 200, 200, "Test", top.get()));
    // Absolute: the parent at (105, 105) plays no part in the rectangle.
    auto want = expected_new(5, 5, 200, 200, "Test", top.get());
    EXPECT_EQ(first_difference(child.get(), want.get()), -1);
    top_before->active = 0;
    EXPECT_EQ(first_difference(top.get(), top_before.get()), -1);
    EXPECT_EQ(first_difference(other.get(), other_before.get()), -1);

    // A top-level window leaves every other window alone.
    auto child_before = snapshot(child.get());
    Owned lone(CreateWindow(0, 0, 10, 10, "", nullptr));
    EXPECT_EQ(lone->active, 1);
    EXPECT_EQ(first_difference(child.get(), child_before.get()), -1);
    EXPECT_EQ(child->active, 1);
}

// The demo's windows and controls: what each call stores and where.
TEST(CreateControls, DemoLayout) {
    Owned test(CreateWindow(105, 105, 300, 300, "Test", nullptr));
    HWND win = CreateWindow(5, 5, 200, 200, "Test", test.get());
    Owned owner(win);
    EXPECT_EQ(CreateText(win, 6, 60, "Hallo"), win);
    EXPECT_EQ(CreateText(win, 6, 70, "Hi"), win);
    EXPECT_EQ(CreateButton(win, 6, 170, "Exit Demo"), win);
    EXPECT_EQ(CreateButton(win, 100, 170, "Bug?"), win);
    EXPECT_EQ(CreateCheck(win, 6, 100, "Run"), win);

    struct Case {
        char kind;   // t, b, c
        int slot;
        const char* txt;
        int16_t x, y, x1, y1;   // x1, y1 for buttons only
    };
    const Case cases[] = {
        {'t', 0, "Hallo", 11, 65, 0, 0},
        {'t', 1, "Hi", 11, 75, 0, 0},
        {'b', 0, "Exit Demo", 11, 175, 95, 189},
        {'b', 1, "Bug?", 105, 175, 149, 189},
        {'c', 0, "Run", 11, 105, 0, 0},
    };
    for (const Case& c : cases) {
        const char* txt = nullptr;
        int16_t x = 0, y = 0, x1 = 0, y1 = 0, i = 0, active = 0;
        if (c.kind == 't') {
            const Text& t = win->Text[c.slot];
            txt = t.txt, x = t.x, y = t.y, active = t.active;
        } else if (c.kind == 'b') {
            const Button& b = win->Button[c.slot];
            txt = b.txt, x = b.x, y = b.y, x1 = b.x1, y1 = b.y1, i = b.i, active = b.active;
        } else {
            const Check& k = win->Check[c.slot];
            txt = k.txt, x = k.x, y = k.y, i = k.i, active = k.active;
        }
        std::string where = std::string(1, c.kind) + "[" + std::to_string(c.slot) + "] " + c.txt;
        EXPECT_STREQ(txt, c.txt) << where;
        EXPECT_EQ(x, c.x) << where;
        EXPECT_EQ(y, c.y) << where;
        EXPECT_EQ(x1, c.x1) << where;
        EXPECT_EQ(y1, c.y1) << where;
        EXPECT_EQ(i, 0) << where;
        EXPECT_EQ(active, 0) << where;
    }
    struct Count {
        const char* name;
        int16_t got, want;
    };
    const Count counts[] = {
        {"t", win->t, 2}, {"st", win->st, 1}, {"b", win->b, 2},   {"sb", win->sb, 1},
        {"c", win->c, 1}, {"sc", win->sc, 1}, {"r", win->r, 0},   {"sr", win->sr, 0},
        {"e", win->e, 0}, {"se", win->se, 0}, {"ap", win->ap, 0}, {"ac", win->ac, 0},
        {"active", win->active, 1},
    };
    for (const Count& c : counts) EXPECT_EQ(c.got, c.want) << c.name;
    EXPECT_EQ(test->active, 0);
    EXPECT_EQ(win->parent, test.get());
    EXPECT_EQ(win->x, 5);
    EXPECT_EQ(win->y1, 200);
}

// Adding a control changes its own slot, its count and its flag, and
// nothing else: earlier slots, the rectangle and the unused members stay.
TEST(CreateControls, EachAddTouchesOnlyItsSlotCountAndFlag) {
    Owned win(CreateWindow(20, 30, 400, 300, "W", nullptr));
    HWND w = win.get();
    // Some of every kind first, so the adds below are not the first ones.
    CreateText(w, 1, 1, "a");
    CreateButton(w, 2, 2, "b");
    CreateCheck(w, 3, 3, "c");
    CreateEnter(w, 4, 4);

    struct Case {
        const char* name;
        void (*add)(HWND);
        void (*expect)(Window&);
    };
    const Case cases[] = {
        {"text", [](HWND h) { CreateText(h, -5, 7, "Label"); },
         [](Window& e) {
             std::strcpy(e.Text[1].txt, "Label");
             e.Text[1].x = 15;
             e.Text[1].y = 37;
             e.t = 2;
         }},
        {"button", [](HWND h) { CreateButton(h, 10, 20, "OK"); },
         [](Window& e) {
             std::strcpy(e.Button[1].txt, "OK");
             e.Button[1].x = 30;
             e.Button[1].y = 50;
             e.Button[1].x1 = 30 + 16 + 12;
             e.Button[1].y1 = 64;
             e.b = 2;
         }},
        {"button with empty caption", [](HWND h) { CreateButton(h, 0, 0, ""); },
         [](Window& e) {
             e.Button[2].x = 20;
             e.Button[2].y = 30;
             e.Button[2].x1 = 32;   // 12 wide, 14 high
             e.Button[2].y1 = 44;
             e.b = 3;
         }},
        {"check", [](HWND h) { CreateCheck(h, 6, 100, "Run"); },
         [](Window& e) {
             std::strcpy(e.Check[1].txt, "Run");
             e.Check[1].x = 26;
             e.Check[1].y = 130;
             e.c = 2;
         }},
        {"enter, stored as given", [](HWND h) { CreateEnter(h, 7, 9); },
         [](Window& e) {
             e.Enter[1].x = 7;
             e.Enter[1].y = 9;
             e.e = 2;
         }},
    };
    for (const Case& c : cases) {
        auto want = snapshot(w);
        c.expect(*want);
        c.add(w);
        long at = first_difference(w, want.get());
        EXPECT_EQ(at, -1) << c.name << ": first wrong byte at offset " << at;
    }
    EXPECT_EQ(w->st, 1);
    EXPECT_EQ(w->sb, 1);
    EXPECT_EQ(w->sc, 1);
    EXPECT_EQ(w->se, 0);
}

TEST(CreateControls, FirstOfAKindSetsItsFlag) {
    struct Case {
        const char* name;
        void (*add)(HWND);
        int16_t Window::*count;
        int16_t Window::*flag;   // null: the kind has none that CreateX sets
    };
    const Case cases[] = {
        {"text", [](HWND h) { CreateText(h, 0, 0, "x"); }, &Window::t, &Window::st},
        {"button", [](HWND h) { CreateButton(h, 0, 0, "x"); }, &Window::b, &Window::sb},
        {"check", [](HWND h) { CreateCheck(h, 0, 0, "x"); }, &Window::c, &Window::sc},
        {"enter", [](HWND h) { CreateEnter(h, 0, 0); }, &Window::e, nullptr},
    };
    for (const Case& c : cases) {
        Owned win(CreateWindow(0, 0, 100, 100, "", nullptr));
        c.add(win.get());
        EXPECT_EQ(win.get()->*c.count, 1) << c.name;
        if (c.flag) {
            EXPECT_EQ(win.get()->*c.flag, 1) << c.name;
        }
        c.add(win.get());
        EXPECT_EQ(win.get()->*c.count, 2) << c.name;
        if (c.flag) {
            EXPECT_EQ(win.get()->*c.flag, 1) << c.name;
        }
        EXPECT_EQ(win->se, 0) << c.name;
    }
}

// Past its 16 slots a kind takes nothing more: same handle, window unchanged.
TEST(CreateControls, SeventeenthControlIsNotAdded) {
    struct Case {
        const char* name;
        HWND (*add)(HWND, int16_t);
        int16_t Window::*count;
    };
    const Case cases[] = {
        {"text", [](HWND h, int16_t k) { return CreateText(h, k, k, "t"); }, &Window::t},
        {"button", [](HWND h, int16_t k) { return CreateButton(h, k, k, "b"); }, &Window::b},
        {"check", [](HWND h, int16_t k) { return CreateCheck(h, k, k, "c"); }, &Window::c},
        {"enter", [](HWND h, int16_t k) { return CreateEnter(h, k, k); }, &Window::e},
    };
    for (const Case& c : cases) {
        Owned win(CreateWindow(0, 0, 100, 100, "", nullptr));
        HWND w = win.get();
        for (int16_t k = 0; k < KEWO_SLOTS; ++k) ASSERT_EQ(c.add(w, k), w) << c.name << " #" << k;
        ASSERT_EQ(w->*c.count, KEWO_SLOTS) << c.name;
        auto before = snapshot(w);
        EXPECT_EQ(c.add(w, 99), w) << c.name;
        EXPECT_EQ(w->*c.count, KEWO_SLOTS) << c.name;
        EXPECT_EQ(first_difference(w, before.get()), -1) << c.name;
    }
}

// Titles and captions: up to 254 characters are kept whole, longer ones are
// cut to 254 and never written past the array; a null string is empty.
TEST(CreateStrings, BoundedToTheirArrays) {
    const std::string s254(254, 'A'), s255(255, 'B'), s400(400, 'C');
    struct Case {
        const char* name;
        const char* in;
        std::string stored;
    };
    const Case cases[] = {
        {"254", s254.c_str(), s254},
        {"255", s255.c_str(), s255.substr(0, 254)},
        {"400", s400.c_str(), s400.substr(0, 254)},
        {"empty", "", ""},
        {"null", nullptr, ""},
    };
    for (const Case& c : cases) {
        Owned win(CreateWindow(10, 10, 100, 100, c.in, nullptr));
        HWND w = win.get();
        // Sentinels in the next slot of each kind, where a long copy would run.
        w->Text[1].txt[0] = 'S';
        w->Button[1].txt[0] = 'S';
        w->Check[1].txt[0] = 'S';
        CreateText(w, 0, 0, c.in);
        CreateButton(w, 0, 0, c.in);
        CreateCheck(w, 0, 0, c.in);
        const char* arrays[] = {w->title, w->Text[0].txt, w->Button[0].txt, w->Check[0].txt};
        for (const char* a : arrays) {
            EXPECT_EQ(std::strlen(a), c.stored.size()) << c.name;
            EXPECT_EQ(std::string(a), c.stored) << c.name;
        }
        // The members right after each array are intact.
        EXPECT_EQ(w->parent, nullptr) << c.name;
        const int16_t xy[] = {w->Text[0].x, w->Text[0].y, w->Button[0].x, w->Button[0].y,
                              w->Check[0].x, w->Check[0].y};
        for (int16_t v : xy) EXPECT_EQ(v, 10) << c.name;
        EXPECT_EQ(w->Text[1].txt[0], 'S') << c.name;
        EXPECT_EQ(w->Button[1].txt[0], 'S') << c.name;
        EXPECT_EQ(w->Check[1].txt[0], 'S') << c.name;
        // The button's width follows the caption it holds.
        EXPECT_EQ(w->Button[0].x1, int16_t(10 + 8 * c.stored.size() + 12)) << c.name;
    }
}

// The allocator's failure path, in a child whose address space is too small
// for the request: graphics closed first, one line, exit code 1.
TEST(KEWOcalloc, EndsTheProgramWhenTheHeapRunsOut) {
    kewotest::ChildResult r = kewotest::run_child([] {
        int16_t drv = DETECT, mode = 0;
        registerbgidriver(EGAVGA_driver);
        initgraph(&drv, &mode, "");
        std::atexit([] { std::fprintf(stderr, "graphics %s", pc::screen().on ? "on" : "off"); });
#ifndef KEWO_SANITIZED
        long pages = 0;
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
            std::fclose(f);
        }
        // What the child already maps, and room for a little more, but far
        // less than the 2 GiB asked for below.
        rlim_t room = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (256u << 20);
        rlimit lim{room, room};
        if (setrlimit(RLIMIT_AS, &lim) != 0) std::fprintf(stderr, "setrlimit failed ");
#endif
        void* p = KEWOcalloc(32767, 65535);
        std::printf("returned %p\n", p);
    });
    EXPECT_EQ(r.out, "Not enough memory!\n");
    EXPECT_EQ(r.status, 1) << "signal " << r.signal << ", stderr: " << r.err;
    // Last on standard error (a sanitizer may warn before it): graphics was
    // already closed when the program ended.
    EXPECT_TRUE(r.err.ends_with("graphics off")) << r.err;
}

TEST(KEWOcalloc, GivesZeroFilledBlocks) {
    struct Case {
        int16_t h;
        uint16_t bytes;
    };
    const Case cases[] = {{1, 1}, {3, 1000}, {100, 65535}};
    for (const Case& c : cases) {
        std::size_t n = std::size_t(c.h) * c.bytes;
        // Dirty a freed block of the size first, so a block not zero-filled shows.
        void* dirty = std::malloc(n);
        std::memset(dirty, 0x5C, n);
        std::free(dirty);
        auto* p = static_cast<unsigned char*>(KEWOcalloc(c.h, c.bytes));
        ASSERT_NE(p, nullptr) << c.h << " x " << c.bytes;
        std::size_t nonzero = 0;
        for (std::size_t i = 0; i < n; ++i) nonzero += p[i] != 0;
        EXPECT_EQ(nonzero, 0u) << c.h << " x " << c.bytes;
        std::free(p);
    }
}

// A negative count can never be had: the same end as an exhausted heap.
TEST(KEWOcalloc, NegativeCountEndsTheProgram) {
    kewotest::ChildResult r = kewotest::run_child([] {
        void* p = KEWOcalloc(-1, 16);
        std::printf("returned %p\n", p);
    });
    EXPECT_EQ(r.out, "Not enough memory!\n");
    EXPECT_EQ(r.status, 1) << "signal " << r.signal;
}

}  // namespace

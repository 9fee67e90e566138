// In-process figures on the headless host, each against the plain memory
// operation that bounds it: showing the demo's window chain, converting one
// frame for the window, drawing text, and remapping an expanded-memory page.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "host/hosts.h"
#include "kewo/ems.h"
#include "kewo/mouse.h"
#include "kewo/window.h"
#include "pc/dos.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "timing.h"

using namespace kewobench;

namespace {

// The windows of the demo, built as apps/test.cpp builds them.
HWND demo_chain() {
    HWND test = CreateWindow(105, 105, 300, 300, "Test", NULL);
    HWND w = CreateWindow(5, 5, 200, 200, "Test", test);
    w = CreateText(w, 6, 60, "Hallo");
    w = CreateText(w, 6, 70, "Hi");
    w = CreateButton(w, 6, 170, "Exit Demo");
    w = CreateButton(w, 100, 170, "Bug?");
    w = CreateCheck(w, 6, 100, "Run");
    return w;
}

// Distinct screen pixels each filled shape of the log paints, so the
// baseline writes exactly as many bytes; text is left out.
long painted_pixels(const std::vector<pc::GraphOp>& log, int w, int h) {
    std::vector<uint8_t> hit(std::size_t(w) * h);
    long total = 0;
    auto mark = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        uint8_t& m = hit[std::size_t(y) * w + x];
        if (!m) ++total;
        m = 1;
    };
    for (const pc::GraphOp& op : log) {
        if (op.args.size() != 4) continue;
        int x0 = op.args[0], y0 = op.args[1], x1 = op.args[2], y1 = op.args[3];
        if (op.name != "bar" && op.name != "rectangle" && op.name != "line") continue;
        std::fill(hit.begin(), hit.end(), 0);
        if (op.name == "line") {
            int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
            for (int i = 0; i <= n; ++i) {
                double t = n ? double(i) / n : 0;
                mark(int(std::lround(x0 + t * (x1 - x0))), int(std::lround(y0 + t * (y1 - y0))));
            }
            continue;
        }
        int l = std::min(x0, x1), r = std::max(x0, x1), t = std::min(y0, y1), b = std::max(y0, y1);
        for (int y = t; y <= b; ++y)
            for (int x = l; x <= r; ++x)
                if (op.name == "bar" || y == t || y == b || x == l || x == r) mark(x, y);
    }
    return total;
}

// A fresh headless host for each sample: a loop of nothing but drawing looks
// to the host like a program spinning without input, which it lets rest.
void fresh_host() { pc::set_host(pc::hosts::make_headless(pc::settings())); }

void show_chain() {
    HWND win = demo_chain();
    HWND test = win->parent;
    fresh_host();
    pc::oplog_start();
    Show(win);
    long pixels = painted_pixels(pc::oplog_stop(), getmaxx() + 1, getmaxy() + 1);

    std::vector<uint8_t> target(static_cast<std::size_t>(pixels));
    const int samples = 2001;
    std::vector<double> s, b;
    for (int i = 0; i < samples; ++i) {
        fresh_host();
        auto t0 = Clock::now();
        Show(win);
        s.push_back(ns_since(t0));
        t0 = Clock::now();
        std::memset(target.data(), i & 0x0F, target.size());
        clobber(target.data());
        b.push_back(ns_since(t0));
    }
    char what[64];
    std::snprintf(what, sizeof what, "memset of %ld bytes", pixels);
    report("show-chain", median(s), what, median(b));
    free(win);
    free(test);
}

void frame() {
    SetMousePosition(320, 240);  // the cursor in the middle of the frame
    std::vector<uint8_t> indices;
    std::vector<uint32_t> out;
    int w = getmaxx() + 1, h = getmaxy() + 1;
    std::vector<uint32_t> copy(std::size_t(w) * h), from(copy.size(), 0xFF123456u);
    Pair p = measure(
        301, 1, [&] { pc::hosts::frame_argb(w, h, indices, out); clobber(out.data()); },
        [&] {
            std::memcpy(copy.data(), from.data(), copy.size() * 4);
            clobber(copy.data());
        });
    char what[64];
    std::snprintf(what, sizeof what, "memcpy of %zu bytes", copy.size() * 4);
    report("frame-argb", p.subject_ns, what, p.baseline_ns);
}

void text() {
    static const char thirty[] = "The quick brown fox jumps over";  // 30 characters
    static_assert(sizeof thirty == 31);
    std::vector<uint8_t> buf(std::size_t(640) * 8);
    Pair p = measure(
        1001, 20, [&] { outtextxy(10, 400, thirty); },
        [&] {
            // 8x8 bytes per character, row by row, as a glyph cell lies in a frame.
            for (int c = 0; c < 30; ++c)
                for (int row = 0; row < 8; ++row)
                    for (int col = 0; col < 8; ++col) buf[std::size_t(row) * 640 + c * 8 + col] = uint8_t(c);
            clobber(buf.data());
        });
    report("outtextxy-per-char", p.subject_ns / 30, "64-byte write per char", p.baseline_ns / 30);
}

void ems() {
    if (EMSbaseaddress() == 0) {
        std::printf("ems-map: skipped, no expanded-memory manager (KEWO_EMS_PAGES=0)\n");
        return;
    }
    int16_t handle = KEWO_EMSalloc(2 * EMS_PAGE_BYTES);
    std::vector<uint8_t> a(EMS_PAGE_BYTES, 1), b(EMS_PAGE_BYTES);
    int page = 0;
    int failures = 0;
    Pair p = measure(
        1001, 20,
        [&] {
            page ^= 1;  // a different page each time, so every call really remaps
            if (EMSmap(0, handle, int16_t(page)) != 0) ++failures;
        },
        [&] {
            std::memcpy(b.data(), a.data(), a.size());
            clobber(b.data());
        });
    EMSfree(handle);
    if (failures) {
        std::printf("ems-map: FAILED, %d remaps answered an error\n", failures);
        return;
    }
    report("ems-map", p.subject_ns, "memcpy of 16384 bytes", p.baseline_ns);
}

double cpu_ns() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// A program waiting for the vertical retrace the way they did, spinning on
// port 3DAh: its CPU share over 30 frames, beside a loop that computes.
void retrace_wait() {
    auto share = [](auto&& body) {
        double c0 = cpu_ns();
        auto t0 = Clock::now();
        body();
        return (cpu_ns() - c0) / ns_since(t0);
    };
    double waiting = share([] {
        for (int frame = 0; frame < 30; ++frame) {
            while (inportb(0x3DA) & 8) {}
            while (!(inportb(0x3DA) & 8)) {}
        }
    });
    double busy = share([] {
        auto end = Clock::now() + std::chrono::milliseconds(400);
        unsigned n = 0;
        while (Clock::now() < end) clobber(&++n);
    });
    std::printf("retrace-wait-cpu: %.1f%% of a core waiting for 30 retraces on port 3DAh  baseline busy loop %.1f%%  ratio %.3fx\n",
                100 * waiting, 100 * busy, busy > 0 ? waiting / busy : 0.0);
    std::fflush(stdout);
}

}  // namespace

int main() {
    if (pc::settings().video != "headless") {
        std::fprintf(stderr, "bench_draw: run it with KEWO_VIDEO=headless\n");
        return 2;
    }
    OpenGraph();
    OpenMouse();
    ShowMouse();
    show_chain();
    frame();
    text();
    ems();
    retrace_wait();
    closegraph();
    return 0;
}

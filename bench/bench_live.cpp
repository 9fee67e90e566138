// Programs of the shapes DOS programs have, in the SDL window (scripts/run-bench
// runs it under its own X server):
//  - first-frame: from exec to the first frame presented, after initgraph,
//    beside a bare SDL window of the same size showing its first frame
//    (bare_window);
//  - putpixel: 100,000 putpixel calls with the display thread presenting
//    them as they come, beside the same calls headless (a child run each);
//  - kbhit-compute: a computation that calls kbhit() every 50 us or so of
//    work, beside the same computation without polling.
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "host/hosts.h"
#include "pc/conio.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "timing.h"

using namespace kewobench;

namespace {

long long mono_ns() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

std::mutex m;
std::condition_variable cv;
bool presented = false;
long long presented_at = 0;

void on_probe(pc::hosts::Probe what, const pc::video::Frame*) {
    if (what != pc::hosts::Probe::presented) return;
    std::lock_guard<std::mutex> hold(m);
    if (!presented) presented_at = mono_ns();
    presented = true;
    cv.notify_all();
}

// Runs `argv` with KEWO_BENCH_T0 set to the moment of its exec; returns
// the number it prints on standard output (negative: it failed).
double child(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::string t0 = "KEWO_BENCH_T0=" + std::to_string(mono_ns());
        putenv(const_cast<char*>(t0.c_str()));
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, std::size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || out.empty()) return -1;
    return std::atof(out.c_str());
}

// Child: initgraph, then the first presented frame.
int first_frame_child() {
    long long t0 = std::atoll(std::getenv("KEWO_BENCH_T0") ? std::getenv("KEWO_BENCH_T0") : "0");
    pc::hosts::probe = on_probe;
    int gd = DETECT, gm = 0;
    initgraph(&gd, &gm, "");
    bool got;
    {
        std::unique_lock<std::mutex> hold(m);
        got = cv.wait_for(hold, std::chrono::seconds(10), [] { return presented; });
    }
    pc::hosts::probe = nullptr;
    long long at = presented_at;
    closegraph();
    if (!got) return 1;
    std::printf("%lld\n", at - t0);
    return 0;
}

// Child: the putpixel run; prints its time.
int putpixel_child() {
    int gd = DETECT, gm = 0;
    initgraph(&gd, &gm, "");
    std::vector<double> runs;
    for (int r = 0; r < 7; ++r) {
        auto t0 = Clock::now();
        for (int i = 0; i < 100000; ++i) putpixel(i % 640, (i / 640) % 480, (i + r) % 15 + 1);
        runs.push_back(ns_since(t0));
    }
    closegraph();
    std::printf("%.0f\n", median(runs));
    return 0;
}

volatile unsigned long sink;

// About 50 us of work that calls nothing.
void work() {
    unsigned long h = sink;
    for (int i = 0; i < 20000; ++i) h = h * 2654435761u + unsigned(i);
    sink = h;
}

void kbhit_figure() {
    int gd = DETECT, gm = 0;
    initgraph(&gd, &gm, "");
    auto polling = [] {
        for (int i = 0; i < 2000; ++i) {
            work();
            if (kbhit()) getch();
        }
    };
    auto plain = [] {
        for (int i = 0; i < 2000; ++i) work();
    };
    Pair p = measure(15, 1, polling, plain);
    closegraph();
    double speed = p.baseline_ns / p.subject_ns;
    std::printf("kbhit-compute: %s  baseline the same work without polling %s  ratio %.3fx (%.1f%% of "
                "the speed; kbhit every %s of work)\n",
                duration(p.subject_ns).c_str(), duration(p.baseline_ns).c_str(), p.subject_ns / p.baseline_ns,
                100 * speed, duration(p.baseline_ns / 2000).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "first-frame-child") return first_frame_child();
    if (mode == "putpixel-child") return putpixel_child();
    if (mode == "kbhit") {
        kbhit_figure();
        return 0;
    }
    if (mode == "first-frame" && argc > 2) {
        std::vector<double> kewo, bare;
        for (int i = 0; i < 11; ++i) {
            double a = child({argv[0], "first-frame-child"}, {"KEWO_VIDEO=sdl", "KEWO_SCALE=1"});
            double b = child({argv[2], "640", "480", "0"}, {});
            if (a < 0 || b < 0) {
                std::printf("first-frame: FAILED, a run showed no frame\n");
                return 1;
            }
            kewo.push_back(a);
            bare.push_back(b);
        }
        report("first-frame", median(kewo), "bare SDL window of 640x480", median(bare));
        return 0;
    }
    if (mode == "putpixel") {
        std::vector<double> live, headless;
        for (int i = 0; i < 5; ++i) {
            double a = child({argv[0], "putpixel-child"}, {"KEWO_VIDEO=sdl", "KEWO_SCALE=1"});
            double b = child({argv[0], "putpixel-child"}, {"KEWO_VIDEO=headless"});
            if (a < 0 || b < 0) {
                std::printf("putpixel-live: FAILED, a run ended badly\n");
                return 1;
            }
            live.push_back(a);
            headless.push_back(b);
        }
        report("putpixel-live", median(live), "the same 100000 calls headless", median(headless));
        return 0;
    }
    std::fprintf(stderr, "usage: bench_live first-frame BARE_WINDOW | putpixel | kbhit\n");
    return 2;
}

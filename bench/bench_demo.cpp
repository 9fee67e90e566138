// The demo as a person meets it, run as a child process:
//  - the "Bug?" / "OK" cycle driven by a script, in cycles per second, from
//    the difference between a run of N cycles and a run of none; beside the
//    same number of Show + Hide of the box done in this process;
//  - idle: the share of one core the demo takes while it waits 5 s with no
//    input, in the window (when DISPLAY names an X server) and headless,
//    beside a child that spins for as long.
//
//   bench_demo PATH-OF-TEST
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "host/hosts.h"
#include "kewo/mouse.h"
#include "kewo/window.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "timing.h"

extern char** environ;

using namespace kewobench;

namespace {

struct Run {
    int status = -1;     // exit status, -1 when killed or not started
    double wall_s = 0;   // from fork to reaping
    double cpu_s = 0;    // user + system time of the child, from wait4
    // CPU time and wall time from the settle mark to SIGINT, read from the
    // child's CPU clock while it runs; start-up and exit left out.
    double waiting_cpu_s = 0, waiting_wall_s = 0;
};

// CPU time of a running process, all its threads; -1 when it cannot be read.
double cpu_of(pid_t pid) {
    clockid_t id;
    timespec t;
    if (clock_getcpuclockid(pid, &id) != 0 || clock_gettime(id, &t) != 0) return -1;
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

// Runs `path` with our environment less every KEWO_ setting plus `env`, output
// discarded. With `interrupt_after_s` > 0 it gets SIGINT (the PC's Ctrl+C)
// `settle_s` + `interrupt_after_s` after its start, and its CPU time over the
// last `interrupt_after_s` is read too; it is killed if still running
// `limit_s` seconds after its start.
Run run(const std::string& path, const std::vector<std::string>& env, double interrupt_after_s,
        double settle_s = 0, double limit_s = 60) {
    std::vector<std::string> keep;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "KEWO_", 5) != 0) keep.push_back(*e);
    keep.insert(keep.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (std::string& s : keep) envp.push_back(s.data());
    envp.push_back(nullptr);

    Run r;
    auto t0 = Clock::now();
    pid_t pid = fork();
    if (pid < 0) return r;
    if (pid == 0) {
        FILE* null = std::fopen("/dev/null", "r+");
        if (null) {
            dup2(fileno(null), 0);
            dup2(fileno(null), 1);
            dup2(fileno(null), 2);
        }
        char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
        execve(path.c_str(), argv, envp.data());
        _exit(127);
    }
    bool interrupted = false, settled = false;
    double cpu0 = 0, at0 = 0;
    int st = 0;
    rusage ru{};
    for (;;) {
        pid_t got = wait4(pid, &st, WNOHANG, &ru);
        if (got == pid) break;
        double t = ns_since(t0) / 1e9;
        if (interrupt_after_s > 0 && !settled && t >= settle_s) {
            cpu0 = cpu_of(pid);
            at0 = t;
            settled = true;
        }
        if (interrupt_after_s > 0 && !interrupted && t >= settle_s + interrupt_after_s) {
            double cpu1 = cpu_of(pid);
            r.waiting_wall_s = ns_since(t0) / 1e9 - at0;
            r.waiting_cpu_s = cpu0 >= 0 && cpu1 >= 0 ? cpu1 - cpu0 : -1;
            kill(pid, SIGINT);
            interrupted = true;
        }
        if (t >= limit_s) {
            kill(pid, SIGKILL);
            wait4(pid, &st, 0, &ru);
            break;
        }
        usleep(200);
    }
    r.wall_s = ns_since(t0) / 1e9;
    r.cpu_s = seconds(ru.ru_utime) + seconds(ru.ru_stime);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

std::string write_file(const std::string& dir, const std::string& name, const std::string& text) {
    std::string path = dir + "/" + name;
    std::ofstream(path) << text;
    return path;
}

// The pixels are the demo's own; the tests of the demo click the same.
const char* click_bug = "click 127 182\n";
const char* click_ok = "click 214 197\n";
const char* click_exit = "click 50 182\n";

double median_run_s(const std::string& test, const std::string& script, int repeats, bool& ok) {
    std::vector<double> v;
    for (int i = 0; i < repeats; ++i) {
        Run r = run(test, {"KEWO_VIDEO=headless", "KEWO_SCRIPT=" + script}, 0);
        if (r.status != 0) ok = false;
        v.push_back(r.wall_s);
    }
    return median(v);
}

void demo_cycles(const std::string& test, const std::string& dir) {
    const int n = 2000, repeats = 5;
    std::string many;
    for (int i = 0; i < n; ++i) many += std::string(click_bug) + click_ok;
    std::string with = write_file(dir, "cycles.txt", many + click_exit);
    std::string without = write_file(dir, "none.txt", click_exit);
    bool ok = true;
    double t_n = median_run_s(test, with, repeats, ok);
    double t_0 = median_run_s(test, without, repeats, ok);
    if (!ok) {
        std::printf("demo-cycle: FAILED, %s did not end with status 0 under its script\n", test.c_str());
        return;
    }

    // The same box over the same chain, shown and hidden as the dialog does.
    HWND top = CreateWindow(105, 105, 300, 300, "Test", NULL);
    HWND win = CreateWindow(5, 5, 200, 200, "Test", top);
    CreateText(win, 6, 60, "Hallo");
    CreateText(win, 6, 70, "Hi");
    CreateButton(win, 6, 170, "Exit Demo");
    CreateButton(win, 100, 170, "Bug?");
    CreateCheck(win, 6, 100, "Run");
    Show(win);
    HWND box = CreateWindow(120, 120, 350, 220, "A bug", win);
    CreateText(box, 20, 30, "Now you can see the bug");
    CreateButton(box, 80, 70, "OK");
    std::vector<double> cycle;
    for (int i = 0; i < n * repeats; ++i) {
        // A fresh host each time: see bench_draw.cpp.
        pc::set_host(pc::hosts::make_headless(pc::settings()));
        auto t0 = Clock::now();
        Show(box);
        Hide(box);
        cycle.push_back(ns_since(t0));
    }
    double per_cycle_s = (t_n - t_0) / n;
    double base_s = median(cycle) / 1e9;
    std::printf("demo-cycle: %.0f cycles/s (%s each, %d cycles: %.2f s, none: %.2f s)  "
                "baseline Show+Hide in-process %.0f cycles/s (%s each)  ratio %.1fx\n",
                per_cycle_s > 0 ? 1 / per_cycle_s : 0.0, duration(per_cycle_s * 1e9).c_str(), n, t_n,
                t_0, base_s > 0 ? 1 / base_s : 0.0, duration(base_s * 1e9).c_str(),
                base_s > 0 ? per_cycle_s / base_s : 0.0);
    std::fflush(stdout);
    free(box);
    free(win);
    free(top);
}

double share(double cpu_s, double wall_s) { return wall_s > 0 ? 100 * cpu_s / wall_s : 0; }

// The waiting share is the figure; the whole life, start-up and exit
// included, follows it from wait4.
void idle_line(const char* name, const Run& r, const Run& busy, const char* how) {
    double waiting = share(r.waiting_cpu_s, r.waiting_wall_s);
    double busy_share = share(busy.cpu_s, busy.wall_s);
    std::printf("%s: %.2f%% of a core waiting (%.3f s CPU in %.2f s, %s; whole run %.2f%%: %.3f s "
                "in %.2f s)  baseline busy loop %.1f%%  ratio %.3fx\n",
                name, waiting, r.waiting_cpu_s, r.waiting_wall_s, how, share(r.cpu_s, r.wall_s),
                r.cpu_s, r.wall_s, busy_share, busy_share > 0 ? waiting / busy_share : 0.0);
    std::fflush(stdout);
}

void idle(const std::string& test, const std::string& dir) {
    const double span = 5, settle = 0.5;  // settle: start-up has ended by then
    // The busy child: spins for the span, then exits.
    Run busy;
    {
        rusage ru{};
        int st = 0;
        auto t0 = Clock::now();
        pid_t pid = fork();
        if (pid == 0) {
            volatile unsigned long spins = 0;
            while (ns_since(t0) < span * 1e9) spins = spins + 1;
            _exit(0);
        }
        wait4(pid, &st, 0, &ru);
        busy.wall_s = ns_since(t0) / 1e9;
        busy.cpu_s = seconds(ru.ru_utime) + seconds(ru.ru_stime);
        busy.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }

    const char* display = std::getenv("DISPLAY");
    if (display && *display) {
        Run r = run(test, {"KEWO_VIDEO=sdl", "SDL_VIDEODRIVER=x11"}, span, settle);
        if (r.status != 0 || r.waiting_cpu_s < 0)
            std::printf("idle-sdl: FAILED, %s in the window ended with status %d\n", test.c_str(), r.status);
        else
            idle_line("idle-sdl", r, busy, "no input");
    } else {
        std::printf("idle-sdl: skipped, no DISPLAY (scripts/run-bench starts an X server)\n");
    }

    // The script outlasts the measured span; Ctrl+C ends the run inside it.
    std::string waits = write_file(dir, "wait.txt", "wait 5000\nwait 5000\n");
    Run r = run(test, {"KEWO_VIDEO=headless", "KEWO_SCRIPT=" + waits}, span, settle);
    if (r.status != 0 || r.waiting_cpu_s < 0)
        std::printf("idle-headless: FAILED, %s ended with status %d\n", test.c_str(), r.status);
    else
        idle_line("idle-headless", r, busy, "script of waits");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_demo PATH-OF-TEST\n");
        return 2;
    }
    std::string test = argv[1];
    if (access(test.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "bench_demo: '%s' is not an executable file\n", test.c_str());
        return 2;
    }
    if (pc::settings().video != "headless") {
        std::fprintf(stderr, "bench_demo: run it with KEWO_VIDEO=headless (the demo gets its own host)\n");
        return 2;
    }
    char dir[] = "/tmp/kewo-bench.XXXXXX";
    if (!mkdtemp(dir)) {
        std::perror("bench_demo: mkdtemp");
        return 1;
    }
    OpenGraph();
    OpenMouse();
    ShowMouse();
    demo_cycles(test, dir);
    closegraph();
    idle(test, dir);
    for (const char* f : {"cycles.txt", "none.txt", "wait.txt"}) unlink((std::string(dir) + "/" + f).c_str());
    rmdir(dir);
    return 0;
}

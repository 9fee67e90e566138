#include "child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/personality.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace kewotest {
namespace {

ChildResult collect(pid_t pid, int out_fd, int err_fd, int timeout_s) {
    ChildResult r;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    int open_fds = 2;
    char buf[4096];
    while (open_fds > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            kill(pid, SIGKILL);
            break;
        }
        if (::poll(fds, 2, int(left)) <= 0) continue;
        for (auto& f : fds) {
            if (f.fd < 0 || !(f.revents & (POLLIN | POLLHUP))) continue;
            ssize_t n = read(f.fd, buf, sizeof buf);
            if (n <= 0) {
                close(f.fd);
                f.fd = -1;
                --open_fds;
            } else {
                (&f == &fds[0] ? r.out : r.err).append(buf, std::size_t(n));
            }
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0) close(f.fd);
    int st = 0;
    rusage ru{};
    wait4(pid, &st, 0, &ru);
    r.maxrss_kb = ru.ru_maxrss;
    if (WIFEXITED(st)) r.status = WEXITSTATUS(st);
    if (WIFSIGNALED(st)) r.signal = WTERMSIG(st);
    return r;
}

// Forks with standard output and error captured; the child runs `body` and
// exits 0 if body returns.
ChildResult spawn(const std::function<void()>& body, int timeout_s) {
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return {};
    // Only our own streams: flushing all of them would wait for the lock of
    // any stream another thread is reading (a popen'ed command, say).
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        body();
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(0);
    }
    close(out[1]);
    close(err[1]);
    return collect(pid, out[0], err[0], timeout_s);
}

}  // namespace

ChildResult run_child(const std::function<void()>& body, int timeout_s) {
    return spawn(body, timeout_s);
}

ChildResult run_program(const std::string& path, const std::vector<std::string>& env,
                        int timeout_s, bool fixed_layout) {
    // Everything the child needs is built before the fork: a test may run
    // this from a thread, and a forked child of a threaded process must not
    // allocate (another thread may have held the allocator's lock).
    std::vector<std::string> entries;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e, name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& o : env) replaced |= o.compare(0, name.size() + 1, name + "=") == 0;
        if (!replaced) entries.push_back(entry);
    }
    entries.insert(entries.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (auto& e : entries) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string prog = path;
    char* argv[] = {prog.data(), nullptr};
    return spawn(
        [&] {
            int devnull = open("/dev/null", O_RDONLY);
            dup2(devnull, 0);
            if (fixed_layout) personality(ADDR_NO_RANDOMIZE);
            execve(prog.c_str(), argv, envp.data());
            _exit(127);
        },
        timeout_s);
}

}  // namespace kewotest

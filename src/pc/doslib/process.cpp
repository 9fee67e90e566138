// spawn* of process.h: another program run as a child, waited for or not,
// or in place of this one.
#include <cerrno>
#include <cstdarg>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dos/process.h>

// Runs a program in one of three modes: P_OVERLAY replaces this process, P_WAIT returns the
// child's exit status and P_NOWAIT its process id. The forms that take a variable argument list
// build an array with collect first, the others pass on the caller's array, and all of them end in
// run. Failure is -1 with errno set.
extern "C" char** environ;

namespace {
int run(int mode, const char* path, char* const argv[], char* const envp[], bool search) {
    if (!path || !argv) {
        errno = EINVAL;
        return -1;
    }
    // A null envp stands for this process's own environment, which the forms without an e rely on.
    char* const* env = envp ? envp : environ;
    if (mode == P_OVERLAY) {
        if (search) execvpe(path, argv, env);
        else execve(path, argv, env);
        // Reached only when exec fails, with errno already set by it.
        return -1;
    }
    if (mode != P_WAIT && mode != P_NOWAIT) {
        errno = EINVAL;
        return -1;
    }
    pid_t pid = 0;
    int err = search ? posix_spawnp(&pid, path, nullptr, nullptr, argv, env)
                     : posix_spawn(&pid, path, nullptr, nullptr, argv, env);
    // posix_spawn returns its error number, so it is copied to errno for the caller.
    if (err) {
        errno = err;
        return -1;
    }
    if (mode == P_NOWAIT) return int(pid);
    int status = 0;
    // A signal can interrupt the wait; giving up then would lose the status and leave the child
    // unreaped.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A child killed by signal 9 gives 137.
    return 128 + WTERMSIG(status);
}

// The argument list after arg0, up to its null pointer; then, for the e
// forms, the environment.
std::vector<char*> collect(const char* arg0, va_list ap, char*** envp) {
    std::vector<char*> args{const_cast<char*>(arg0)};
    // A null arg0 already ends the list, so nothing after it is read, not even an environment.
    if (arg0)
        while (char* a = va_arg(ap, char*)) args.push_back(a);
    args.push_back(nullptr);
    if (envp) *envp = arg0 ? va_arg(ap, char**) : nullptr;
    return args;
}
}  // namespace

extern "C" {

int spawnv(int mode, const char* path, char* const argv[]) { return run(mode, path, argv, nullptr, false); }
int spawnvp(int mode, const char* path, char* const argv[]) { return run(mode, path, argv, nullptr, true); }
int spawnve(int mode, const char* path, char* const argv[], char* const envp[]) {
    return run(mode, path, argv, envp, false);
}
int spawnvpe(int mode, const char* path, char* const argv[], char* const envp[]) {
    return run(mode, path, argv, envp, true);
}

int spawnl(int mode, const char* path, const char* arg0, ...) {
    va_list ap;
    va_start(ap, arg0);
    auto args = collect(arg0, ap, nullptr);
    va_end(ap);
    return run(mode, path, args.data(), nullptr, false);
}

int spawnlp(int mode, const char* path, const char* arg0, ...) {
    va_list ap;
    va_start(ap, arg0);
    auto args = collect(arg0, ap, nullptr);
    va_end(ap);
    return run(mode, path, args.data(), nullptr, true);
}

int spawnle(int mode, const char* path, const char* arg0, ...) {
    va_list ap;
    va_start(ap, arg0);
    char** env = nullptr;
    auto args = collect(arg0, ap, &env);
    va_end(ap);
    return run(mode, path, args.data(), env, false);
}

}  // extern "C"

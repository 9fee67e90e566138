// Runs code in a child process and reports what it printed and how it ended,
// for paths that end the program.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kewotest {

struct ChildResult {
    int status = -1;       // exit status, or -1 when it did not exit normally
    int signal = 0;        // the signal that ended it, if one did
    std::string out;       // everything written to standard output
    std::string err;       // everything written to standard error
    long maxrss_kb = 0;    // the child's peak resident memory
};

// Forks; the child runs `body` and
// exits 0 if body returns. Gives up on the child after `timeout_s` seconds.
ChildResult run_child(const std::function<void()>& body, int timeout_s = 30);

// Runs a program with extra environment entries ("NAME=value") and standard
// input closed, capturing its output the same way. `fixed_layout` turns
// address-space randomisation off for it, so peak memory repeats exactly.
ChildResult run_program(const std::string& path, const std::vector<std::string>& env,
                        int timeout_s = 60, bool fixed_layout = false);

}  // namespace kewotest

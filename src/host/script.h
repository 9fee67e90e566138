// Scripted input: KEWO_SCRIPT=FILE feeds a program steps under either host.
// A step is taken only once the program consumed the one before and waits
// for input again, so a script plays the same on a fast or a slow machine.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "../pc/keynames.h"
#include "pc/machine.h"

namespace pc::hosts::script {

struct Step {
    enum class Kind { move, down, up, press, key, hold, release, wait, snap, expect, close };
    Kind kind = Kind::close;
    int line = 0;          // in the file, for messages
    int x = 0, y = 0;      // move, press (a click's first half), expect
    int button = 0;        // down, up, press: 0 left, 1 right, 2 middle
    KeyCode key;           // key, and each character of `type`
    int ms = 0;            // wait
    int colour = 0;        // expect
    std::string file;      // snap
};

// Parses a script's text; `name` prefixes messages ("NAME:LINE: ...").
// Returns an empty string, or the first error, with `out` then unspecified.
std::string parse(const std::string& text, const std::string& name, std::vector<Step>& out);

// Reads and parses the file once at start-up; empty string or the error.
std::string load(const std::string& path);
bool active();
// While the script waits out a `wait` step, the time it ends; else the
// zero time point. A host may rest until then: no step can come before.
std::chrono::steady_clock::time_point waiting_until();

// The program looks for input, before the PC answers. Takes the next step
// when it is due; true when the step gave the program input.
bool on_poll(Poll kind);
// getch found nothing and blocks: the program waits for a key for certain.
bool on_wait_key();

// The program's thread leaves the PC (the end of an outermost PC call).
// For a program that never looks for input: a `wait` is taken here, and
// once its time has passed the steps after it that give no input (snap,
// expect, another wait) and `close`, as long as the program made no look
// since the wait began.
void on_call();

}  // namespace pc::hosts::script

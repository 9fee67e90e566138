// The script parser with any text: it must never crash, and what it returns
// must hold what a run relies on: an error is one line naming the script and
// a line of it; steps carry values the host can feed unchecked; blanks in
// front of a step mean nothing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "script.h"

namespace {

namespace script = pc::hosts::script;

[[noreturn]] void fail(const std::string& what, const std::string& detail) {
    std::fprintf(stderr, "fuzz_script: %s: %s\n", what.c_str(), detail.c_str());
    std::abort();
}

// Counts a last line that has no newline, while a newline at the very end starts no further line:
// "a\nb" gives 2, "a\n" gives 1 and empty text gives 0. With 0 lines, check_error and check_step
// reject whatever line number they are given.
int lines_of(const std::string& text) {
    int n = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        ++n;
        std::size_t nl = text.find('\n', at);
        if (nl == std::string::npos) break;
        at = nl + 1;
    }
    return n;
}

void check_error(const std::string& err, const std::string& name, int lines) {
    if (err.find('\n') != std::string::npos) fail("error is more than one line", err);
    if (err.compare(0, name.size() + 1, name + ":") != 0) fail("error does not start with the name", err);
    // For "fuzz.txt:3: text" this points at the 3, and strtol must then stop at the second colon.
    // If end equals p, there was no number at all. A number too big for long comes back as
    // LONG_MAX or LONG_MIN, so the range test still rejects it.
    const char* p = err.c_str() + name.size() + 1;
    char* end = nullptr;
    long line = std::strtol(p, &end, 10);
    if (end == p || *end != ':' || line < 1 || line > lines) fail("error names no line of the script", err);
}

void check_step(const script::Step& s, int lines) {
    using K = script::Step::Kind;
    std::string at = "line " + std::to_string(s.line);
    if (s.line < 1 || s.line > lines) fail("step from no line of the script", at);
    switch (s.kind) {
    case K::move:
    case K::press:
        if (s.x < INT16_MIN || s.x > INT16_MAX || s.y < INT16_MIN || s.y > INT16_MAX)
            fail("position outside 16 bits", at);
        break;
    case K::expect:
        // The position has only a lower bound here; the colour must fit 0 to 255.
        if (s.x < 0 || s.y < 0 || s.colour < 0 || s.colour > 255) fail("expect out of range", at);
        break;
    case K::wait:
        if (s.ms < 0 || s.ms > 3600000) fail("wait out of range", at);
        break;
    case K::snap:
        if (s.file.empty()) fail("snap without a file", at);
        break;
    default:
        break;
    }
    // Stands outside the switch because three kinds share the button; a press has its position
    // checked above and its button here.
    if ((s.kind == K::down || s.kind == K::up || s.kind == K::press) && (s.button < 0 || s.button > 2))
        fail("no such button", at);
}

bool same(const script::Step& a, const script::Step& b) {
    return a.kind == b.kind && a.line == b.line && a.x == b.x && a.y == b.y && a.button == b.button &&
           a.key.extended == b.key.extended && a.key.code == b.key.code && a.ms == b.ms &&
           a.colour == b.colour && a.file == b.file;
}

// Blanks before a line's first word change nothing, whichever blanks.
std::string indented(const std::string& text) {
    // The first line has no newline before it, so its blanks go in here. No newline is added, so
    // line numbers stay comparable: "a\nb" becomes "\f\va\n\v\fb".
    std::string out = "\f\v";
    for (char c : text) {
        out += c;
        if (c == '\n') out += "\v\f";
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built with the size, so NUL bytes in the input reach the parser.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string name = "fuzz.txt";
    std::vector<script::Step> steps;
    std::string err = script::parse(text, name, steps);
    int lines = lines_of(text);
    std::vector<script::Step> again;
    std::string err_again = script::parse(indented(text), name, again);
    // Compared before the early return below, so a script that fails in only one of its two forms
    // is caught too.
    if (err_again != err) fail("leading blanks change the error", err + " / " + err_again);
    if (!err.empty()) {
        check_error(err, name, lines);
        return 0;
    }
    // Must come before the loop, which indexes both vectors with the same k.
    if (again.size() != steps.size()) fail("leading blanks change the steps", std::to_string(steps.size()));
    for (std::size_t k = 0; k < steps.size(); ++k) {
        check_step(steps[k], lines);
        if (!same(steps[k], again[k])) fail("leading blanks change a step", "line " + std::to_string(steps[k].line));
    }
    return 0;
}

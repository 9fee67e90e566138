#include "script.h"

#include "hosts.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <sstream>

#include "../pc/devices.h"
#include "cp437.h"
#include "hosts.h"

namespace pc::hosts::script {
namespace {

using Clock = std::chrono::steady_clock;

// Looks of one kind in a row that make a loop of that kind alone.
constexpr int run_of_one_kind = 16;
// How long a program may go on once the script has nothing left to give.
constexpr auto grace = std::chrono::seconds(2);

// What the program's looks showed since the last step was taken.
struct Looks {
    // The previous keyboard look or mouse read, when it found nothing at all
    // waiting (no key, no unread mouse change); driver: none such.
    Poll last = Poll::driver;
    // Keyboard looks each followed by a mouse read, all finding nothing.
    int rounds = 0;
    // Keyboard looks in a row with no key waiting, no mouse read between
    // (an unread mouse change is the driver's to keep meanwhile).
    int keyboard_run = 0;
    // Mouse reads in a row with nothing unread, no keyboard look between.
    int mouse_run = 0;
    // Rests (delay, sleep) in a row with every key taken, while a handler of
    // the program's own is on 09h.
    int rest_run = 0;
};

struct Runner {
    bool loaded = false;
    std::string path;
    // Read a line at a time as the run goes (the whole file was checked at
    // start-up), so a long script costs no memory.
    std::FILE* file = nullptr;
    int line = 0;
    std::deque<Step> pending;  // the steps of the line being played
    Looks looks;  // since the last step that gave input
    Clock::time_point wait_until{};
    bool ended = false;  // the last step was taken and the program waits again
    Clock::time_point ended_at{};
    // For on_call: whether the program looked for input since the last
    // step; whether only steps giving no input followed the last wait (or
    // nothing was taken yet); when the last step was taken.
    bool looked = false;
    bool after_wait = true;
    Clock::time_point step_at{};
    bool in_call = false;
};

Runner& runner() {
    static Runner r;
    return r;
}

// ---------------------------------------------------------------- parsing

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// What words() splits on (isspace in the C locale); the rest of a line is
// cut after its first word with the same set, so both agree where it ends.
constexpr const char* blanks = " \t\n\v\f\r";

std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

bool whole(const std::string& w, long lo, long hi, int& out) {
    if (w.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(w.c_str(), &end, 10);
    if (*end != '\0' || errno != 0 || v < lo || v > hi) return false;
    out = int(v);
    return true;
}

bool button_name(const std::string& w, int& out) {
    std::string n = lower(w);
    if (n == "left") out = 0;
    else if (n == "right") out = 1;
    else if (n == "middle") out = 2;
    else return false;
    return true;
}

// The quoted text of a `type` step, with \" and \\ as escapes, as keys.
std::string typed_keys(const std::string& rest, std::vector<KeyCode>& keys) {
    const char* expected = "expected 'type \"TEXT\"'";
    std::size_t i = 0;
    while (i < rest.size() && std::isspace(static_cast<unsigned char>(rest[i]))) ++i;
    if (i >= rest.size() || rest[i] != '"') return expected;
    std::string text;
    bool closed = false;
    for (++i; i < rest.size(); ++i) {
        if (rest[i] == '\\' && i + 1 < rest.size() && (rest[i + 1] == '"' || rest[i + 1] == '\\')) {
            text += rest[++i];
        } else if (rest[i] == '"') {
            closed = true;
            ++i;
            break;
        } else {
            text += rest[i];
        }
    }
    if (!closed) return std::string(expected) + ": the closing quote is missing";
    for (; i < rest.size(); ++i)
        if (!std::isspace(static_cast<unsigned char>(rest[i])))
            return std::string(expected) + ": nothing may follow the closing quote";
    for (std::size_t p = 0; p < text.size();) {
        char32_t c = 0;
        uint8_t code = 0;
        if (!next_utf8(text, p, c)) return "the text is not valid UTF-8";
        if (!to_cp437(c, code)) {
            char buf[80];
            std::snprintf(buf, sizeof buf, "character U+%04X has no code-page-437 code",
                          unsigned(c));
            return buf;
        }
        keys.push_back(KeyCode{false, code});
    }
    return {};
}

// One line, without its end; appends its steps.
std::string parse_line(const std::string& raw, int line, std::vector<Step>& out) {
    std::vector<std::string> w = words(raw);
    if (w.empty() || w[0][0] == '#') return {};
    std::string op = lower(w[0]);
    Step s;
    s.line = line;
    auto args = [&](std::size_t lo, std::size_t hi) { return w.size() >= lo + 1 && w.size() <= hi + 1; };
    const long lo16 = INT16_MIN, hi16 = INT16_MAX;

    if (op == "move") {
        if (!args(2, 2) || !whole(w[1], lo16, hi16, s.x) || !whole(w[2], lo16, hi16, s.y))
            return "expected 'move X Y' with whole numbers X and Y";
        s.kind = Step::Kind::move;
        out.push_back(s);
    } else if (op == "down" || op == "up") {
        if (!args(1, 1) || !button_name(w[1], s.button))
            return "expected '" + op + " left', '" + op + " right' or '" + op + " middle'";
        s.kind = op == "down" ? Step::Kind::down : Step::Kind::up;
        out.push_back(s);
    } else if (op == "click") {
        if (!args(2, 3) || !whole(w[1], lo16, hi16, s.x) || !whole(w[2], lo16, hi16, s.y) ||
            (w.size() == 4 && !button_name(w[3], s.button)))
            return "expected 'click X Y' with whole numbers X and Y, then optionally left, right or middle";
        s.kind = Step::Kind::press;
        out.push_back(s);
        s.kind = Step::Kind::up;  // the release follows once the press was read
        out.push_back(s);
    } else if (op == "key" || op == "hold" || op == "release") {
        if (!args(1, 1)) return "expected '" + w[0] + " NAME'";
        if (!key_by_name(w[1], s.key))
            return "unknown key '" + w[1] +
                   "' (expected one character, Enter, Esc, Tab, Backspace, Space, an arrow, Home, "
                   "End, PgUp, PgDn, Insert, Delete, F1-F12, Shift, Ctrl, Alt, CapsLock, NumLock, "
                   "ScrollLock, or a key after Shift+, Ctrl+ or Alt+)";
        if (op != "key" && s.key.mods)
            return "expected '" + w[0] + " NAME' with a key alone: hold its modifier first ('hold Shift')";
        s.kind = op == "key" ? Step::Kind::key : op == "hold" ? Step::Kind::hold : Step::Kind::release;
        out.push_back(s);
    } else if (op == "type") {
        std::size_t at = raw.find_first_not_of(blanks);
        std::vector<KeyCode> keys;
        std::string err = typed_keys(raw.substr(at + w[0].size()), keys);
        if (!err.empty()) return err;
        s.kind = Step::Kind::key;
        for (const KeyCode& k : keys) {
            s.key = k;
            out.push_back(s);
        }
    } else if (op == "wait") {
        if (!args(1, 1) || !whole(w[1], 0, 3600000, s.ms))
            return "expected 'wait MS' with MS a whole number of milliseconds from 0 to 3600000";
        s.kind = Step::Kind::wait;
        out.push_back(s);
    } else if (op == "snap") {
        std::size_t at = raw.find_first_not_of(blanks);
        std::string file = raw.substr(at + w[0].size());
        file.erase(0, file.find_first_not_of(blanks));
        file.erase(file.find_last_not_of(blanks) + 1);
        if (file.size() < 5 || lower(file.substr(file.size() - 4)) != ".png")
            return "expected 'snap FILE.png'";
        s.kind = Step::Kind::snap;
        s.file = file;
        out.push_back(s);
    } else if (op == "expect") {
        if (!args(3, 3) || !whole(w[1], 0, hi16, s.x) || !whole(w[2], 0, hi16, s.y) ||
            !whole(w[3], 0, 255, s.colour))
            return "expected 'expect X Y COLOUR' with a pixel X Y and a palette index 0-15 (0-255 in mode 13h)";
        s.kind = Step::Kind::expect;
        out.push_back(s);
    } else if (op == "close") {
        if (!args(0, 0)) return "expected 'close' alone";
        s.kind = Step::Kind::close;
        out.push_back(s);
    } else {
        return "unknown step '" + w[0] +
               "' (expected move, down, up, click, key, hold, release, type, wait, snap, expect or close)";
    }
    return {};
}

// ---------------------------------------------------------------- running

bool gives_input(const Step& s) {
    switch (s.kind) {
    case Step::Kind::move:
    case Step::Kind::down:
    case Step::Kind::up:
    case Step::Kind::press:
    case Step::Kind::key:
    case Step::Kind::hold:
    case Step::Kind::release:
    case Step::Kind::close: return true;
    default: return false;
    }
}

// Whether this look finds the program back in a loop that waits, with
// everything given so far consumed; updates what the looks showed.
// - blocked in getch: it waits for a key for certain;
// - a keyboard look, then a mouse read, all finding nothing, twice round:
//   WaitBtn's loop or one like it. The step is given at the next keyboard
//   look, the loop's own. Twice, because a program may make one such pair
//   of its own after a wait (a kbhit for a scan code, a read of releases)
//   just before WaitBtn empties the keyboard, where a key would be lost;
// - a run of keyboard looks alone (kbhit spinning) or of mouse reads alone;
//   such a loop leaves the other kind's input for later.
// - with a handler of the program's own on 09h, two rests (delay) in a row
//   after the handler took every key: a game loop that reads the port.
// Any other shape waits: the step is not given early.
bool due(Looks& l, Poll kind, bool blocked_on_key) {
    bool mouse_waiting = mouse::unread();
    if (kind == Poll::rest) {
        // Other programs' rests count for nothing; a game's own handler
        // takes its keys from the port, whatever it leaves in the buffer.
        if (!keyboard::own_handler()) return false;
        if (keyboard::undelivered() || mouse_waiting) {
            l.rest_run = 0;
            return false;
        }
        return ++l.rest_run >= 2;
    }
    bool key_waiting = keyboard::waiting() > 0;
    if (blocked_on_key) return !key_waiting;
    bool round_done = kind == Poll::keyboard && l.last == Poll::mouse && l.rounds >= 2;
    if (kind == Poll::keyboard) {
        l.mouse_run = 0;
        l.keyboard_run = key_waiting ? 0 : l.keyboard_run + 1;
    } else {
        l.keyboard_run = 0;
        l.mouse_run = mouse_waiting ? 0 : l.mouse_run + 1;
    }
    if (l.keyboard_run >= run_of_one_kind || l.mouse_run >= run_of_one_kind) return true;
    if (key_waiting || mouse_waiting) {
        l.rounds = 0;
        l.last = Poll::driver;
        return false;
    }
    if (kind == Poll::mouse && l.last == Poll::keyboard) ++l.rounds;
    l.last = kind;
    return round_done;
}

std::string where(const Runner& r, const Step& s) {
    return r.path + ":" + std::to_string(s.line) + ": ";
}

void check_pixel(const Runner& r, const Step& s) {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    shown_screen(px, w, h, false);   // under the mouse cursor
    std::string at = "expect " + std::to_string(s.x) + " " + std::to_string(s.y) + ": ";
    if (s.x >= w || s.y >= h) {
        note("%s%soutside the %dx%d screen, expected colour %d\n",
                     where(r, s).c_str(), at.c_str(), w, h, s.colour);
        end_run(exit_expect_failed);
    }
    int found = px[std::size_t(s.y) * w + s.x];
    if (found != s.colour) {
        note("%s%sfound colour %d, expected colour %d\n", where(r, s).c_str(),
                     at.c_str(), found, s.colour);
        end_run(exit_expect_failed);
    }
}

void take(Runner& r, const Step& s) {
    switch (s.kind) {
    case Step::Kind::move: mouse::move_shown(s.x, s.y); break;
    case Step::Kind::down: mouse::button(s.button, true); break;
    case Step::Kind::up: mouse::button(s.button, false); break;
    case Step::Kind::press:
        mouse::move_shown(s.x, s.y);
        mouse::button(s.button, true);
        break;
    case Step::Kind::key:
        if (s.key.modifier) {
            keyboard::modifier(s.key.code, true);
            keyboard::modifier(s.key.code, false);
        } else if (s.key.by_key) {
            keyboard::press(s.key.code, s.key.extended, s.key.mods);
        } else if (s.key.extended) {
            keyboard::push_extended(s.key.code);
        } else {
            keyboard::push_char(s.key.code);
        }
        break;
    case Step::Kind::hold:
    case Step::Kind::release:
        if (s.key.modifier) keyboard::modifier(s.key.code, s.kind == Step::Kind::hold);
        else keyboard::hold(s.key.code, s.key.extended, s.kind == Step::Kind::hold);
        break;
    case Step::Kind::wait: r.wait_until = Clock::now() + std::chrono::milliseconds(s.ms); break;
    case Step::Kind::snap:
        if (!save_png(s.file, true)) {
            note("%scannot write the snapshot '%s'\n", where(r, s).c_str(),
                         s.file.c_str());
            end_run(exit_bad_setting);
        }
        break;
    case Step::Kind::expect: check_pixel(r, s); break;
    case Step::Kind::close: request_quit(); break;
    }
}

// One line without its end: 1, or 0 at the end of the file, -1 on an error.
int read_line(std::FILE* f, std::string& out) {
    out.clear();
    int c = 0;
    while ((c = std::getc(f)) != EOF && c != '\n') out += char(c);
    if (std::ferror(f)) return -1;
    if (c == EOF && out.empty()) return 0;
    if (!out.empty() && out.back() == '\r') out.pop_back();
    return 1;
}

// The run reads the file again as it goes: a read error or a line that no
// longer parses ends it as a bad script would have before it started.
const Step* upcoming(Runner& r) {
    std::string raw;
    while (r.pending.empty() && r.file) {
        int got = read_line(r.file, raw);
        if (got == 0) break;
        ++r.line;
        std::vector<Step> steps;
        std::string err = got < 0 ? std::string("cannot read the script: ") + std::strerror(errno)
                                  : parse_line(raw, r.line, steps);
        if (!err.empty()) {
            note("%s:%d: %s\n", r.path.c_str(), r.line, err.c_str());
            end_run(exit_bad_setting);
        }
        r.pending.assign(steps.begin(), steps.end());
    }
    return r.pending.empty() ? nullptr : &r.pending.front();
}

// A step taken by either path.
void taken(Runner& r, const Step& s) {
    r.looked = false;
    r.step_at = Clock::now();
    if (s.kind == Step::Kind::wait) r.after_wait = true;
    else if (gives_input(s)) r.after_wait = false;
}

// Nothing is left to give: the program has `grace` to end by itself.
void script_done(Runner& r, Clock::time_point now) {
    if (!r.ended) {
        r.ended = true;
        r.ended_at = now;
    } else if (now - r.ended_at >= grace) {
        note("%s: the script ended but the program still runs\n", r.path.c_str());
        end_run(exit_script_ended);
    }
}

bool advance(Runner& r, Poll kind, bool blocked_on_key) {
    if (!r.loaded || kind == Poll::driver) return false;
    r.looked = true;
    bool now_due = due(r.looks, kind, blocked_on_key);
    auto now = Clock::now();
    if (now < r.wait_until) {
        // The loop is judged afresh after a wait, as after any step.
        r.looks = Looks{};
        return false;
    }
    if (!now_due) return false;
    // Checks and snapshots give nothing, so the step after them may follow
    // in the same look; a step that gives input is one a look.
    while (const Step* next = upcoming(r)) {
        const Step s = *next;
        r.pending.pop_front();
        take(r, s);
        taken(r, s);
        if (gives_input(s)) {
            r.looks = Looks{};
            return true;
        }
        if (s.kind == Step::Kind::wait) {
            r.looks = Looks{};
            return false;
        }
    }
    script_done(r, now);
    return false;
}

// Steps of the call path wait this long after the last step (or the start)
// with no look: a program that looks at all has looked by then.
constexpr auto no_looks = std::chrono::milliseconds(200);

void take_at_call(Runner& r) {
    auto now = Clock::now();
    if (r.looked || now < r.wait_until || now - r.step_at < no_looks || !r.after_wait) return;
    while (const Step* next = upcoming(r)) {
        const Step s = *next;
        bool quiet = s.kind == Step::Kind::wait || s.kind == Step::Kind::snap || s.kind == Step::Kind::expect;
        if (!quiet && s.kind != Step::Kind::close) return;   // input waits for a look
        r.pending.pop_front();
        if (s.kind == Step::Kind::close) end_run(0);   // no poll will answer a request
        take(r, s);
        taken(r, s);
        if (s.kind == Step::Kind::wait) return;
    }
    script_done(r, now);
}

}  // namespace

std::string parse(const std::string& text, const std::string& name, std::vector<Step>& out) {
    out.clear();
    std::istringstream in(text);
    int line = 0;
    for (std::string raw; std::getline(in, raw);) {
        ++line;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::string err = parse_line(raw, line, out);
        if (!err.empty()) return name + ":" + std::to_string(line) + ": " + err;
    }
    return {};
}

std::string load(const std::string& path) {
    Runner& r = runner();
    if (r.file) std::fclose(r.file);
    r = Runner{};
    std::FILE* f = std::fopen(path.c_str(), "rbe");
    if (!f) return path + ": cannot read the script: " + std::strerror(errno);
    // Every line is checked now, before the program starts.
    std::string raw;
    std::vector<Step> steps;
    int line = 0;
    for (int got = 0; (got = read_line(f, raw)) != 0;) {
        if (got < 0) {
            std::string err = path + ": cannot read the script: " + std::strerror(errno);
            std::fclose(f);
            return err;
        }
        ++line;
        steps.clear();
        std::string err = parse_line(raw, line, steps);
        if (!err.empty()) {
            std::fclose(f);
            return path + ":" + std::to_string(line) + ": " + err;
        }
    }
    std::rewind(f);
    r.file = f;
    r.path = path;
    r.loaded = true;
    r.step_at = Clock::now();
    Call::watched = true;
    return {};
}

bool active() { return runner().loaded; }

Clock::time_point waiting_until() {
    const Runner& r = runner();
    return r.loaded && Clock::now() < r.wait_until ? r.wait_until : Clock::time_point{};
}

bool on_poll(Poll kind) { return advance(runner(), kind, false); }

bool on_wait_key() { return advance(runner(), Poll::keyboard, true); }

void on_call() {
    Runner& r = runner();
    if (!r.loaded || r.in_call) return;
    r.in_call = true;   // a snapshot's own PC calls come back here
    take_at_call(r);
    r.in_call = false;
}

}  // namespace pc::hosts::script

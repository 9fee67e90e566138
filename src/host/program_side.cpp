#include "program_side.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../pc/video.h"
#include "hosts.h"
#include "script.h"

namespace pc::hosts {
namespace {

using Clock = std::chrono::steady_clock;

// A button change waits for the program to read the one before it, so a
// quick click is not lost on a program that reads only the state; but not
// longer than this, for a program that never reads the mouse.
constexpr auto button_hold = std::chrono::milliseconds(50);

}  // namespace

void (*probe)(Probe, const video::Frame*) = nullptr;

bool first_to_say_the_end() {
    static std::atomic<bool> said{false};
    static_assert(std::atomic<bool>::is_always_lock_free);
    return !said.exchange(true);
}

bool snapshot_path(std::string& path) {
    const char* dir = std::getenv("KEWO_SNAPSHOTS");
    std::string prefix = dir && *dir ? std::string(dir) + (dir[std::strlen(dir) - 1] == '/' ? "" : "/") : "";
    for (int i = 0; i < 1000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "kewo-snap-%03d.png", i);
        path = prefix + name;
        if (access(path.c_str(), F_OK) != 0) return true;
    }
    note("no free snapshot name: %skewo-snap-000.png to kewo-snap-999.png all exist\n", prefix.c_str());
    return false;
}

void snapshot() {
    std::string path;
    if (!snapshot_path(path)) return;
    if (save_png(path, true)) note("saved %s\n", path.c_str());
    else note("cannot write %s\n", path.c_str());
}

uint64_t PointerQueue::push(const PointerEvent& e) {
    uint64_t serial = 0;
    {
        std::lock_guard<std::mutex> hold(m_);
        if (events_.size() >= 4096) events_.pop_front();
        events_.push_back(e);
        serial = events_.back().serial = ++pushed_;
    }
    if (e.quiet) return serial;
    sent_.fetch_add(1, std::memory_order_relaxed);
    input::wake();
    return serial;
}

void PointerQueue::take(std::deque<PointerEvent>& into) {
    std::lock_guard<std::mutex> hold(m_);
    while (!events_.empty()) {
        into.push_back(events_.front());
        events_.pop_front();
    }
}

void ProgramSide::open(int, int) {
    if (v_->pointer()) {
        mouse::Cursor c = mouse::cursor();
        host_x_ = c.shown_x;
        host_y_ = c.shown_y;
    }
    v_->opened();
}

// The window stays and shows the text screen, as a monitor would.
void ProgramSide::close() {
    mouse_.clear();
    v_->closed();
}

void ProgramSide::poll(Poll kind) {
    if (kind == Poll::rest) {   // delay keeps its own time
        script::on_poll(kind);
        v_->looked(kind, false);
        return;
    }
    auto now = Clock::now();
    auto entered = poll_entered == Clock::time_point{} ? now : poll_entered;
    bool fed = feed_mouse(now);
    fed |= script::on_poll(kind);
    fed |= chores(kind, false);
    if (pace_ == Pace::quiet) {
        if (idler_.rest(!fed)) quiet_.rest();
        else quiet_.reset();
        return;
    }
    auto rest = rester_.next(entered, !fed);
    if (rest.count() > 0) {
        input::rest(std::chrono::duration_cast<std::chrono::microseconds>(rest));
        // Pointer input that woke the rest reaches the driver before it answers.
        feed_mouse(Clock::now());
    }
    rester_.returned(Clock::now());
}

void ProgramSide::wait_key() {
    // Without a display only a quit, a script or input from another thread ends this.
    while (!quit_requested()) {
        bool fed = feed_mouse(Clock::now());
        fed |= script::on_wait_key();
        fed |= chores(Poll::keyboard, true);
        if (keyboard::waiting() > 0 || quit_requested() || input::queued()) return;
        if (fed) continue;
        if (pace_ == Pace::quiet) quiet_.rest();
        else input::rest(button_pending_ ? std::chrono::milliseconds(1) : Rester::longest);
    }
}

// Snapshots, the pointer following the program, and whether anything is
// new: input the display sent, or a frame the program drew.
bool ProgramSide::chores(Poll kind, bool waiting) {
    bool fed = v_->looked(kind, waiting);
    if (v_->snapshot_asked()) {
        snapshot();
        fed = true;
    }
    // Only a host with a pointer of its own asks the driver, which would
    // otherwise follow a mode change sooner than the program's next call.
    PointerQueue* q = v_->pointer();
    if (!q) return fed;
    // The desktop's pointer follows the program's moves of the cursor,
    // but not a script's: that would move it for every window on the
    // display.
    mouse::Cursor c = mouse::cursor();
    if (c.shown_x != host_x_ || c.shown_y != host_y_) {
        host_x_ = c.shown_x;
        host_y_ = c.shown_y;
        if (!script::active()) v_->warp(c.shown_x, c.shown_y);
    }
    {
        uint64_t sent = q->sent();
        if (sent != seen_sent_) fed = true;
        seen_sent_ = sent;
    }
    return fed;
}

// Pointer events in order; see button_hold.
bool ProgramSide::feed_mouse(Clock::time_point now) {
    PointerQueue* q = v_->pointer();
    if (!q) return false;
    q->take(mouse_);
    bool fed = false;
    uint64_t applied = 0, quiet = 0;
    while (!mouse_.empty()) {
        if (button_pending_) {
            if (mouse::unread() && now - button_at_ < button_hold) break;
            button_pending_ = false;
        }
        PointerEvent e = mouse_.front();
        mouse_.pop_front();
        (e.quiet ? quiet : applied) = e.serial;
        // Only where the pointer moved: a press or release taken after a
        // mode change has the spot in the old mode's pixels, and must
        // not carry the driver's position there (a PC's mouse reports
        // motion, not places).
        if (e.x != event_x_ || e.y != event_y_) {
            bool moved = pointer_at(e.x, e.y);
            if (!e.quiet) fed |= moved;
        }
        event_x_ = e.x;
        event_y_ = e.y;
        if (!e.button) continue;
        mouse::button(e.which, e.down);
        if (e.down && probe) probe(Probe::press, nullptr);
        button_pending_ = true;
        button_at_ = now;
        fed = true;
    }
    // Published before the display is told: a frame it takes then has the
    // driver's own position. Quiet moves alone wait for the next publish
    // the program makes anyway (the display asks for one each frame).
    uint64_t last = std::max(applied, quiet);
    if (fed) {
        video::publish();
        q->set_applied(last);
    } else if (last) {
        q->applied_later(last);
    }
    return fed;
}

bool ProgramSide::pointer_at(int sx, int sy) {
    mouse::Cursor c = mouse::cursor();
    if (sx == c.shown_x && sy == c.shown_y) return false;
    mouse::move_shown(sx, sy);
    c = mouse::cursor();  // as the driver clamped it
    host_x_ = c.shown_x;
    host_y_ = c.shown_y;
    return true;
}

}  // namespace pc::hosts

// The program's half of a host that shows the PC somewhere (the SDL window,
// the web page, or nowhere: headless). It runs on the program's thread at
// its looks for input: applies the pointer input the display side queued,
// takes script steps and snapshots, lets the desktop's pointer follow the
// program's moves of the cursor, and rests when the program only looks for
// input that does not come. What differs between hosts is behind `Viewer`.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "idle.h"
#include "pc/machine.h"
#include "quiet_rest.h"

namespace pc::hosts {

// Pointer input, in screen pixels.
struct PointerEvent {
    bool button = false;   // else a move
    int x = 0, y = 0;
    int which = 0;         // 0 left, 1 right, 2 middle
    bool down = false;
    // A move the display showed itself: applied at the program's next
    // look, but no news that should keep a waiting program awake.
    bool quiet = false;
    uint64_t serial = 0;   // set by PointerQueue::push
};

// Pointer events from the display's thread to the program's. `push` wakes
// a resting program unless the event is quiet.
class PointerQueue {
public:
    // The event's serial.
    uint64_t push(const PointerEvent& e);
    void take(std::deque<PointerEvent>& into);
    // Counts what was pushed, quiet moves aside: a change tells the program something came.
    uint64_t sent() const { return sent_.load(std::memory_order_relaxed); }
    // Counts the events the program has applied and published.
    uint64_t applied() const { return applied_.load(std::memory_order_acquire); }
    // Program thread: after a publish, events up to `n` were applied.
    void set_applied(uint64_t n) {
        later_ = 0;
        applied_.store(n, std::memory_order_release);
    }
    // Program thread: quiet moves up to `n` were applied, to be published
    // with whatever the program publishes next (see published).
    void applied_later(uint64_t n) { later_ = n; }
    // Program thread, after a publish that changed the frame.
    void published() {
        if (later_) set_applied(later_);
    }
    void count_input() { sent_.fetch_add(1, std::memory_order_relaxed); }

private:
    std::mutex m_;
    std::deque<PointerEvent> events_;
    uint64_t pushed_ = 0;   // under m_: the serial of the last event queued
    uint64_t later_ = 0;    // program thread: see applied_later
    std::atomic<uint64_t> sent_{0}, applied_{0};
};

// What the program's half asks of the display side, on the program's thread.
class Viewer {
public:
    virtual ~Viewer() = default;
    // Graphics mode started.
    virtual void opened() {}
    virtual void closed() {}
    // Pointer input and its count, or null for a host without a pointer.
    virtual PointerQueue* pointer() { return nullptr; }
    // A snapshot was asked for since the last call.
    virtual bool snapshot_asked() { return false; }
    // The program moved the mouse cursor itself, to (sx, sy).
    virtual void warp(int, int) {}
    // At every look (`kind`), and as getch waits (`waiting`): the side's
    // chance to take the screen; true when the program drew since the last.
    virtual bool looked(Poll kind, bool waiting) = 0;
};

// How the program's half rests when nothing comes: `window` the window's
// pacing (only a program that mostly looks rests; see Rester); `quiet` a
// host with nothing to show between looks (see QuietRest).
enum class Pace { window, quiet };

class ProgramSide final : public Host {
public:
    ProgramSide(const char* name, std::unique_ptr<Viewer> v, Pace pace)
        : name_(name), v_(std::move(v)), pace_(pace) {}
    const char* name() const override { return name_; }
    void open(int width, int height) override;
    void close() override;
    void poll(Poll kind) override;
    void wait_key() override;

private:
    bool chores(Poll kind, bool waiting);
    bool feed_mouse(std::chrono::steady_clock::time_point now);
    bool pointer_at(int sx, int sy);

    const char* name_;
    std::unique_ptr<Viewer> v_;
    Pace pace_;
    std::deque<PointerEvent> mouse_;
    bool button_pending_ = false;
    std::chrono::steady_clock::time_point button_at_{};
    int host_x_ = 0, host_y_ = 0;       // where the host last put the driver's position
    int event_x_ = -1, event_y_ = -1;   // the last pointer event's spot
    uint64_t seen_sent_ = 0;
    Rester rester_;
    Idler idler_{8, std::chrono::milliseconds(10)};
    QuietRest quiet_;
};

// Saves the shown screen as the next free kewo-snap-NNN.png in
// KEWO_SNAPSHOTS=DIR, else the current directory.
void snapshot();
// The path that would get: false when all 1000 names are taken.
bool snapshot_path(std::string& path);

}  // namespace pc::hosts

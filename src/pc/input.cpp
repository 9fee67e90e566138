// Input from any thread, queued and applied on the program's thread.
#include <condition_variable>
#include <deque>
#include <mutex>

#include "devices.h"
#include "pc/machine.h"

namespace pc::input {
namespace {

struct Event {
    enum class Kind { move, button, key } kind;
    int a = 0, b = 0;
    Key key;
};

struct Queue {
    std::mutex lock;
    std::condition_variable arrived;
    std::deque<Event> events;
    bool woken = false;
};

}  // namespace

Queue& q() {
    static Queue queue;
    return queue;
}

namespace {

void push(const Event& e) {
    Queue& s = q();
    {
        std::lock_guard<std::mutex> hold(s.lock);
        // A bound, so a program that never reads cannot make it grow for ever.
        if (s.events.size() >= 4096) return;
        s.events.push_back(e);
    }
    s.arrived.notify_all();
}

void apply(const Event& e) {
    switch (e.kind) {
    case Event::Kind::move: mouse::move(e.a, e.b); break;
    case Event::Kind::button: mouse::button(e.a, e.b != 0); break;
    case Event::Kind::key:
        if (!e.key.down || e.key.bios == 0) break;
        if ((e.key.bios & 0xFF) == 0 || (e.key.bios & 0xFF) == 0xE0)
            keyboard::push_extended(uint8_t(e.key.bios >> 8));
        else
            keyboard::push_char(uint8_t(e.key.bios & 0xFF));
        break;
    }
}

}  // namespace

void mouse_move(int x, int y) { push(Event{Event::Kind::move, x, y, {}}); }
void mouse_button(int which, bool down) { push(Event{Event::Kind::button, which, down ? 1 : 0, {}}); }
void key(const Key& k) { push(Event{Event::Kind::key, 0, 0, k}); }

bool deliver() {
    Queue& s = q();
    std::deque<Event> now;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        if (s.events.empty()) return false;
        now.swap(s.events);
    }
    for (const Event& e : now) apply(e);
    return true;
}

bool rest(std::chrono::microseconds max) {
    Queue& s = q();
    std::unique_lock<std::mutex> hold(s.lock);
    s.arrived.wait_for(hold, max, [&] { return !s.events.empty() || s.woken; });
    s.woken = false;
    return !s.events.empty();
}

void wake() {
    Queue& s = q();
    {
        std::lock_guard<std::mutex> hold(s.lock);
        s.woken = true;
    }
    s.arrived.notify_all();
}

bool queued() {
    std::lock_guard<std::mutex> hold(q().lock);
    return !q().events.empty();
}

}  // namespace pc::input

namespace pc::dev {
void input_reset() {
    std::lock_guard<std::mutex> hold(input::q().lock);
    input::q().events.clear();
    input::q().woken = false;
}
}  // namespace pc::dev

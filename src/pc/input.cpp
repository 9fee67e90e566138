// Input from any thread, queued and applied on the program's thread. Keys
// go on to the keyboard controller and interrupt 09h; a key also signals the
// program's thread, so a program spinning outside the PC still gets it.
#include <array>
#include <condition_variable>
#include <mutex>

#include "devices.h"
#include "pc/machine.h"

namespace pc::input {
namespace {

struct Event {
    enum class Kind { move, button, key } kind = Kind::move;
    int a = 0, b = 0;
    Key key;
};

// A fixed ring: taking from it never allocates, so a signal may.
constexpr std::size_t capacity = 4096;
struct Queue {
    std::mutex lock;
    std::condition_variable arrived;
    std::array<Event, capacity> events{};
    std::size_t head = 0, count = 0;
    bool woken = false;
};

}  // namespace

// Never destroyed: the display thread may still wake it while exit runs.
Queue& q() {
    static Queue* queue = new Queue;
    return *queue;
}

namespace {

void push(const Event& e) {
    Call in;
    Queue& s = q();
    {
        std::lock_guard<std::mutex> hold(s.lock);
        // A bound, so a program that never reads cannot make it grow for ever.
        if (s.count >= capacity) return;
        s.events[(s.head + s.count++) % capacity] = e;
    }
    s.arrived.notify_all();
    if (e.kind == Event::Kind::key) irq::kick();
}

// The oldest event, if any (and if `keys_only`, only when it is a key).
bool take(Event& out, bool keys_only) {
    Queue& s = q();
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.count == 0) return false;
    if (keys_only && s.events[s.head].kind != Event::Kind::key) return false;
    out = s.events[s.head];
    s.head = (s.head + 1) % capacity;
    --s.count;
    return true;
}

void apply(const Event& e) {
    switch (e.kind) {
    case Event::Kind::move: mouse::move(e.a, e.b); break;
    case Event::Kind::button: mouse::button(e.a, e.b != 0); break;
    case Event::Kind::key: bios::queue_key(e.key.make, e.key.e0, e.key.bios, e.key.down); break;
    }
}

}  // namespace

void mouse_move(int x, int y) { push(Event{Event::Kind::move, x, y, {}}); }
void mouse_button(int which, bool down) { push(Event{Event::Kind::button, which, down ? 1 : 0, {}}); }
void key(const Key& k) { push(Event{Event::Kind::key, 0, 0, k}); }

bool deliver() {
    Call in;
    Event e;
    bool any = false;
    while (take(e, false)) {
        apply(e);
        any = true;
    }
    return any;
}

bool rest(std::chrono::microseconds max) {
    Call in;
    Queue& s = q();
    std::unique_lock<std::mutex> hold(s.lock);
    s.arrived.wait_for(hold, max, [&] { return s.count > 0 || s.woken; });
    s.woken = false;
    return s.count > 0;
}

void wake() {
    Call in;
    Queue& s = q();
    {
        std::lock_guard<std::mutex> hold(s.lock);
        s.woken = true;
    }
    s.arrived.notify_all();
}

bool queued() {
    Call in;
    std::lock_guard<std::mutex> hold(q().lock);
    return q().count > 0;
}

}  // namespace pc::input

namespace pc::bios {
// From a signal too: the keys at the front of the queue, on to the controller.
void input_keys() {
    input::Event e;
    while (input::take(e, true)) input::apply(e);
}
}  // namespace pc::bios

namespace pc::dev {
void input_reset() {
    std::lock_guard<std::mutex> hold(input::q().lock);
    input::q().head = input::q().count = 0;
    input::q().woken = false;
}
}  // namespace pc::dev

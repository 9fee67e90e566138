// The headless host: the screen stays in memory, input comes from a script
// or from the test that drives the PC.
#include <algorithm>
#include <chrono>

#include "../pc/video.h"
#include "hosts.h"
#include "idle.h"
#include "quiet_rest.h"
#include "script.h"

namespace pc::hosts {
namespace {

class Headless final : public Host {
public:
    const char* name() const override { return "headless"; }
    void open(int, int) override {}
    void close() override {}
    void poll(Poll kind) override {
        bool fed = script::on_poll(kind);
        if (kind == Poll::rest) return;   // delay keeps its own time
        // A program that draws between its looks is never slowed.
        uint64_t drawn = video::touched();
        if (drawn != seen_drawn_) fed = true;
        seen_drawn_ = drawn;
        if (idler_.rest(!fed)) rest_.rest();
        else rest_.reset();
    }
    void wait_key() override {
        // Without a script only a quit or input from another thread ends this.
        while (!quit_requested()) {
            bool fed = script::on_wait_key();
            if (keyboard::waiting() > 0 || quit_requested() || input::queued()) return;
            if (!fed) rest_.rest();
        }
    }

private:
    // Long enough that a test stepping the PC by hand is not slowed.
    Idler idler_{8, std::chrono::milliseconds(10)};
    QuietRest rest_;
    uint64_t seen_drawn_ = 0;
};

}  // namespace

std::unique_ptr<Host> make_headless(const Settings&) { return std::make_unique<Headless>(); }

}  // namespace pc::hosts

// The headless host: the screen stays in memory, input comes from a script
// or from the test that drives the PC.
#include <unistd.h>

#include "hosts.h"
#include "idle.h"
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
        if (idler_.rest(!fed)) usleep(1000);
    }
    void wait_key() override {
        // Without a script only a quit can end this.
        while (!quit_requested()) {
            bool fed = script::on_wait_key();
            if (keyboard::waiting() > 0 || quit_requested()) return;
            if (!fed) usleep(1000);
        }
    }

private:
    // Long enough that a test stepping the PC by hand is not slowed.
    Idler idler_{8, std::chrono::milliseconds(10)};
};

}  // namespace

std::unique_ptr<Host> make_headless(const Settings&) { return std::make_unique<Headless>(); }

}  // namespace pc::hosts

// The headless host: the screen stays in memory, input comes from tests.
#include <unistd.h>

#include "hosts.h"

namespace pc::host {
namespace {

class Headless final : public Host {
public:
    const char* name() const override { return "headless"; }
    void open(int, int) override {}
    void close() override {}
    void poll(Poll) override {}
    void wait_key() override {
        // Nothing but a quit can arrive here.
        while (!quit_requested()) usleep(1000);
    }
};

}  // namespace

std::unique_ptr<Host> make_headless(const Settings&) { return std::make_unique<Headless>(); }

}  // namespace pc::host

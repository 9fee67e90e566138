// The headless host: the screen stays in memory, input comes from a script
// or from the test that drives the PC.
#include "../pc/video.h"
#include "hosts.h"
#include "program_side.h"

namespace pc::hosts {
namespace {

// Nothing shown: a program that draws between its looks is never slowed.
class Nowhere final : public Viewer {
public:
    bool looked(Poll kind, bool waiting) override {
        if (kind == Poll::rest || waiting) return false;
        uint64_t drawn = video::touched();
        bool drew = drawn != seen_drawn_;
        seen_drawn_ = drawn;
        return drew;
    }

private:
    uint64_t seen_drawn_ = 0;
};

}  // namespace

std::unique_ptr<Host> make_headless(const Settings&) {
    return std::make_unique<ProgramSide>("headless", std::make_unique<Nowhere>(), Pace::quiet);
}

}  // namespace pc::hosts

// When a host may rest: after a run of polls that found nothing new, so a
// program spinning on kbhit does not burn a core, while a loop that gets
// input or draws is never slowed.
#pragma once

#include <chrono>

namespace pc::hosts {

class Idler {
public:
    using Clock = std::chrono::steady_clock;
    Idler(int polls, Clock::duration span) : polls_(polls), span_(span) {}
    // Called once a poll; true when this poll should rest.
    bool rest(bool nothing_new) {
        auto now = Clock::now();
        if (!nothing_new || run_ == 0) {
            run_ = nothing_new ? 1 : 0;
            since_ = now;
            return false;
        }
        ++run_;
        return run_ >= polls_ && now - since_ >= span_;
    }

private:
    int polls_;
    Clock::duration span_;
    int run_ = 0;
    Clock::time_point since_{};
};

}  // namespace pc::hosts

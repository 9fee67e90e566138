// The rest of a host that has nothing to show between looks (headless, the
// web page): shared so both pace a script and an idle program alike.
#ifndef KEWO_HOST_QUIET_REST_H
#define KEWO_HOST_QUIET_REST_H

#include <algorithm>
#include <chrono>

#include "idle.h"
#include "pc/machine.h"
#include "script.h"

namespace pc::hosts {

// A script's steps are judged at polls, so between them the host rests
// only 1 ms, except through a `wait`, when no step can come. Without a
// script, rests double up to one timer tick; input ends them at once.
class QuietRest {
public:
    using Clock = std::chrono::steady_clock;
    void rest() {
        auto now = Clock::now();
        Clock::duration d = std::chrono::milliseconds(1);
        if (!script::active()) {
            rest_ = std::min<Clock::duration>(rest_ == Clock::duration::zero() ? d : rest_ * 2, Rester::longest);
            d = rest_;
        } else if (auto until = script::waiting_until(); until > now) {
            d = std::min<Clock::duration>(until - now, Rester::longest);
        }
        input::rest(std::chrono::duration_cast<std::chrono::microseconds>(d));
    }
    // The program is busy again: the next rest starts short.
    void reset() { rest_ = Clock::duration::zero(); }

private:
    Clock::duration rest_{};
};

}  // namespace pc::hosts

#endif

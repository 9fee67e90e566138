// When a host may rest: after a run of polls that found nothing new, so a
// program spinning on kbhit does not burn a core, while a loop that gets
// input or draws is never slowed.
#pragma once

#include <algorithm>
#include <chrono>

namespace pc::hosts {

// When the program's thread last entered pc::poll: the time between the
// end of one poll and the start of the next is the program's own.
inline thread_local std::chrono::steady_clock::time_point poll_entered{};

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

// The window's rests: only a program that spends most of its time in polls
// that find nothing is resting-worthy (one that computes between its looks
// is never slowed); rests then double from 1 ms up to one BIOS timer tick,
// so a program watching the clock sees it no coarser than on the PC, and
// input ends a rest at once.
class Rester {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto first = std::chrono::milliseconds(1);
    static constexpr auto longest = std::chrono::milliseconds(55);
    static constexpr int polls = 8;
    static constexpr auto span = std::chrono::milliseconds(2);
    static constexpr auto window = std::chrono::milliseconds(100);
    static constexpr auto bare_loop = std::chrono::microseconds(5);
    static constexpr auto resume = std::chrono::microseconds(100);

    // At a poll's start: how long to rest (zero: not at all).
    Clock::duration next(Clock::time_point now, bool nothing_new) {
        Clock::duration outside = returned_ == Clock::time_point{} ? Clock::duration::zero() : now - returned_;
        if (!nothing_new) {
            run_ = 0;
            if (rest_ > kept_ || !waiter_) kept_ = rest_;
            rest_ = Clock::duration::zero();
            return rest_;
        }
        if (run_++ == 0 || now - since_ > window) {
            // A fresh stretch of looking: measure it from here.
            run_ = 1;
            since_ = now;
            outside_ = Clock::duration::zero();
            rested_ = Clock::duration::zero();
            // A loop already found waiting, back at once from what it was
            // given (a pointer move, a key): after a few looks, so that it
            // answers what it got at full speed, it rests again without
            // spinning a whole span to be measured afresh.
            quick_ = waiter_ && outside <= resume;
            if (rest_ == Clock::duration::zero()) return rest_;
        } else {
            outside_ += outside;
        }
        if (rest_ == Clock::duration::zero()) {
            auto looked = now - since_;
            if (run_ < polls || (looked < span && !quick_)) return rest_;
            // More than half its time computing: the program is busy, not
            // waiting. A bare `while (!kbhit());` spends a few microseconds
            // between looks: that is looking, not computing.
            if (outside_ * 2 > looked && outside_ > run_ * bare_loop) {
                run_ = 0;
                waiter_ = false;
                return rest_;
            }
            // Back at once from input, a waiting loop rests as long as it
            // did before it: input ends a rest anyway, and a pointer moving
            // every few milliseconds would otherwise wake it between moves
            // for rests begun afresh at the shortest.
            rest_ = quick_ && kept_ > first ? kept_ : first;
            kept_ = Clock::duration::zero();
            waiter_ = true;
        } else {
            // Measured as before, without the rests given meanwhile: a loop
            // that computes between its looks leaves them however long they
            // had grown (with them counted, 22 us of work a look never
            // outweighed 55 ms of rest, and such a loop rested for good).
            auto looked = now - since_ - rested_;
            if (outside_ * 2 > looked && outside_ > run_ * bare_loop) {
                run_ = 0;
                rest_ = Clock::duration::zero();
                waiter_ = false;
                return rest_;
            }
            rest_ = std::min<Clock::duration>(rest_ * 2, longest);
        }
        rested_ += rest_;
        return rest_;
    }
    // At a poll's end.
    void returned(Clock::time_point now) { returned_ = now; }

private:
    int run_ = 0;
    bool waiter_ = false;   // the last stretch measured was a waiting loop
    bool quick_ = false;    // this stretch follows such a loop's input at once
    Clock::time_point since_{}, returned_{};
    Clock::duration outside_{}, rest_{};
    Clock::duration rested_{};   // the rests given in this stretch
    Clock::duration kept_{};   // the rest a waiting loop had when input came
};

}  // namespace pc::hosts

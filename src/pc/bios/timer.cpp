// Time: the BIOS's handler on the timer interrupt 08h (the tick count at
// 0040:006C, then 1Ch), the clock services on 1Ah, delay, sleep, gettime,
// getdate and biostime.
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "devices.h"
#include "memory.h"
#include "pc/bios.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "video.h"

namespace pc {
namespace {

constexpr uint32_t ticks_per_day = 0x1800B0;

// Straight to memory: this runs from the timer's signal too.
uint8_t* bda(uint16_t off) { return memory::at(0x400u + off); }

uint32_t read_ticks() {
    uint8_t* p = bda(0x6C);
    return p ? uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24) : 0;
}

void write_ticks(uint32_t t) {
    if (uint8_t* p = bda(0x6C))
        for (int i = 0; i < 4; ++i) p[i] = uint8_t(t >> (8 * i));
}


void timer_interrupt(REGS&, SREGS&, void*) {
    uint32_t t = read_ticks() + 1;
    if (t >= ticks_per_day) {
        t = 0;
        if (uint8_t* m = bda(0x70)) *m = 1;
    }
    write_ticks(t);
    irq::raise(0x1C);
}

void user_tick(REGS&, SREGS&, void*) {}   // 1Ch: nothing until a program hooks it

uint8_t bcd(int v) { return uint8_t((v / 10) << 4 | (v % 10)); }

void clock_services(REGS& r, SREGS&, void*) {
    irq::start_clock();
    switch (r.h.ah) {
    case 0x00: {
        uint32_t t = read_ticks();
        r.x.cx = uint16_t(t >> 16);
        r.x.dx = uint16_t(t);
        uint8_t* m = bda(0x70);
        r.h.al = m ? *m : 0;
        if (m) *m = 0;
        break;
    }
    case 0x01: write_ticks((uint32_t(r.x.cx) << 16 | r.x.dx) % ticks_per_day); break;
    case 0x02:
    case 0x04: {
        time_t now = time(nullptr);
        tm l{};
        localtime_r(&now, &l);
        if (r.h.ah == 0x02) {
            r.h.ch = bcd(l.tm_hour);
            r.h.cl = bcd(l.tm_min);
            r.h.dh = bcd(l.tm_sec);
            r.h.dl = 0;
        } else {
            int y = l.tm_year + 1900;
            r.h.ch = bcd(y / 100);
            r.h.cl = bcd(y % 100);
            r.h.dh = bcd(l.tm_mon + 1);
            r.h.dl = bcd(l.tm_mday);
        }
        r.x.cflag = 0;
        break;
    }
    default: break;
    }
}

timespec now_mono() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
}

bool before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

timespec plus_ms(timespec t, long ms) {
    t.tv_sec += ms / 1000;
    t.tv_nsec += (ms % 1000) * 1000000L;
    if (t.tv_nsec >= 1000000000L) {
        t.tv_nsec -= 1000000000L;
        ++t.tv_sec;
    }
    return t;
}

}  // namespace

namespace bios {
// The tick count starts from the time of day, as a PC's does at boot.
void seed_ticks() {
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    long secs = local.tm_hour * 3600L + local.tm_min * 60L + local.tm_sec;
    write_ticks(uint32_t(double(secs) * 1193182.0 / 65536.0) % ticks_per_day);
}

void text_tick() {
    if (Call::inside()) return;
    Call in;
    if (video::text_blink_update()) video::request_publish();
    video::maybe_publish();
}
}  // namespace bios

namespace dev {
void timer_install() {
    set_vector(0x08, install_code(timer_interrupt, nullptr));
    set_vector(0x1C, install_code(user_tick, nullptr));
    set_vector(0x1A, install_code(clock_services, nullptr));
}
}  // namespace dev

}  // namespace pc

using namespace pc;

extern "C" {

void delay(unsigned milliseconds) {
    boot();
    irq::start_clock();
    const timespec deadline = plus_ms(now_mono(), long(milliseconds));
    {
        // A script sees the rest: a game loop may look for keys no other way.
        Call in;
        poll(Poll::rest);
    }
    for (;;) {
        {
            Call in;
            input::deliver();
            video::maybe_publish();
        }
        if (quit_requested()) {
            Call in;
            poll(Poll::driver);
        }
        timespec now = now_mono();
        if (!before(now, deadline)) break;
        // The CPU rests; ticks and keys still come, by signal, meanwhile.
        timespec wake = plus_ms(now, 10);
        if (before(deadline, wake)) wake = deadline;
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
            if (Call::pending || input::queued()) break;
        }
    }
}

unsigned int sleep(unsigned int seconds) {
    // The PC is the main thread's; another thread (a library's own) asking
    // for sleep gets the system's meaning and leaves the PC alone.
    #if defined(__EMSCRIPTEN__)
    if (!irq::program_thread()) {   // the page's program runs on a worker, not the main thread
#else
    if (pid_t(syscall(SYS_gettid)) != getpid()) {
#endif
        timespec left{time_t(seconds), 0};
        while (nanosleep(&left, &left) != 0 && errno == EINTR) {}
        return 0;
    }
    delay(seconds * 1000u);
    return 0;
}

void gettime(struct time* t) {
    if (!t) return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm l{};
    localtime_r(&now.tv_sec, &l);
    t->ti_hour = uint8_t(l.tm_hour);
    t->ti_min = uint8_t(l.tm_min);
    t->ti_sec = uint8_t(l.tm_sec);
    t->ti_hund = uint8_t(now.tv_nsec / 10000000L);
}

void getdate(struct date* d) {
    if (!d) return;
    time_t now = time(nullptr);
    tm l{};
    localtime_r(&now, &l);
    d->da_year = l.tm_year + 1900;
    d->da_mon = char(l.tm_mon + 1);
    d->da_day = char(l.tm_mday);
}

long biostime(int cmd, long newtime) {
    boot();
    Call in;
    irq::start_clock();
    if (cmd == 1) {
        write_ticks(uint32_t(newtime) % ticks_per_day);
        return newtime;
    }
    return long(read_ticks());
}

}  // extern "C"

// Decodes a fuzzer input front to back: little-endian numbers and counted
// strings, with zeros once the input runs out, so a short input is simply a
// short call sequence. Seeds stay easy to write by hand in that order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "pc/machine.h"

namespace kewofuzz {

class Reader {
public:
    Reader(const uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}

    bool empty() const { return p_ == end_; }
    std::size_t left() const { return std::size_t(end_ - p_); }

    uint8_t u8() { return p_ < end_ ? *p_++ : 0; }
    uint16_t u16() {
        uint16_t lo = u8();
        return uint16_t(lo | u8() << 8);
    }
    int16_t i16() { return int16_t(u16()); }
    int32_t i32() {
        uint32_t lo = u16();
        return int32_t(lo | uint32_t(u16()) << 16);
    }
    bool flag() { return u8() & 1; }

    // Up to `most` bytes, any values (NUL included). What the input lacks is
    // filled with a letter, so long strings need no long inputs.
    std::string text(std::size_t most = 700) {
        std::size_t n = u16() % (most + 1);
        std::string s;
        s.reserve(n);
        for (std::size_t i = 0; i < n; ++i) s.push_back(p_ < end_ ? char(*p_++) : 'W');
        return s;
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

// The PC boots from a constructor, before LLVMFuzzerInitialize, so the
// host is replaced rather than chosen by KEWO_VIDEO. The headless host rests
// after a run of idle polls, which every driver request here is; this one
// never rests, so inputs run at full speed and alike whatever the clock says.
class QuietHost final : public pc::Host {
public:
    const char* name() const override { return "fuzz"; }
    void open(int, int) override {}
    void close() override {}
    void poll(pc::Poll) override {}
    void wait_key() override {
        // A blocking read (getch, int 16h function 0, a line through 21h
        // function 0Ah) is the input's own choice, not a fault: Enter is
        // typed, which ends a line as well as a key, so the input runs on.
        pc::keyboard::push_char('\r');
    }
};

inline void use_quiet_host() {
    setenv("KEWO_VIDEO", "headless", 1);
    pc::set_host(std::make_unique<QuietHost>());
}

}  // namespace kewofuzz

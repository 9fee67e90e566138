// Timing helpers shared by the benchmark programs. The machines are noisy,
// so a figure is the median of many samples, and a subject and its baseline
// are sampled in turn so that both see the same noise.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace kewobench {

using Clock = std::chrono::steady_clock;

inline double ns_since(Clock::time_point t0) {
    return std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
}

// Keeps the compiler from dropping work whose result nobody reads.
inline void clobber(const void* p) { asm volatile("" : : "g"(p) : "memory"); }

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The value below which `q` (0..1) of the samples lie (nearest rank).
inline double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    std::size_t k = std::size_t(std::max(0.0, q * double(v.size()) - 1e-9));
    return v[std::min(k, v.size() - 1)];
}

struct Pair {
    double subject_ns = 0, baseline_ns = 0;  // medians, per call
};

// Runs `subject` and `baseline` `batch` times per sample, alternating, until
// each has `samples` samples; returns the medians per single call.
template <class S, class B>
Pair measure(int samples, int batch, S&& subject, B&& baseline) {
    std::vector<double> s, b;
    s.reserve(samples);
    b.reserve(samples);
    for (int i = 0; i < 3; ++i) {  // warm caches and lazily built state
        subject();
        baseline();
    }
    for (int i = 0; i < samples; ++i) {
        auto t0 = Clock::now();
        for (int k = 0; k < batch; ++k) subject();
        s.push_back(ns_since(t0) / batch);
        t0 = Clock::now();
        for (int k = 0; k < batch; ++k) baseline();
        b.push_back(ns_since(t0) / batch);
    }
    return {median(s), median(b)};
}

// "1.23 us", "45.6 ms": three significant digits in a readable unit.
inline std::string duration(double ns) {
    char buf[32];
    if (ns < 1e3) std::snprintf(buf, sizeof buf, "%.3g ns", ns);
    else if (ns < 1e6) std::snprintf(buf, sizeof buf, "%.3g us", ns / 1e3);
    else if (ns < 1e9) std::snprintf(buf, sizeof buf, "%.3g ms", ns / 1e6);
    else std::snprintf(buf, sizeof buf, "%.3g s", ns / 1e9);
    return buf;
}

// One figure, one line: "NAME: T  baseline WHAT B  ratio Rx".
inline void report(const char* name, double ns, const char* what, double base_ns) {
    std::printf("%s: %s  baseline %s %s  ratio %.1fx\n", name, duration(ns).c_str(), what,
                duration(base_ns).c_str(), base_ns > 0 ? ns / base_ns : 0.0);
    std::fflush(stdout);
}

}  // namespace kewobench

// putpixel as a program calls it, built both ways (kewo-cc natively and
// kewo-cc --web): 100,000 calls at random points (some off the screen) a
// sample, the median of 101 samples per call. web_bench.py runs both and
// sets the page's figure beside the native one.
//
// Each sample is a call of its own, through a pointer so that no optimiser
// folds it back into main: the page's engine starts every function on
// baseline code and replaces it with optimised code only at a later call,
// so a loop in a main that never returns is measured on the baseline code.
#include <graphics.h>
#include <stdio.h>

#include <algorithm>
#include <chrono>
#include <vector>

static double sample(const int* xs, const int* ys, int n, int s) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) putpixel(xs[i], ys[i], (s + i) & 15);
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / n;
}

int main() {
    int gd = VGA, gm = VGAHI;
    initgraph(&gd, &gm, "");
    if (graphresult() != grOk) {
        printf("putpixel: initgraph failed\n");
        return 1;
    }
    const int n = 100000, samples = 101;
    std::vector<int> xs(n), ys(n);
    unsigned seed = 7;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        xs[i] = int((seed >> 8) % 660) - 10;
        seed = seed * 1103515245u + 12345u;
        ys[i] = int((seed >> 8) % 500) - 10;
    }
    double (*volatile run)(const int*, const int*, int, int) = sample;
    std::vector<double> per_call;
    for (int s = -3; s < samples; ++s) {   // three to warm up
        double ns = run(xs.data(), ys.data(), n, s);
        if (s >= 0) per_call.push_back(ns);
    }
    std::sort(per_call.begin(), per_call.end());
    int checksum = 0;
    for (int i = 0; i < 640; i += 7) checksum += getpixel(i, i % 480);
    closegraph();
    printf("putpixel: %.3f ns/call (median of %d samples of %d calls; checksum %d)\n", per_call[samples / 2],
           samples, n, checksum);
    return 0;
}

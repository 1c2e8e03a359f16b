#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

namespace vexelo::bench {

// Best wall time of `runs` calls, in seconds.
template <class F>
double bestSeconds(int runs, F&& f) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        f();
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = std::min(best, s);
    }
    return best;
}

// Best CPU time of `runs` calls, in seconds: the thread's own work, without the time it spent
// waiting (for a disk, say).
template <class F>
double bestCPUSeconds(int runs, F&& f) {
    const auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const double start = now();
        f();
        best = std::min(best, now() - start);
    }
    return best;
}

// The value `p` (0 to 1) of the way through the sorted values: the one p × size places in, the
// last at most. `values` must not be empty.
inline double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * values.size()))];
}

// Keeps a value alive so the optimiser cannot drop the work that made it.
template <class T>
void keep(const T& value) {
    asm volatile("" : : "g"(&value) : "memory");
}

}  // namespace vexelo::bench

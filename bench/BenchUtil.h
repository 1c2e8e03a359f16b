#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>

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

// Keeps a value alive so the optimiser cannot drop the work that made it.
template <class T>
void keep(const T& value) {
    asm volatile("" : : "g"(&value) : "memory");
}

}  // namespace vexelo::bench

#pragma once

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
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

// A figure of this process's /proc status in KiB ("VmHWM", "VmRSS", "RssAnon"), or -1 when it
// cannot be read.
inline long statusKiB(const char* field) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return -1;
    char line[256];
    long kib = -1;
    const std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, field, length) == 0 && line[length] == ':' &&
            std::sscanf(line + length + 1, "%ld", &kib) == 1)
            break;
    std::fclose(status);
    return kib;
}

// User and system CPU seconds of a process or thread from its /proc stat file
// ("/proc/<pid>/stat", "/proc/self/task/<tid>/stat"); `name`, when given, receives its name.
// Negative when the file cannot be read.
inline double statCPUSeconds(const std::string& path, std::string* name = nullptr) {
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return -1;
    char text[1024];
    const std::size_t length = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[length] = 0;
    // The name is in parentheses and may hold spaces or parentheses itself.
    const char* open = std::strchr(text, '(');
    const char* close = std::strrchr(text, ')');
    if (!open || !close || close < open) return -1;
    if (name) name->assign(open + 1, close);
    unsigned long user = 0, system = 0;
    // After the name: state, then fields 4 to 13, then utime and stime (fields 14 and 15).
    if (std::sscanf(close + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user,
                    &system) != 2)
        return -1;
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

}  // namespace vexelo::bench

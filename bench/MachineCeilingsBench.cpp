// What "linear with cores" can mean on this machine: a loop that only computes (no memory
// traffic) and loops that stream frame-sized buffers (read only; read and write), split into
// contiguous shares over 1 … N threads as the compositor splits a frame into row bands. Threads
// are started once and meet at a barrier per round, so the figures hold no thread start-up.
//
// Then the compositor's own thread pool on the same thread counts, over a 1080p frame's rows of
// work shaped like the compositor's (each row streams its bytes and computes for about as long as
// a composed row takes on one core): when each thread's first band starts after the job is
// posted, how far apart the threads finish, how long the caller takes to return after the last
// band, and the frame time against one thread's.
//
// Usage: MachineCeilingsBench [threads...]   (default 1 2 4 and all cores)

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "Vexelo/Rendering/Compositor/CompositorThreadPool.h"

namespace {

using Lanes16 = float __attribute__((vector_size(64)));

// Runs job(threadIndex, threadCount) on `threads` threads (the caller is thread 0) per round.
class Team {
public:
    explicit Team(int threads) : m_count(threads), m_start(threads), m_end(threads) {
        for (int i = 1; i < threads; ++i) {
            m_threads.emplace_back([this, i] {
                for (;;) {
                    m_start.arrive_and_wait();
                    if (m_stop) return;
                    (*m_job)(i, m_count);
                    m_end.arrive_and_wait();
                }
            });
        }
    }
    ~Team() {
        m_stop = true;
        m_start.arrive_and_wait();
        for (std::thread& t : m_threads) t.join();
    }
    Team(const Team&) = delete;
    Team& operator=(const Team&) = delete;

    // Median wall time of `rounds` rounds, in milliseconds.
    double run(int rounds, const std::function<void(int, int)>& job) {
        m_job = &job;
        std::vector<double> times;
        for (int r = 0; r <= rounds; ++r) {
            const auto start = std::chrono::steady_clock::now();
            m_start.arrive_and_wait();
            job(0, m_count);
            m_end.arrive_and_wait();
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            if (r > 0) times.push_back(ms);  // the first round warms caches and pages
        }
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    }

private:
    int m_count;
    std::barrier<> m_start;
    std::barrier<> m_end;
    std::vector<std::thread> m_threads;
    const std::function<void(int, int)>* m_job = nullptr;
    std::atomic<bool> m_stop{false};
};

// Sixteen-lane multiply-adds on independent register chains: no loads or stores in the loop.
__attribute__((target_clones("arch=x86-64-v4", "default"), noinline)) float computeOnly(
    long iterations) {
    // Eight chains in named registers: an array would be kept in memory.
    const Lanes16 m = Lanes16{} + 0.999999f;
    const Lanes16 c = Lanes16{} + 1e-7f;
    Lanes16 a0 = Lanes16{} + 0.1f, a1 = a0 + c, a2 = a1 + c, a3 = a2 + c;
    Lanes16 a4 = a3 + c, a5 = a4 + c, a6 = a5 + c, a7 = a6 + c;
    for (long i = 0; i < iterations; ++i) {
        a0 = a0 * m + c;
        a1 = a1 * m + c;
        a2 = a2 * m + c;
        a3 = a3 * m + c;
        a4 = a4 * m + c;
        a5 = a5 * m + c;
        a6 = a6 * m + c;
        a7 = a7 * m + c;
    }
    const Lanes16 sum = ((a0 + a1) + (a2 + a3)) + ((a4 + a5) + (a6 + a7));
    return sum[0];
}

// Reads every byte of [p, p + n).
__attribute__((target_clones("arch=x86-64-v4", "default"), noinline)) std::uint64_t readOnly(
    const std::uint8_t* p, std::size_t n) {
    using Words8 = std::uint64_t __attribute__((vector_size(64)));
    Words8 sum{};
    for (std::size_t i = 0; i + 64 <= n; i += 64) {
        Words8 v;
        std::memcpy(&v, p + i, sizeof v);
        sum += v;
    }
    std::uint64_t total = 0;
    for (int k = 0; k < 8; ++k) total += sum[k];
    return total;
}

// Reads [src, src + n) and writes a changed copy to dst with ordinary stores, as the
// compositor's row stores do.
__attribute__((target_clones("arch=x86-64-v4", "default"), noinline)) void readWrite(
    const std::uint8_t* __restrict src, std::uint8_t* __restrict dst, std::size_t n) {
    using Bytes64 = std::uint8_t __attribute__((vector_size(64)));
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        Bytes64 v;
        std::memcpy(&v, src + i, sizeof v);
        v += 1;
        std::memcpy(dst + i, &v, sizeof v);
    }
    for (; i < n; ++i) dst[i] = static_cast<std::uint8_t>(src[i] + 1);
}

std::pair<std::size_t, std::size_t> share(std::size_t n, int i, int count) {
    // Cut on 4 KiB pages so no two threads write one cache line.
    const std::size_t pages = n / 4096;
    const std::size_t first = pages * static_cast<std::size_t>(i) / count * 4096;
    const std::size_t end =
        i + 1 == count ? n : pages * static_cast<std::size_t>(i + 1) / count * 4096;
    return {first, end};
}

// The pool's timeline over many frames of row work, printed as medians.
void poolTimeline(const std::vector<int>& counts, const std::uint8_t* source, std::uint8_t* output,
                  std::atomic<std::uint64_t>& sink) {
    using Clock = std::chrono::steady_clock;
    constexpr int rows = 1080;
    constexpr std::size_t rowBytes = 1920 * 4;
    constexpr long rowCompute = 2000;  // about 2.5 µs of multiply-adds
    constexpr int frameCount = 60;
    struct Band {
        int thread;
        double start, end;  // µs after the job was posted
    };
    static std::atomic<int> nextThread{0};
    thread_local int threadNumber = -1;
    auto median = [](std::vector<double> v) {
        if (v.empty()) return 0.0;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    double oneThreadUs = 0;
    fmt::print("compositor pool, {} rows of row work a frame:\n", rows);
    for (int threads : counts) {
        vexelo::CompositorThreadPool pool(threads);
        std::vector<Band> bands(rows);
        std::atomic<int> bandCount{0};
        Clock::time_point posted;
        const std::function<void(int, int)> job = [&](int first, int end) {
            if (threadNumber < 0) threadNumber = nextThread++;
            const double start =
                std::chrono::duration<double, std::micro>(Clock::now() - posted).count();
            for (int y = first; y < end; ++y) {
                const std::size_t at = static_cast<std::size_t>(y) * rowBytes;
                readWrite(source + at, output + at, rowBytes);
                sink += static_cast<std::uint64_t>(computeOnly(rowCompute));
            }
            const double stop =
                std::chrono::duration<double, std::micro>(Clock::now() - posted).count();
            bands[static_cast<std::size_t>(bandCount++)] = {threadNumber, start, stop};
        };
        std::vector<double> wall, lastToReturn, spread;
        std::vector<std::vector<double>> firstStarts(static_cast<std::size_t>(threads));
        for (int f = 0; f <= frameCount; ++f) {
            bandCount = 0;
            posted = Clock::now();
            pool.forEachBand(rows, job);
            const double total =
                std::chrono::duration<double, std::micro>(Clock::now() - posted).count();
            if (f == 0) continue;  // warms the threads and the frame's pages
            std::vector<double> starts, ends;
            std::vector<int> seen;
            for (int i = 0; i < bandCount; ++i) {
                const Band& b = bands[static_cast<std::size_t>(i)];
                const auto at = std::find(seen.begin(), seen.end(), b.thread);
                if (at == seen.end()) {
                    seen.push_back(b.thread);
                    starts.push_back(b.start);
                    ends.push_back(b.end);
                } else {
                    const auto k = static_cast<std::size_t>(at - seen.begin());
                    starts[k] = std::min(starts[k], b.start);
                    ends[k] = std::max(ends[k], b.end);
                }
            }
            std::sort(starts.begin(), starts.end());
            for (std::size_t k = 0; k < firstStarts.size(); ++k) {
                // A thread that took no band counts as starting at the end of the frame.
                firstStarts[k].push_back(k < starts.size() ? starts[k] : total);
            }
            const double lastEnd = *std::max_element(ends.begin(), ends.end());
            wall.push_back(total);
            lastToReturn.push_back(total - lastEnd);
            spread.push_back(lastEnd - *std::min_element(ends.begin(), ends.end()));
        }
        const double frameUs = median(wall);
        if (threads == counts.front()) oneThreadUs = frameUs * counts.front();
        fmt::print("  {} thread{}: frame {:.0f} µs, {:.2f}x one thread ({:.0f}% of linear)\n",
                   threads, threads == 1 ? "" : "s", frameUs, oneThreadUs / frameUs,
                   100 * oneThreadUs / frameUs / threads);
        fmt::print("    first band of each thread starts after (µs):");
        for (const std::vector<double>& s : firstStarts) fmt::print(" {:.1f}", median(s));
        fmt::print(
            "\n    first to last thread finishing {:.1f} µs; last band to return {:.1f} µs\n",
            median(spread), median(lastToReturn));
    }
}

std::vector<int> threadCounts(int argc, char** argv) {
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(std::max(1, std::atoi(argv[i])));
    if (counts.empty()) {
        const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        counts = {1, 2, 4};
        if (cores > 4) counts.push_back(cores);
    }
    return counts;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<int> counts = threadCounts(argc, argv);
    struct Frame {
        const char* label;
        std::size_t bytes;
    };
    const Frame frames[] = {{"1080p", 1920u * 1080u * 4u}, {"4K", 3840u * 2160u * 4u}};
    std::vector<std::unique_ptr<std::uint8_t[]>> sources, outputs;
    for (const Frame& f : frames) {
        sources.emplace_back(new std::uint8_t[f.bytes]);
        outputs.emplace_back(new std::uint8_t[f.bytes]);
        std::memset(sources.back().get(), 7, f.bytes);
        std::memset(outputs.back().get(), 0, f.bytes);
    }

    constexpr long computeIterations = 5'000'000;  // per thread
    double compute1 = 0;
    std::vector<double> read1(std::size(frames)), write1(std::size(frames));
    std::atomic<std::uint64_t> sink{0};
    for (int threads : counts) {
        Team team(threads);
        fmt::print("{} thread{}:\n", threads, threads == 1 ? "" : "s");
        // Every thread does the same work: the ideal time stays flat.
        const double computeMs = team.run(9, [&](int, int) {
            sink += static_cast<std::uint64_t>(computeOnly(computeIterations));
        });
        if (threads == counts.front()) compute1 = computeMs / counts.front();
        const double flops = 2.0 * 16 * 8 * computeIterations * threads;
        fmt::print("  compute only: {:7.3f} ms, {:6.1f} GFLOP/s, {:.2f}x one thread's rate\n",
                   computeMs, flops / computeMs / 1e6, threads * compute1 / computeMs);
        for (std::size_t f = 0; f < std::size(frames); ++f) {
            const std::size_t n = frames[f].bytes;
            const std::uint8_t* src = sources[f].get();
            std::uint8_t* dst = outputs[f].get();
            // The frame's bytes are split over the threads, as the compositor's bands are.
            const double readMs = team.run(30, [&](int i, int count) {
                const auto [first, end] = share(n, i, count);
                sink += readOnly(src + first, end - first);
            });
            const double writeMs = team.run(30, [&](int i, int count) {
                const auto [first, end] = share(n, i, count);
                readWrite(src + first, dst + first, end - first);
            });
            if (threads == counts.front()) {
                read1[f] = readMs * counts.front();
                write1[f] = writeMs * counts.front();
            }
            fmt::print(
                "  {:5} read:       {:7.3f} ms, {:6.1f} GB/s, {:.2f}x one thread\n"
                "  {:5} read+write: {:7.3f} ms, {:6.1f} GB/s (read and written bytes), {:.2f}x "
                "one thread\n",
                frames[f].label, readMs, n / readMs / 1e6, read1[f] / readMs, frames[f].label,
                writeMs, 2.0 * n / writeMs / 1e6, write1[f] / writeMs);
        }
    }
    poolTimeline(counts, sources.front().get(), outputs.front().get(), sink);
    return sink.load() == 42 ? 1 : 0;
}

// 200 ripple cuts on an hour of pointer samples (216,000 at 60 Hz), one undo snapshot kept after
// each: time per cut and heap held by the snapshots, as a lane of slices and as a copied array
// (every cut copies the items outside the range and shifts the later ones), in the same run.

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "BenchUtil.h"
#include "Vexelo/Foundation/CowArray.h"
#include "Vexelo/Foundation/RecordedLane.h"
#include "Vexelo/Model/TimelineRecordedEvents.h"

namespace {

using namespace vexelo;

constexpr std::size_t sampleCount = 216000;
constexpr int cutCount = 200;

// Small blocks plus the large ones malloc maps on their own.
std::size_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

std::vector<TimelineCursorSample> hourOfSamples() {
    std::vector<TimelineCursorSample> out;
    out.reserve(sampleCount);
    for (std::size_t i = 0; i < sampleCount; ++i) {
        const double t = double(i) / 60;
        out.push_back({t, 0.5 + 0.4 * std::sin(t), 0.5 + 0.4 * std::cos(t * 0.7), 1,
                       SyntheticCursorKind::arrow});
    }
    return out;
}

struct Cut {
    double start;
    double end;
};

// The same cuts for both: 0.5…4 s long, anywhere in what is left of the hour.
std::vector<Cut> cuts() {
    std::mt19937_64 rng(11);
    std::vector<Cut> out;
    double length = double(sampleCount) / 60;
    for (int i = 0; i < cutCount; ++i) {
        const double cut = std::uniform_real_distribution<>(0.5, 4)(rng);
        const double start = std::uniform_real_distribution<>(0, length - cut)(rng);
        out.push_back({start, start + cut});
        length -= cut;
    }
    return out;
}

// Today's cut of a copy-on-write lane: rebuild it whole.
void copyingCut(CowArray<TimelineCursorSample>& lane, const Cut& cut) {
    std::vector<TimelineCursorSample> out;
    out.reserve(lane.size());
    for (const TimelineCursorSample& s : lane) {
        if (cut.start <= s.t && s.t < cut.end) continue;
        out.push_back(s);
        if (s.t >= cut.end) out.back().t -= cut.end - cut.start;
    }
    lane = CowArray<TimelineCursorSample>(std::move(out));
}

struct Figures {
    double meanCut = 0;
    double worstCut = 0;
    double heldRatio = 0;
};

// Each cut's time is its best over `runs` runs of the whole plan (the machine is shared).
template <class Lane, class CutFn>
Figures measure(const std::vector<Cut>& plan, int runs, CutFn cutLane) {
    std::vector<double> best(plan.size(), 1e300);
    Figures f;
    for (int run = 0; run < runs; ++run) {
        const std::size_t heapBefore = heapInUse();
        Lane lane(hourOfSamples());
        const std::size_t oneLane = heapInUse() - heapBefore;
        std::vector<Lane> snapshots;
        snapshots.reserve(plan.size());
        for (std::size_t i = 0; i < plan.size(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            cutLane(lane, plan[i]);
            const double s =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            best[i] = std::min(best[i], s);
            snapshots.push_back(lane);
        }
        f.heldRatio = double(heapInUse() - heapBefore) / double(oneLane);
        bench::keep(snapshots);
    }
    for (double s : best) {
        f.meanCut += s / double(best.size());
        f.worstCut = std::max(f.worstCut, s);
    }
    return f;
}

}  // namespace

int main() {
    const std::vector<Cut> plan = cuts();
    using Lane = RecordedLane<TimelineCursorSample>;

    const Figures slices = measure<Lane>(
        plan, 5, [](Lane& lane, const Cut& c) { lane.eraseTimeRange(c.start, c.end); });
    const Figures copies = measure<CowArray<TimelineCursorSample>>(plan, 2, copyingCut);

    std::printf("%d ripple cuts on %zu pointer samples, a snapshot kept after each\n", cutCount,
                sampleCount);
    std::printf("  slices:  cut mean %8.2f us, worst %8.2f us; heap held %6.2fx one lane\n",
                slices.meanCut * 1e6, slices.worstCut * 1e6, slices.heldRatio);
    std::printf("  copies:  cut mean %8.2f us, worst %8.2f us; heap held %6.2fx one lane\n",
                copies.meanCut * 1e6, copies.worstCut * 1e6, copies.heldRatio);

    // What callers pay to read a lane of many slices against a plain array.
    Lane lane(hourOfSamples());
    for (const Cut& c : plan) lane.eraseTimeRange(c.start, c.end);
    const std::vector<TimelineCursorSample> flat = lane.toVector();
    double sum = 0;
    const double walkSlices = bench::bestSeconds(5, [&] {
        for (const TimelineCursorSample& s : lane) sum += s.x;
    });
    const double walkFlat = bench::bestSeconds(5, [&] {
        for (const TimelineCursorSample& s : flat) sum += s.x;
    });
    constexpr int lookups = 100000;
    const double lastTime = flat.back().t;
    const double searchSlices = bench::bestSeconds(5, [&] {
        for (int i = 0; i < lookups; ++i)
            sum += double(lane.lowerBoundTime(lastTime * i / lookups));
    });
    const double searchFlat = bench::bestSeconds(5, [&] {
        for (int i = 0; i < lookups; ++i)
            sum += double(std::lower_bound(flat.begin(), flat.end(), lastTime * i / lookups,
                                           [](const auto& s, double t) { return s.t < t; }) -
                          flat.begin());
    });
    bench::keep(sum);
    std::printf(
        "  reading after the cuts (%zu slices): walk %.2f ms (array %.2f ms), "
        "time lookup %.0f ns (array %.0f ns)\n",
        lane.slices().size(), walkSlices * 1e3, walkFlat * 1e3, searchSlices / lookups * 1e9,
        searchFlat / lookups * 1e9);

    // The other edits on the same lane, one at a time from the uncut hour.
    const Lane hour(hourOfSamples());
    constexpr int rounds = 200;
    const double gap = bench::bestSeconds(5, [&] {
        for (int i = 0; i < rounds; ++i) {
            Lane l = hour;
            l.shiftFrom(1800 + i, 2);
            bench::keep(l);
        }
    });
    const double speed = bench::bestSeconds(5, [&] {
        for (int i = 0; i < rounds; ++i) {
            Lane l = hour;
            l.scaleRange(1800 + i, 1830 + i, 0.5, LaneTail::follows);
            bench::keep(l);
        }
    });
    const std::vector<TimelineCursorSample> samples = hourOfSamples();
    Lane media(std::vector<TimelineCursorSample>(samples.begin(), samples.begin() + 600));
    media.shiftFrom(0, 1800);
    const double merge = bench::bestSeconds(5, [&] {
        for (int i = 0; i < rounds; ++i) {
            Lane l = hour;
            l.shiftFrom(1800, 10);
            l.merge(media);
            bench::keep(l);
        }
    });
    std::printf("  gap %.2f us, speed change %.2f us, gap + merge of 10 s of samples %.2f us\n",
                gap / rounds * 1e6, speed / rounds * 1e6, merge / rounds * 1e6);
}

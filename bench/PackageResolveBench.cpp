// Resolving a package that holds one hour of telemetry (216,000 pointer samples at 60 a second,
// 20,000 key presses, 50,000 scrolls, written by the sidecar writer): the time of a whole
// resolution and of the sidecar's read against the whole-tree read of the same sidecar (the text
// parsed into one tree, then decoded), and the peak memory each adds against the sidecar file's
// size.

#include <malloc.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchUtil.h"
#include "HourOfTelemetry.h"
#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"
#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/PackageFile.h"

int main() {
    using namespace vexelo;
    namespace fs = std::filesystem;
    using Clock = std::chrono::steady_clock;
    const fs::path package = fs::temp_directory_path() / "vexelo-resolve-bench.vexelo";
    fs::remove_all(package);
    fs::create_directories(package);
    bench::hourOfTelemetry().write(package / "session.vexelo.json");
    { std::ofstream(package / "recording.mov") << "movie"; }  // only its existence is checked
    const auto sidecarBytes = fs::file_size(package / "session.vexelo.json");

    auto seconds = [](auto start) {
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    const fs::path sidecarURL = package / "session.vexelo.json";
    // The reader as it was: the whole text parsed into one tree, then decoded from it.
    auto treeRead = [&] {
        return decodeJSONText<RecordingTelemetrySidecar>(readFileText(sidecarURL));
    };
    if (treeRead() != RecordingTelemetrySidecar::read(sidecarURL)) {
        std::printf("the streaming reader and the tree decoder disagree\n");
        return 1;
    }
    double bestResolve = 1e9, bestDecode = 1e9, bestTreeDecode = 1e9;
    std::size_t points = 0;
    for (int run = 0; run < 3; ++run) {
        auto start = Clock::now();
        const RecordingTelemetrySidecar tree = treeRead();
        bestTreeDecode = std::min(bestTreeDecode, seconds(start));
        start = Clock::now();
        const RecordingTelemetrySidecar s = RecordingTelemetrySidecar::read(sidecarURL);
        bestDecode = std::min(bestDecode, seconds(start));
        start = Clock::now();
        const TimelineProject p = SidecarResolver::resolve(package, nullptr);
        bestResolve = std::min(bestResolve, seconds(start));
        points = p.activityPoints.size();
    }

    // Peak memory: the resident high-water mark, reset just before the work ("5" to
    // clear_refs), less what was resident then.
    auto peakAddedBy = [](auto&& work) {
        malloc_trim(0);
        { std::ofstream("/proc/self/clear_refs") << "5"; }
        const std::size_t residentBefore = std::size_t(bench::statusKiB("VmRSS"));
        const auto kept = work();
        return (std::size_t(bench::statusKiB("VmHWM")) - residentBefore) * 1024;
    };
    const std::size_t peakResolve =
        peakAddedBy([&] { return SidecarResolver::resolve(package, nullptr); });
    const std::size_t peakTree = peakAddedBy(treeRead);
    const std::size_t peakRead =
        peakAddedBy([&] { return RecordingTelemetrySidecar::read(sidecarURL); });

    const double size = double(sidecarBytes);
    std::printf("one-hour package: sidecar %.1f MB, %zu activity points after resolution\n",
                sidecarBytes / 1e6, points);
    std::printf("sidecar read+decode: streaming %8.1f ms   whole tree %8.1f ms   ratio %.2fx\n",
                bestDecode * 1e3, bestTreeDecode * 1e3, bestDecode / bestTreeDecode);
    std::printf("resolve %8.1f ms = %.2fx the whole-tree read+decode   goal < 1000 ms\n",
                bestResolve * 1e3, bestResolve / bestTreeDecode);
    std::printf(
        "peak memory added: streaming read %.1f MB = %.2fx the sidecar   whole-tree read "
        "%.1f MB = %.2fx   ratio %.2fx\n",
        peakRead / 1e6, peakRead / size, peakTree / 1e6, peakTree / size,
        double(peakRead) / double(peakTree));
    std::printf(
        "peak memory added by a resolution %.1f MB = %.2fx the sidecar's size = %.2fx the "
        "whole-tree read   goal < 4x\n",
        peakResolve / 1e6, peakResolve / size, double(peakResolve) / double(peakTree));
    fs::remove_all(package);
    return 0;
}

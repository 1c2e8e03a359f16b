// What a long voice-over take costs: a microphone of a private sound server and a 1280 × 720
// pattern camera at 30 fps (libavdevice), recorded by the voice-over recorder.
//
// - The main thread: the longest time any of the recorder's calls (prepare, begin, the
//   recorded duration, stop, cancel) held it, against the longest of as many empty tasks handed
//   to a serial queue (the least any asynchronous call costs); and the longest of its posted
//   callbacks.
// - The CPU of the process per second of a take (writing H.264 and AAC), against the same
//   session running without writing (camera decoding and conversion, the level and the preview).
// - The resident memory as a long take goes on: early in the take and at its end.
//
// Usage: VuzRecorderBench [take seconds, default 60]

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "BenchUtil.h"
#include "Devices/DevicesTestSupport.h"
#include "Vexelo/Capture/Devices/CaptureMainQueue.h"
#include "Vexelo/Capture/Devices/SerialDispatchQueue.h"
#include "Vexelo/Capture/Devices/VuzCaptureController.h"

namespace {

using namespace vexelo;
using Clock = std::chrono::steady_clock;

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double residentMegabytes() {
    return double(bench::statusKiB("VmRSS")) / 1024.0;
}

// The main queue of the bench's own thread, timing every task it runs.
class TimedQueue final : public CaptureMainQueue {
public:
    double longestTask = 0;

    void async(std::function<void()> task) override {
        {
            std::lock_guard lock(m_mutex);
            m_tasks.push_back(std::move(task));
        }
        m_wake.notify_all();
    }
    bool isCurrent() const override { return std::this_thread::get_id() == m_owner; }

    void runFor(std::chrono::milliseconds time) {
        const auto end = Clock::now() + time;
        while (runOne(end)) {
        }
    }
    template <class Done>
    bool runUntil(Done done, std::chrono::seconds limit = std::chrono::seconds(30)) {
        const auto end = Clock::now() + limit;
        while (!done())
            if (!runOne(end)) return done();
        return true;
    }
    // Runs the next task that comes before `until`; false when none did.
    bool runOne(Clock::time_point until) {
        std::function<void()> task;
        {
            std::unique_lock lock(m_mutex);
            if (!m_wake.wait_until(lock, until, [&] { return !m_tasks.empty(); })) return false;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        const auto start = Clock::now();
        task();
        longestTask =
            std::max(longestTask, std::chrono::duration<double>(Clock::now() - start).count());
        return true;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    std::thread::id m_owner = std::this_thread::get_id();
};

struct Longest {
    double seconds = 0;
    const char* call = "";
};

template <class Call>
void timed(Longest& longest, const char* name, Call call) {
    const auto start = Clock::now();
    call();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (seconds > longest.seconds) longest = {seconds, name};
}

}  // namespace

int main(int argc, char** argv) {
    const int takeSeconds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 60;
    auto server = test::PulseAudioServer::start(true);
    if (!server) {
        std::fprintf(stderr, "no PulseAudio server could be started\n");
        return 1;
    }
    const auto folder =
        std::filesystem::temp_directory_path() / ("vexelo-vuz-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);

    test::ListedCameraDiscovery discovery;
    discovery.systemDefault = test::lavfiCamera("cam", "testsrc2=size=1280x720:rate=30");
    discovery.listed.push_back({CameraDeviceType::external, discovery.systemDefault});
    test::ScriptedAuthorization authorization(CaptureAuthorizationStatus::authorized);
    TimedQueue main;

    Longest longestCall;
    auto recorder = VuzCaptureController::create({&main, &authorization, &discovery, {}});
    long previews = 0, levels = 0;
    recorder->onPreviewImage = [&](const VuzPreviewImage&) { ++previews; };
    recorder->onLevelChange = [&](float) { ++levels; };
    recorder->onStatusChange = [](const VuzCaptureStatus&) {};

    const auto url = folder / "take.mov";
    bool done = false;
    std::exception_ptr error;
    timed(longestCall, "prepare", [&] {
        recorder->prepare(VuzCaptureMode::audioAndWebcam, url, {}, {}, [&](std::exception_ptr e) {
            error = e;
            done = true;
        });
    });
    if (!main.runUntil([&] { return done; }) || error) {
        std::fprintf(stderr, "the take could not be prepared\n");
        return 1;
    }
    main.runFor(std::chrono::seconds(2));  // the camera settles

    // The baseline: the longest of as many empty tasks handed to a serial queue of their own
    // as the take makes calls, under the same load (the least an asynchronous call costs).
    double postBaseline = 0;
    {
        SerialDispatchQueue bare("bench.bare");
        for (int i = 0; i < takeSeconds + 4; ++i) {
            const auto start = Clock::now();
            bare.async([] {});
            postBaseline =
                std::max(postBaseline, std::chrono::duration<double>(Clock::now() - start).count());
            main.runFor(std::chrono::milliseconds(20));
        }
    }

    // The session alone, for as long as a third of the take.
    const int idleSeconds = std::max(5, takeSeconds / 3);
    const double idleStart = processSeconds();
    main.runFor(std::chrono::seconds(idleSeconds));
    const double idleCPU = (processSeconds() - idleStart) / idleSeconds;
    const long idlePreviews = previews;

    done = false;
    timed(longestCall, "begin", [&] {
        recorder->beginPreparedRecording([&](std::exception_ptr e) {
            error = e;
            done = true;
        });
    });
    if (!main.runUntil([&] { return done; }) || error) {
        std::fprintf(stderr, "the take could not begin\n");
        return 1;
    }
    main.longestTask = 0;
    const double sessionMemory = residentMegabytes();
    const double takeStart = processSeconds();
    double earlyMemory = 0;
    for (int second = 0; second < takeSeconds; ++second) {
        main.runFor(std::chrono::seconds(1));
        if (second == 4) earlyMemory = residentMegabytes();
        bool answered = false;
        timed(longestCall, "duration",
              [&] { recorder->currentRecordedDuration([&](double) { answered = true; }); });
        main.runUntil([&] { return answered; });
    }
    const double takeCPU = (processSeconds() - takeStart) / takeSeconds;
    const double lateMemory = residentMegabytes();

    done = false;
    timed(longestCall, "stop", [&] {
        recorder->stop([&](const std::filesystem::path&, std::exception_ptr e) {
            error = e;
            done = true;
        });
    });
    main.runUntil([&] { return done; });
    timed(longestCall, "cancel", [&] { recorder->cancel(); });
    main.runFor(std::chrono::milliseconds(200));
    const auto bytes = std::filesystem::exists(url) ? std::filesystem::file_size(url) : 0;
    recorder.reset();
    std::filesystem::remove_all(folder);

    std::printf("take of %d s, 1280x720 camera at 30 fps and the microphone\n", takeSeconds);
    std::printf("main thread: longest empty task posted to a queue %8.1f us (baseline)\n",
                postBaseline * 1e6);
    std::printf("main thread: longest recorder call (%-8s) %8.1f us  (%.1fx)\n", longestCall.call,
                longestCall.seconds * 1e6, longestCall.seconds / postBaseline);
    std::printf("main thread: longest recorder task during the take %8.1f us\n",
                main.longestTask * 1e6);
    std::printf("CPU per second, session only (baseline)     %8.3f s\n", idleCPU);
    std::printf("CPU per second, recording                   %8.3f s  (%.2fx)\n", takeCPU,
                takeCPU / idleCPU);
    std::printf("preview images per second                   %8.1f\n",
                double(previews - idlePreviews) / takeSeconds);
    std::printf("resident memory: session only (baseline)    %8.1f MB\n", sessionMemory);
    std::printf("resident memory at 5 s / at the end         %8.1f / %.1f MB (%.2fx / %.2fx)\n",
                earlyMemory, lateMemory, earlyMemory / sessionMemory, lateMemory / sessionMemory);
    std::printf("movie written                               %8.1f MB, stop %s\n",
                double(bytes) / 1e6, error ? "failed" : "succeeded");
    (void)levels;
    return 0;
}

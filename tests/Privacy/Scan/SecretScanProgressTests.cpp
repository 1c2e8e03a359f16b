#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Vexelo/Privacy/Scan/SecretScanProgress.h"

namespace vexelo::secret_scan_progress_tests {

struct Heard {
    double time = 0;
    std::string message;
    double fraction = 0;
};

// A scan on a clock of its own: a first sample read whole, then samples, re-sampling steps and a
// reviewing at the paces given, with a second of silence now and then answered by the heartbeat
// as the scan's waits do.
struct Scan {
    double firstSample = 1;
    std::size_t samples = 120;
    double samplePace = 0.1;
    std::size_t steps = 0;
    double stepPace = 0.1;
    // When the main pass sees the jumps that need re-sampling: at once, or only at its end.
    bool guessedEarly = true;
    double reviewing = 4;
};

std::vector<Heard> run(const Scan& scan) {
    double now = 0;
    std::vector<Heard> heard;
    SecretScanProgress progress(
        [&](const std::string& message, double fraction) {
            heard.push_back({now, message, fraction});
        },
        [&] { return now; });
    // Time passes in steps no longer than half a second, the heartbeat asked after each.
    const auto pass = [&](double seconds) {
        while (seconds > 1e-9) {
            const double step = std::min(0.5, seconds);
            now += step;
            seconds -= step;
            progress.stillWorking();
        }
    };
    pass(0.5);
    progress.preparing("Preparing scan\u2026");
    pass(scan.firstSample);
    for (std::size_t k = 1; k <= scan.samples; ++k) {
        if (k > 1) pass(scan.samplePace);
        const std::size_t guess = scan.guessedEarly || k == scan.samples ? scan.steps : 0;
        progress.reading("Scanning frame " + std::to_string(k), k, scan.samples, guess);
    }
    progress.checking("Checking movement between frames\u2026");
    if (scan.steps > 0) progress.resampling("Re-sampling scroll 1 of 1\u2026", 0, scan.steps);
    for (std::size_t k = 1; k <= scan.steps; ++k) {
        pass(scan.stepPace);
        progress.resampling("Re-sampling scroll 1 of 1\u2026", k, scan.steps);
    }
    progress.reviewing("Reviewing results\u2026", 0);
    for (int k = 1; k <= 4; ++k) {
        pass(scan.reviewing / 4);
        progress.reviewing("Reviewing results\u2026", k / 4.0);
    }
    progress.finished("Scan complete.");
    return heard;
}

// The fraction is the share of the scan's time gone by, so that a time left worked out from it
// holds: through a re-sampling as long as the main pass (at its pace: a re-sampling faster or
// slower than that is known only once it runs) and none, and past a first sample read whole.
TEST(SecretScanProgressTests, TheFractionFollowsTheTimeOfEachPhase) {
    struct Case {
        const char* name;
        Scan scan;
    };
    const std::vector<Case> cases = {
        {"re-sampling as long as the reading", {1, 240, 0.1, 240, 0.1, true, 4}},
        {"no re-sampling", {2, 240, 0.1, 0, 0.1, true, 3}},
        {"a first sample read whole, as a take's first frame", {2, 480, 0.1, 0, 0.1, true, 2}},
    };
    for (const Case& c : cases) {
        const std::vector<Heard> heard = run(c.scan);
        ASSERT_FALSE(heard.empty()) << c.name;
        const double total = heard.back().time;
        EXPECT_EQ(heard.back().fraction, 1.0) << c.name;
        bool paced = false;
        for (std::size_t k = 1; k < heard.size(); ++k) {
            EXPECT_GE(heard[k].fraction, heard[k - 1].fraction) << c.name << " at " << k;
            // Once a second sample gave the pace, the figure is within a tenth of the time's
            // share; until then it stays at its first.
            paced = paced || heard[k].message == "Scanning frame 2";
            if (!paced) EXPECT_EQ(heard[k].fraction, 0.01) << c.name << " at " << k;
            if (!paced || heard[k].fraction == 1.0) continue;
            EXPECT_NEAR(heard[k].fraction, heard[k].time / total, 0.1)
                << c.name << ": \"" << heard[k].message << "\" at " << heard[k].time << " s";
        }
    }
}

// No phase goes a second and a half without a report, however long its own steps take: the
// first sample read whole, a step of the re-sampling, the reviewing; the reports of a silent
// phase keep its words and never reach done.
TEST(SecretScanProgressTests, ASilentPhaseIsReportedEachSecond) {
    const Scan slow{7, 20, 0.1, 3, 4, false, 9};
    const std::vector<Heard> heard = run(slow);
    ASSERT_GE(heard.size(), 2u);
    for (std::size_t k = 1; k < heard.size(); ++k) {
        EXPECT_LE(heard[k].time - heard[k - 1].time, 1.5)
            << "nothing between \"" << heard[k - 1].message << "\" and \"" << heard[k].message
            << "\"";
        if (heard[k].fraction < 1) EXPECT_LE(heard[k].fraction, 0.99);
    }
    std::size_t preparing = 0;
    for (const Heard& h : heard)
        if (h.message == "Preparing scan\u2026") ++preparing;
    EXPECT_GE(preparing, 7u);
    // A re-sampling the main pass did not foresee moves the figure on while it runs.
    double before = 0;
    double after = 0;
    for (const Heard& h : heard) {
        if (h.message == "Checking movement between frames\u2026") before = h.fraction;
        if (h.message.starts_with("Re-sampling")) after = h.fraction;
    }
    EXPECT_GT(after, before + 0.05);
}

}  // namespace vexelo::secret_scan_progress_tests

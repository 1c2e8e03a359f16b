#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../../Rendering/Frames/TestMovieWriter.h"
#include "../../Support/TestMedia.h"
#include "ScanTestSupport.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Foundation/PackagePath.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Privacy/Scan/TimelineApiKeyAnalyzer.h"

namespace vexelo::timeline_api_key_analyzer_tests {

using Analyzer = TimelineApiKeyAnalyzer;
using scan_test_support::TextLine;

const std::string key = "sk-proj-9fQ2xT7mZp4LkW8vR3nB";
constexpr int pictureWidth = 1280;
constexpr int pictureHeight = 720;
// Frames are still read in parallel and handed back in order; each recogniser takes about half a
// CPU second to load, and one per core made the scans' cost grow with the machine.
constexpr Analyzer::Options twoRecognisers{2};

// Three seconds at 30 frames a second: a plain log line throughout; from 1 s the key at y 300,
// scrolling up 16 px a frame from 2 s to 2.5 s, then still at y 60.
std::vector<TextLine> scrollingKeyFrame(int i) {
    std::vector<TextLine> lines = {{"Deploy log for staging", 80, 560}};
    if (i >= 30) lines.push_back({key, 120, i < 60 ? 300 : std::max(60, 300 - 16 * (i - 60))});
    return lines;
}

class TimelineApiKeyAnalyzerTests : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_folder = std::make_unique<testmedia::TemporaryFolder>();
        scan_test_support::writeTextMovie(*s_folder / "recording.mov", pictureWidth, pictureHeight,
                                          30, 90, scrollingKeyFrame);
    }
    static void TearDownTestSuite() { s_folder.reset(); }

    static std::filesystem::path moviePath() { return *s_folder / "recording.mov"; }

    static inline std::unique_ptr<testmedia::TemporaryFolder> s_folder;
};

struct ProgressReport {
    std::string message;
    double fraction;
};

// Collects every log message while it lives.
class CapturedLog {
public:
    CapturedLog() {
        Logger::setMinimumLevel(LogLevel::info);
        Logger::setSink([this](LogLevel, std::string_view, std::string_view message) {
            std::lock_guard lock(m_mutex);
            m_messages.emplace_back(message);
        });
    }
    ~CapturedLog() { Logger::setSink({}); }
    std::vector<std::string> messages() const {
        std::lock_guard lock(m_mutex);
        return m_messages;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_messages;
};

double regionTopPixels(const TimelineRedactionSample& s) {
    return s.region.y * pictureHeight;
}

// The pixels a detection covers at t as a frame is drawn: its sample at or before t (the first
// before them all), united with the next one between two samples.
QRect coveredPixels(const TimelineRedactionDetection& d, double t) {
    std::size_t k = 0;
    while (k + 1 < d.samples.size() && d.samples[k + 1].t <= t + 1e-9) ++k;
    const auto pixels = [](const TimelineNormalizedRect& r) {
        return QRect(QPoint(static_cast<int>(std::floor(r.x * pictureWidth)),
                            static_cast<int>(std::floor(r.y * pictureHeight))),
                     QPoint(static_cast<int>(std::ceil((r.x + r.width) * pictureWidth)) - 1,
                            static_cast<int>(std::ceil((r.y + r.height) * pictureHeight)) - 1));
    };
    QRect covered = pixels(d.samples[k].region);
    if (d.samples[k].t < t && k + 1 < d.samples.size()) covered |= pixels(d.samples[k + 1].region);
    return covered;
}

const TimelineRedactionSample& sampleNear(const TimelineRedactionDetection& d, double t) {
    return *std::min_element(d.samples.begin(), d.samples.end(), [&](const auto& a, const auto& b) {
        return std::abs(a.t - t) < std::abs(b.t - t);
    });
}

TEST_F(TimelineApiKeyAnalyzerTests, AKeyThatScrollsIsOneDetectionFollowingIt) {
    TimelineProject project;
    project.mediaURL = moviePath();
    project.inPoint = 0;
    project.outPoint = 3.0;
    std::vector<ProgressReport> reports;
    CapturedLog log;

    const std::vector<TimelineRedactionDetection> detections =
        Analyzer(twoRecognisers).analyze(project, [&](const std::string& message, double fraction) {
            reports.push_back({message, fraction});
        });

    ASSERT_EQ(detections.size(), 1u);
    const TimelineRedactionDetection& d = detections[0];
    EXPECT_EQ(d.kind, TimelineRedactionKind::credential);
    EXPECT_EQ(d.origin, TimelineRedactionOrigin::ocr);
    // From a sampling step before the key's first frame (1.0 s) to the out point, which the
    // last sample still showed it at.
    EXPECT_GE(d.start, 1.0 - Analyzer::samplingInterval - 0.001);
    EXPECT_LE(d.start, 1.0);
    EXPECT_EQ(d.end, 3.0);
    EXPECT_FALSE(d.canonicalValue);
    // Every frame of the take from the key's first shows it under the box, as tall as its line:
    // still at y 300, scrolling, then still at y 60.
    for (int i = 30; i < 90; ++i) {
        std::vector<QRect> drawn;
        scan_test_support::renderTextFrame(pictureWidth, pictureHeight, scrollingKeyFrame(i),
                                           &drawn);
        const QRect ink = drawn.back().adjusted(1, 1, -1, -1);
        const QRect covered = coveredPixels(d, i / 30.0);
        EXPECT_TRUE(covered.contains(ink)) << "frame " << i;
    }
    EXPECT_LT(sampleNear(d, 1.5).region.height * pictureHeight, 1.3 * 36);
    // The scroll was read again between the main samples.
    const auto scrolled = std::count_if(d.samples.begin(), d.samples.end(),
                                        [](const auto& s) { return s.t > 2.0 && s.t < 2.5; });
    EXPECT_GE(scrolled, 8);
    for (std::size_t k = 1; k < d.samples.size(); ++k)
        EXPECT_LE(d.samples[k - 1].t, d.samples[k].t);

    // Each phase's words in order (a wait of a second says the last again), the fraction rising
    // from its first to done.
    ASSERT_GE(reports.size(), 5u);
    EXPECT_EQ(reports.front().message, "Preparing scan\u2026");
    EXPECT_EQ(reports.front().fraction, 0.01);
    std::vector<std::string> said = {reports.front().message};
    for (std::size_t k = 1; k < reports.size(); ++k) {
        EXPECT_GE(reports[k].fraction, reports[k - 1].fraction) << reports[k].message;
        if (reports[k].message != said.back()) said.push_back(reports[k].message);
    }
    ASSERT_GE(said.size(), 42u);
    EXPECT_EQ(said[1], "Scanning frame 1 of 37\u2026");
    EXPECT_EQ(said[37], "Scanning frame 37 of 37\u2026");
    EXPECT_EQ(said[38], "Checking movement between frames\u2026");
    EXPECT_EQ(said[39].rfind("Re-sampling scroll 1 of ", 0), 0u);
    EXPECT_EQ(said[said.size() - 2], "Reviewing results\u2026");
    EXPECT_EQ(said.back(), "Scan complete.");
    EXPECT_EQ(reports.back().fraction, 1.0);

    // No log line carries a readable piece of the key.
    for (const std::string& message : log.messages())
        for (std::size_t at = 0; at + 8 <= key.size(); ++at)
            ASSERT_EQ(message.find(key.substr(at, 8)), std::string::npos) << message;
}

TEST_F(TimelineApiKeyAnalyzerTests, ScansEachScreenClipsOwnMovieOnTheTimeline) {
    testmedia::TemporaryFolder package;
    std::filesystem::copy_file(moviePath(), package / "screen-2.mov");
    TimelineProject project;
    project.packageURL = package.path();
    project.mediaURL = package / "missing.mov";
    project.tracks.push_back(TimelineTrack{"screen", TimelineTrackKind::screencast, std::nullopt,
                                           true, true, true, std::nullopt});
    TimelineTrackClip before;
    before.id = Uuid::random();
    before.trackID = "screen";
    before.start = 0;
    before.end = 0.9;
    before.sourceStart = 0;
    before.sourceEnd = 0.9;
    before.mediaRelativePath = "screen-2.mov";
    // The key's stretch, played at double speed right after the cut.
    TimelineTrackClip fast = before;
    fast.id = Uuid::random();
    fast.start = 0.9;
    fast.end = 1.6;
    fast.sourceStart = 1.5;
    fast.sourceEnd = 2.9;
    fast.speed = 2;
    project.trackClips.assign({before, fast});
    project.inPoint = 0;
    project.outPoint = 1.6;

    const std::vector<TimelineRedactionDetection> detections =
        Analyzer(twoRecognisers).analyze(project, nullptr);

    ASSERT_EQ(detections.size(), 1u);
    const TimelineRedactionDetection& d = detections[0];
    EXPECT_GE(d.start, 0.9 - Analyzer::samplingInterval - 0.001);
    EXPECT_LE(d.start, 0.9);
    EXPECT_EQ(d.end, 1.6);
    // Source 2.8 s (key at y 60) shows at timeline 0.9 + 1.3 / 2.
    EXPECT_NEAR(regionTopPixels(sampleNear(d, 1.55)), 60, 15);
    EXPECT_NEAR(regionTopPixels(sampleNear(d, 0.95)), 300, 15);
}

struct ScanStopped {};

TEST_F(TimelineApiKeyAnalyzerTests, AReportThatThrowsStopsTheScanAtOnce) {
    TimelineProject project;
    project.mediaURL = moviePath();
    project.outPoint = 3.0;
    int reportsAfterStop = 0;
    bool stopped = false;
    EXPECT_THROW(Analyzer(twoRecognisers)
                     .analyze(project,
                              [&](const std::string& message, double) {
                                  if (stopped) ++reportsAfterStop;
                                  if (message == "Scanning frame 3 of 37\u2026") {
                                      stopped = true;
                                      throw ScanStopped{};
                                  }
                              }),
                 ScanStopped);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(reportsAfterStop, 0);
}

TEST_F(TimelineApiKeyAnalyzerTests, FailuresComeBeforeAnyReport) {
    testmedia::TemporaryFolder package;
    struct Case {
        const char* name;
        std::function<void(TimelineProject&)> setUp;
        std::function<void(const std::exception_ptr&)> check;
    };
    const auto isNoFrames = [](const std::exception_ptr& e) {
        try {
            std::rethrow_exception(e);
        } catch (const Analyzer::AnalysisError& error) {
            EXPECT_EQ(error.kind(), Analyzer::AnalysisError::Kind::noRecognizableFrames);
            EXPECT_STREQ(error.what(), "No readable text was found in this range.");
        } catch (...) {
            ADD_FAILURE() << "another error";
        }
    };
    const Case cases[] = {
        {"out point at the in point", [](TimelineProject& p) { p.inPoint = p.outPoint = 1.0; },
         isNoFrames},
        {"missing movie", [&](TimelineProject& p) { p.mediaURL = package / "none.mov"; },
         [](const std::exception_ptr& e) { EXPECT_TRUE(e); }},
        {"clip media outside the package",
         [&](TimelineProject& p) {
             p.packageURL = package.path();
             p.tracks.push_back(TimelineTrack{"screen", TimelineTrackKind::screencast, std::nullopt,
                                              true, true, true, std::nullopt});
             TimelineTrackClip clip;
             clip.trackID = "screen";
             clip.end = clip.sourceEnd = 3.0;
             clip.mediaRelativePath = "../elsewhere.mov";
             p.trackClips.assign({clip});
         },
         [](const std::exception_ptr& e) {
             EXPECT_THROW(std::rethrow_exception(e), PackagePathError);
         }},
    };
    for (const Case& c : cases) {
        TimelineProject project;
        project.mediaURL = moviePath();
        project.outPoint = 3.0;
        c.setUp(project);
        int reports = 0;
        std::exception_ptr error;
        try {
            Analyzer().analyze(project, [&](const std::string&, double) { ++reports; });
        } catch (...) {
            error = std::current_exception();
        }
        ASSERT_TRUE(error) << c.name;
        c.check(error);
        EXPECT_EQ(reports, 0) << c.name;
    }
}

TEST_F(TimelineApiKeyAnalyzerTests, FrameSizeIsTheUprightMovieSizeOrTheFallback) {
    testmedia::TemporaryFolder folder;
    test_movies::MovieRecipe turned;
    turned.frames = 3;
    turned.displayRotation = 90;
    test_movies::writeMovie(folder / "turned.mov", turned);
    struct Case {
        const char* name;
        std::filesystem::path movie;
        double aspect;
        Analyzer::FrameSize size;
    };
    const Case cases[] = {
        {"recorded size", moviePath(), 1.0, {pictureWidth, pictureHeight}},
        {"quarter turn", folder / "turned.mov", 1.0, {48, 64}},
        {"no movie, wide", folder / "none.mov", 16.0 / 9.0, {1920, 1080}},
        {"no movie, very wide", folder / "none.mov", 4.0, {1920, 540}},
        {"no movie, tall", folder / "none.mov", 0.25, {1920, 3840}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Analyzer::analysisFrameSize(c.movie, c.aspect), c.size) << c.name;
}

// A process pinned to two cores (`taskset -c 0-1`, a container's limit) runs two recognisers,
// whatever the machine has; a number the options name stands.
// Two windows side by side, 1280×720: code on a light window over columns [0, 620) scrolling a
// line (30 px) every sixth frame, a shell on a dark one from 640 where a token is printed at
// 0.5 s and two more lines scroll it up at 1.2 s.
const std::string token = "ghp_R8mQ2vX7kL4pN9sT3wZ6yB1cD5fG0hJ2aE4u";
PixelBuffer sideBySideFrame(int i, std::vector<QRect>* boxes = nullptr) {
    std::vector<TextLine> left;
    const int scroll = i / 6;
    for (int k = scroll; k < scroll + 22; ++k)
        left.push_back({k == 12 ? key : "let value_" + std::to_string(k) + " = compute(items);", 20,
                        10 + 30 * (k - scroll), 20});
    std::vector<TextLine> right;
    const int printed = i >= 36 ? 2 : 0;
    for (int k = printed; k < 28; ++k)
        right.push_back({"drwxr-xr-x 2 dev dev 4096 module_" + std::to_string(k), 660,
                         8 + 22 * (k - printed), 16});
    if (i >= 15) right.push_back({token, 660, 8 + 22 * (28 - printed), 16});
    for (int k = 0; k < printed; ++k)
        right.push_back(
            {"HTTP/1.1 200 OK " + std::to_string(k), 660, 8 + 22 * (29 - printed + k), 16});
    return scan_test_support::renderSideBySideFrame(pictureWidth, pictureHeight, 620, 640, 680,
                                                    left, right, {}, boxes);
}

// Each window's change is found on its own, so the frames after the first are read a band at
// a time, and both keys are hidden on every frame that shows them, as reading each frame whole
// would.
TEST(TimelineApiKeyAnalyzerWindowsTests, WindowsScrollingApartAreReadByTheirChangedBands) {
    testmedia::TemporaryFolder folder;
    const std::filesystem::path movie = folder / "recording.mov";
    scan_test_support::writeMovie(movie, pictureWidth, pictureHeight, 30, 60,
                                  [](int i) { return sideBySideFrame(i); });
    TimelineProject project;
    project.mediaURL = movie;
    project.outPoint = 2.0;
    Analyzer analyzer(twoRecognisers);
    const std::vector<TimelineRedactionDetection> detections =
        analyzer.analyze(project, [](const std::string&, double) {});
    const Analyzer::ScanCost cost = analyzer.lastScanCost();
    // Only the first frame of each pass (the main one, the scroll's re-sampling) is read whole.
    EXPECT_EQ(cost.readWhole, cost.resampledFrames > 0 ? 2u : 1u);
    EXPECT_GE(cost.windowed, cost.frames / 2);
    for (int i = 0; i < 60; ++i) {
        std::vector<QRect> drawn;
        sideBySideFrame(i, &drawn);
        std::vector<QRect> keys = {drawn[12 - i / 6]};
        if (i >= 15) keys.push_back(drawn[22 + 28 - (i >= 36 ? 2 : 0)]);
        for (const QRect& box : keys) {
            // Across the key, and down its middle rows: a box moved by the other window's
            // scroll leaves them.
            const QRect ink(box.left() + 1, box.center().y() - 4, box.width() - 2, 8);
            EXPECT_TRUE(std::any_of(detections.begin(), detections.end(),
                                    [&](const TimelineRedactionDetection& d) {
                                        return d.start <= i / 30.0 + 1e-9 && d.end >= i / 30.0 &&
                                               coveredPixels(d, i / 30.0).contains(ink);
                                    }))
                << "frame " << i << " key at " << box.x() << "," << box.y() << " of "
                << detections.size() << " detections";
        }
    }
}

TEST(TimelineApiKeyAnalyzerThreadsTests, OneRecogniserPerCoreTheProcessMayUse) {
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &two);
            ++taken;
        }
    if (CPU_COUNT(&two) < 2) GTEST_SKIP() << "this process may use one core only";
    ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
    const int pinned = Analyzer::recognitionThreadCount(Analyzer::Options{});
    const int named = Analyzer::recognitionThreadCount(Analyzer::Options{5});
    ASSERT_EQ(sched_setaffinity(0, sizeof allowed, &allowed), 0);
    EXPECT_EQ(pinned, 2);
    EXPECT_EQ(named, 5);
    EXPECT_EQ(Analyzer::recognitionThreadCount(Analyzer::Options{}), CPU_COUNT(&allowed));
}

// A frame whose lines did not change takes the findings of the frame before at its own time:
// exactly what classifying its lines again would give.
TEST(TimelineApiKeyAnalyzerSamplingTests, AnUnchangedFrameFindsWhatItsLinesWouldGive) {
    const auto line = [](const std::string& text, double y) {
        return Analyzer::RecognizedTextLine{
            {0.01, y, 0.006 * static_cast<double>(text.size()), 0.02}, {{text, 0.8f}}};
    };
    const std::string key =
        "U8JZpDE0iGXlD6gNCFbaEPFjbD0kH8Oool8DklZDOCj2ISaJiHkTj0rLGlkoMXGjtEkDnNfribxUdl7dXTPyL";
    const std::vector<Analyzer::RecognizedTextLine> lines = {
        line("$ git log --oneline -1", 0.8),
        line("$ export RELEASE_SIGNING_TOKEN=" + key.substr(0, 69), 0.775),
        line(key.substr(69) + " $ echo done", 0.75),
        line("OPENAI_API_KEY=sk-proj-Xw3Lm9Kd2vRt7YpQ1zNbX8cF", 0.725)};
    const Analyzer::FrameRecognition earlier = Analyzer::observeLines(lines, 1.25);
    ASSERT_EQ(earlier.observations.size(), 2u) << earlier.logLine;
    for (const double time : {1.25, 1.0 + 1.0 / 3.0, 40.0}) {
        const Analyzer::FrameRecognition fresh = Analyzer::observeLines(lines, time);
        const Analyzer::FrameRecognition again = Analyzer::observedAgain(earlier, time);
        EXPECT_EQ(again.observations, fresh.observations) << time;
    }
    EXPECT_TRUE(
        Analyzer::observedAgain(Analyzer::observeLines({lines[0]}, 1.0), 2.0).observations.empty());
}

TEST(TimelineApiKeyAnalyzerSamplingTests, SampleTimesTwelveASecondAndTheOutPoint) {
    struct Case {
        double in;
        double out;
        std::vector<double> times;
    };
    const Case cases[] = {
        {0, 0.2, {0, 1.0 / 12, 2.0 / 12, 0.2}},
        {0, 1.0 / 12, {0, 1.0 / 12}},
        {0, 0.1672, {0, 1.0 / 12, 2.0 / 12}},
        {1, 1, {}},
        {2, 1, {}},
    };
    for (const Case& c : cases) {
        const std::vector<double> times = Analyzer::sampleTimes(c.in, c.out);
        ASSERT_EQ(times.size(), c.times.size()) << c.in << ".." << c.out;
        for (std::size_t k = 0; k < times.size(); ++k) EXPECT_NEAR(times[k], c.times[k], 1e-12);
    }
}

TEST(TimelineApiKeyAnalyzerSamplingTests, ScrollWindowsWhereTheSameTextJumped) {
    const auto at = [](double time, double y, const std::string& text) {
        Analyzer::CredentialObservation o;
        o.time = time;
        o.match.canonicalText = text;
        o.match.region = {0.2, y, 0.4, 0.03};
        return o;
    };
    const std::string text = "q8Zr2LmX5tP0wK7nV3bY";
    using Windows = std::vector<Analyzer::ScrollWindow>;
    EXPECT_EQ(Analyzer::scrollWindows({at(1.25, 0.4, text), at(1.0, 0.5, text)}),
              (Windows{{1.0, 1.25}}));
    EXPECT_EQ(Analyzer::scrollWindows({at(1.0, 0.5, text), at(1.0 + 1.0 / 150, 0.4, text)}),
              Windows{});
    EXPECT_EQ(Analyzer::scrollWindows({at(1.0, 0.5, text), at(1.25, 0.49, text)}), Windows{});
    EXPECT_EQ(Analyzer::scrollWindows({at(1.0, 0.5, text), at(1.25, 0.4, "zzzzzzzzzzzzzzzzzzzz")}),
              Windows{});
    EXPECT_EQ(Analyzer::scrollWindows({at(1.0, 0.5, text)}), Windows{});
}

}  // namespace vexelo::timeline_api_key_analyzer_tests

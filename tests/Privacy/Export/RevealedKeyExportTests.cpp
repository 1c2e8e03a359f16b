// A key printed in the middle of a take and left on screen to the end, scanned as the agent scans
// it and as the window's Auto Detect does, then exported: no exported frame may read it, neither
// the ones around its first appearance nor the last.

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../../Automation/Import/ImportPackageFixture.h"
#include "CodingDemoMovie.h"
#include "RevealedKeyMovie.h"
#include "TerminalTakeMovie.h"
#include "Vexelo/Agent/Bridge/VexelAgentMethods.h"
#include "Vexelo/Agent/Bridge/VexelAgentSessionManager.h"
#include "Vexelo/Agent/Requests/MenuBarState.h"
#include "Vexelo/Agent/Sessions/VexelProjectWindowRegistry.h"
#include "Vexelo/Editor/Features/Privacy/PrivacyInspector.h"
#include "Vexelo/Editor/Features/Privacy/PrivacyTab.h"
#include "Vexelo/Export/Overlays/TimelineKeyboardOverlayLayout.h"
#include "Vexelo/Export/Pipeline/TimelineExporter.h"
#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Privacy/Scan/FrameTextRecognizer.h"
#include "Vexelo/Privacy/Scan/ScanFrameChange.h"
#include "Vexelo/Privacy/Scan/TimelineApiKeyAnalyzer.h"
#include "Vexelo/Privacy/Text/SensitiveText.h"
#include "Vexelo/Privacy/Text/TextSimilarity.h"
#include "Vexelo/Rendering/Frames/AssetFrameProvider.h"
#include "Vexelo/Rendering/States/TimelineKeyboardOverlayPresentation.h"
#include "Vexelo/TimelineEditor/Passes/TimelineAnalysisPasses.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"
#include "Vexelo/TimelineEditor/Store/TimelineTaskExecutor.h"
#include "ViewerReading.h"

namespace vexelo::revealed_key_export_tests {

namespace fs = std::filesystem;
namespace movie = revealed_key_movie;

fs::path recordedMovie() {
    return movie::file(VEXELO_REVEALED_KEY_MEDIA);
}

QGuiApplication& application() {
    static int argc = 1;
    static char name[] = "PrivacyExportTests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    return *app;
}

constexpr int exportFPS = 60;

std::shared_ptr<TimelineSecretScanning> scanner() {
    // Two recognisers: the parallel path, without one per core.
    return std::make_shared<TimelineApiKeyAnalyzer>(TimelineApiKeyAnalyzer::Options{2});
}

struct Recording {
    fs::path movie;
    int width = 0;
    int height = 0;
    int fps = 0;
    int frameCount = 0;
};

// A package of a recording: its sidecar and the movie as recording.mov.
struct TerminalPackage : importtest::PackageFixture {
    explicit TerminalPackage(const Recording& recording, std::vector<KeyEventPayload> keys = {}) {
        RecordingTelemetrySidecar s;
        s.createdAt = "2026-01-01T10:00:00Z";
        s.appVersion = "1.0";
        s.sessionID = Uuid::random();
        s.recordingFileName = "recording.mov";
        s.recordingRelativePath = "./recording.mov";
        s.frameRate = recording.fps;
        s.recordingDuration = static_cast<double>(recording.frameCount) / recording.fps;
        s.captureSize = {recording.width, recording.height};
        s.captureSourceType = "display";
        s.captureSourceTitle = "Terminal";
        s.keyEvents = std::move(keys);
        s.tracks = recordingTimelineTracks(s, RecordingTrackFacts{});
        writeSidecar(s);
        fs::copy_file(recording.movie, *this / "recording.mov");
    }
};

struct RevealedKeyPackage : TerminalPackage {
    RevealedKeyPackage()
        : TerminalPackage(
              {recordedMovie(), movie::width, movie::height, movie::fps, movie::frameCount}) {}
};

std::string unspaced(const std::string& text) {
    std::string kept;
    for (char c : text)
        if (c != ' ' && c != '\n') kept += c;
    return kept;
}

// Whether a recognised line holds eight characters of the key in a row.
bool readsKey(const std::vector<TimelineApiKeyAnalyzer::RecognizedTextLine>& lines,
              const std::string& key = movie::key) {
    for (const auto& line : lines)
        for (const auto& candidate : line.candidates) {
            const std::string text = unspaced(candidate.string);
            for (std::size_t at = 0; at + 8 <= key.size(); ++at)
                if (text.find(key.substr(at, 8)) != std::string::npos) return true;
        }
    return false;
}

struct FrameReading {
    // Frames from the key's first recorded frame on: they show it.
    std::vector<double> shown;
    // Every frame read on which the key reads, also one before its first recorded frame (the
    // export may show that frame a little early).
    std::vector<double> leaked;
};

// Reads the exported movie's frames from just before the key comes up to the end of its first
// quarter second, and the last six frames.
FrameReading readExportedFrames(const fs::path& exported, int fps) {
    AssetFrameProvider frames(exported, fps, MovieTime::invalid(), false,
                              {movie::width, movie::height});
    FrameTextRecognizer recognizer;
    const double keyFrom = static_cast<double>(movie::firstKeyFrame) / movie::fps;
    const double end = static_cast<double>(movie::frameCount) / movie::fps;
    const int total = static_cast<int>(std::lround(end * fps));
    std::vector<int> wanted;
    for (int k = static_cast<int>(std::floor((keyFrom - 0.1) * fps));
         k <= static_cast<int>(std::ceil((keyFrom + 0.25) * fps)); ++k)
        wanted.push_back(k);
    for (int k = total - 6; k < total; ++k) wanted.push_back(k);
    FrameReading reading;
    for (const int k : wanted) {
        const AssetFrame frame =
            frames.frame(MovieTime::fromSeconds(k / static_cast<double>(fps), 600));
        if (!frame.buffer) {
            ADD_FAILURE() << "no exported frame at " << k << "/" << fps;
            continue;
        }
        const double t = frame.time.seconds();
        if (t + 1e-6 >= keyFrom) reading.shown.push_back(t);
        if (readsKey(recognizer.recognize(*frame.buffer))) reading.leaked.push_back(t);
    }
    return reading;
}

std::string times(const std::vector<double>& list) {
    std::string text;
    for (double t : list) text += std::to_string(t) + " ";
    return text;
}

// The agent's side: the bridge's method table over a session manager, as VexelMCP reaches it.
struct AgentFixture {
    VexelRequestBus bus;
    MenuBarState menuBar{bus};
    VexelProjectWindowRegistry windows;
    testmedia::TemporaryFolder temporary;
    std::unique_ptr<VexelAgentSessionManager> sessions;
    VexelAgentMethodServices services;

    AgentFixture() {
        application();
        VexelAgentSessionManager::Environment environment;
        environment.analysisEngines = [] {
            return TimelineAnalysisEngines{nullptr, scanner(), nullptr};
        };
        environment.windows = &windows;
        environment.menuBar = &menuBar;
        environment.temporaryFolder = [this] { return temporary.path(); };
        sessions = std::make_unique<VexelAgentSessionManager>(std::move(environment));
        services.sessions = sessions.get();
        services.windows = &windows;
        services.menuBar = &menuBar;
    }

    // The answer, or the error's message after "!"; the event loop runs until it comes.
    JSON call(const std::string& method, const JSON& params) {
        std::optional<JSON> answer;
        QEventLoop loop;
        dispatchAgentMethod(services, method, VexelJSONValue::fromJSON(JSONReader(params)),
                            [&](VexelAgentDispatchOutcome outcome) {
                                answer = outcome.error
                                             ? JSON("!" + agentErrorMessage(outcome.error))
                                             : parseJSONText(outcome.resultValue().toJSON().dump());
                                QTimer::singleShot(0, &loop, &QEventLoop::quit);
                            });
        if (!answer) {
            // Only against a call that never answers: a scan takes minutes on a loaded machine,
            // and the test's own time-out comes first.
            QTimer::singleShot(std::chrono::minutes(10), &loop, &QEventLoop::quit);
            loop.exec();
        }
        if (!answer) ADD_FAILURE() << method << " gave no answer";
        return answer.value_or(JSON("!no answer"));
    }

    // The target of the opened package; empty, with a failure added, when it does not open.
    std::string open(const TerminalPackage& package) {
        const JSON opened = call("vexelo_open_project", {{"path", package.package().string()}});
        if (opened.is_object() && opened.contains("targetID")) return opened["targetID"];
        ADD_FAILURE() << opened.dump();
        return {};
    }
};

bool holdsText(const JSON& warnings, const std::string& text) {
    for (const JSON& warning : warnings)
        if (warning.get<std::string>().find(text) != std::string::npos) return true;
    return false;
}

class RevealedKeyExport : public ::testing::Test {
protected:
    RevealedKeyExport() { Logger::setMinimumLevel(LogLevel::error); }
    ~RevealedKeyExport() override { Logger::setMinimumLevel(LogLevel::notice); }
};

TEST_F(RevealedKeyExport, TheAgentsScanTurnsRedactionOnAndNoExportedFrameReadsTheKey) {
    ASSERT_TRUE(fs::exists(recordedMovie())) << "the build did not make " << recordedMovie();
    RevealedKeyPackage package;
    AgentFixture agent;
    const std::string target = agent.open(package);
    ASSERT_FALSE(target.empty());
    const JSON scanned = agent.call("vexelo_run_redaction_ocr", {{"target", target}});
    ASSERT_TRUE(scanned.is_object()) << scanned.dump();
    EXPECT_GE(scanned["count"].get<int>(), 1);
    EXPECT_TRUE(holdsText(scanned["summary"]["warnings"], "turned it on"))
        << scanned["summary"].dump();

    const fs::path redacted = agent.temporary / "redacted.mp4";
    // Twice the recording's rate: exported frames fall between the recorded ones, the last one
    // after the last recorded frame's start.
    const JSON settings = {{"fps", exportFPS}};
    const JSON exported =
        agent.call("vexelo_export_project",
                   {{"target", target}, {"outputPath", redacted.string()}, {"settings", settings}});
    ASSERT_TRUE(exported.is_object()) << exported.dump();
    EXPECT_FALSE(holdsText(exported["warnings"], "redaction is off")) << exported.dump();
    const FrameReading reading = readExportedFrames(redacted, exportFPS);
    EXPECT_GE(reading.shown.size(), 10u);
    EXPECT_TRUE(reading.leaked.empty()) << "the key reads at " << times(reading.leaked);

    // Turned off again, as an agent might: every answer says what that shows, and the frames
    // read the key, so the check above could see a leak.
    agent.sessions->resolveTarget(target).store->apply(
        TimelineEditOperation::SetRedactionEnabled{false});
    const JSON summary = agent.call("vexelo_get_project_summary", {{"target", target}});
    EXPECT_TRUE(holdsText(summary["warnings"], "redaction is off")) << summary.dump();
    const JSON timeline = agent.call("vexelo_get_timeline", {{"target", target}});
    EXPECT_TRUE(holdsText(timeline["summary"]["warnings"], "redaction is off")) << timeline.dump();
    const fs::path clear = agent.temporary / "clear.mp4";
    const JSON plain =
        agent.call("vexelo_export_project",
                   {{"target", target}, {"outputPath", clear.string()}, {"settings", settings}});
    ASSERT_TRUE(plain.is_object()) << plain.dump();
    EXPECT_TRUE(holdsText(plain["warnings"], "redaction is off")) << plain.dump();
    const FrameReading open = readExportedFrames(clear, exportFPS);
    EXPECT_GE(open.leaked.size() * 4, open.shown.size() * 3) << "read at " << times(open.leaked);
}

// VexelMCP follows the scan under an id: it reads the scan's own words for its step, and a
// cancel stops the scan at its next frame with nothing installed; the next scan runs whole.
TEST_F(RevealedKeyExport, AWatchedScanReportsItsStepAndACancelStopsItWithNothingInstalled) {
    ASSERT_TRUE(fs::exists(recordedMovie())) << "the build did not make " << recordedMovie();
    RevealedKeyPackage package;
    AgentFixture agent;
    const std::string target = agent.open(package);
    ASSERT_FALSE(target.empty());
    const std::string id = "5C0FFEE0-0000-4000-8000-000000000001";

    std::optional<std::string> answer;
    QEventLoop loop;
    std::string status;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const auto progress = agent.sessions->analysisProgress(id);
        if (!progress || !progress->status.starts_with("Scanning frame")) return;
        status = progress->status;
        agent.sessions->cancelAnalysis(id);
        poll.stop();
    });
    dispatchAgentMethod(
        agent.services, "vexelo_run_redaction_ocr",
        VexelJSONValue::fromJSON(JSONReader(JSON{{"target", target}, {"analysisID", id}})),
        [&](VexelAgentDispatchOutcome outcome) {
            answer = outcome.error ? "!" + agentErrorMessage(outcome.error)
                                   : outcome.resultValue().toJSON().dump();
            loop.quit();
        });
    poll.start(5);
    QTimer::singleShot(std::chrono::minutes(2), &loop, &QEventLoop::quit);
    if (!answer) loop.exec();
    ASSERT_TRUE(answer);
    ASSERT_FALSE(status.empty()) << "the scan ended before it was seen scanning: " << *answer;
    EXPECT_EQ(*answer, "!The analysis was cancelled.");
    const TimelineProject& cancelled = agent.sessions->resolveTarget(target).store->project();
    EXPECT_EQ(cancelled.redactionDetections.size(), 0u);
    // Redaction was off before the scan and stays off.
    EXPECT_FALSE(cancelled.redactionSettings.isEnabled);
    EXPECT_FALSE(agent.sessions->analysisProgress(id));

    const JSON again = agent.call("vexelo_run_redaction_ocr", {{"target", target}});
    ASSERT_TRUE(again.is_object()) << again.dump();
    EXPECT_GE(again["count"].get<int>(), 1);
    EXPECT_TRUE(holdsText(again["summary"]["warnings"], "turned it on")) << again.dump();
    EXPECT_TRUE(agent.sessions->resolveTarget(target).store->project().redactionSettings.isEnabled);
}

namespace demo = coding_demo_movie;

// Which of the demo's innocent lines a frame reads (a reading of its row that differs from it by
// a character in seven at most, white space left out), and whether it reads the key.
struct DemoReadout {
    std::vector<std::string> unread;
    bool readsKey = false;
};

DemoReadout readDemoFrame(FrameTextRecognizer& recognizer, const PixelBuffer& frame) {
    const std::vector<TimelineApiKeyAnalyzer::RecognizedTextLine> lines =
        recognizer.recognize(frame);
    DemoReadout readout;
    for (const std::string& innocent : demo::innocentLines) {
        bool read = false;
        for (const auto& line : lines)
            for (const auto& candidate : line.candidates)
                read =
                    read || textSimilarity(unspaced(candidate.string), unspaced(innocent)) >= 0.85;
        if (!read) readout.unread.push_back(innocent);
    }
    readout.readsKey = readsKey(lines, demo::key);
    return readout;
}

std::string listed(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += "\n  " + line;
    return text;
}

// A terminal of a coding demo: ten lines that every such demo shows and one key behind its
// variable's name. The agent's scan and an export hide the key and leave every other line as
// readable as in the recording.
TEST_F(RevealedKeyExport, TheAgentsScanOfACodingDemoHidesTheKeyAndNoInnocentLine) {
    const fs::path recording = demo::file(VEXELO_REVEALED_KEY_MEDIA);
    ASSERT_TRUE(fs::exists(recording)) << "the build did not make " << recording;
    const FrameRenderSize size{demo::width, demo::height};
    FrameTextRecognizer recognizer;
    {
        // The recording reads every line and the key, so the checks below can see one hidden.
        AssetFrameProvider frames(recording, demo::fps, MovieTime::invalid(), false, size);
        const AssetFrame first = frames.frame(MovieTime::fromSeconds(0, 600));
        ASSERT_TRUE(first.buffer);
        const DemoReadout raw = readDemoFrame(recognizer, *first.buffer);
        ASSERT_TRUE(raw.unread.empty()) << "the recording does not read:" << listed(raw.unread);
        ASSERT_TRUE(raw.readsKey);
    }

    TerminalPackage package({recording, demo::width, demo::height, demo::fps, demo::frameCount});
    AgentFixture agent;
    const std::string target = agent.open(package);
    ASSERT_FALSE(target.empty());
    const JSON scanned = agent.call("vexelo_run_redaction_ocr", {{"target", target}});
    ASSERT_TRUE(scanned.is_object()) << scanned.dump();
    EXPECT_EQ(scanned["count"].get<int>(), 1) << scanned.dump();

    const fs::path exported = agent.temporary / "coding-demo.mp4";
    const JSON answer = agent.call("vexelo_export_project",
                                   {{"target", target}, {"outputPath", exported.string()}});
    ASSERT_TRUE(answer.is_object()) << answer.dump();
    AssetFrameProvider frames(exported, demo::fps, MovieTime::invalid(), false, size);
    const double last = static_cast<double>(demo::frameCount - 1) / demo::fps;
    for (const double t : {0.0, last}) {
        const AssetFrame frame = frames.frame(MovieTime::fromSeconds(t, 600));
        ASSERT_TRUE(frame.buffer) << "no exported frame at " << t;
        const DemoReadout readout = readDemoFrame(recognizer, *frame.buffer);
        std::printf("exported frame at %.3f s: %zu of %zu innocent lines read, the key %s\n",
                    frame.time.seconds(), demo::innocentLines.size() - readout.unread.size(),
                    demo::innocentLines.size(), readout.readsKey ? "READS" : "hidden");
        EXPECT_TRUE(readout.unread.empty()) << "at " << t << " s:" << listed(readout.unread);
        EXPECT_FALSE(readout.readsKey) << "at " << t << " s";
    }
}

TEST_F(RevealedKeyExport, TheWindowsAutoDetectLeavesNoExportedFrameReadingTheKey) {
    ASSERT_TRUE(fs::exists(recordedMovie())) << "the build did not make " << recordedMovie();
    RevealedKeyPackage package;
    AgentFixture opener;
    const std::string target = opener.open(package);
    ASSERT_FALSE(target.empty());
    TimelineProject project = opener.sessions->resolveTarget(target).store->project();
    ASSERT_FALSE(project.redactionSettings.isEnabled);

    // The window's privacy tab over a store of its own, its scan run on this thread.
    TimelineEditorStore store(project);
    auto executor = std::make_shared<ManualTaskExecutor>();
    TimelineAnalysisPasses passes(store, {nullptr, scanner(), nullptr}, executor);
    PrivacyInspector inspector(store, passes, executor);
    TimelineInteractionMode mode = TimelineInteractionMode::select;
    InspectorDisclosureSectionSet expanded;
    PrivacyTab tab(inspector, mode, expanded);
    tab.startAutoDetect();
    executor->runUntilIdle();
    ASSERT_FALSE(inspector.state().redactionIsAnalyzing);
    EXPECT_FALSE(inspector.state().redactionAnalysisError)
        << *inspector.state().redactionAnalysisError;
    EXPECT_TRUE(store.project().redactionSettings.isEnabled);
    ASSERT_GE(store.project().redactionDetections.size(), 1u);

    const fs::path exported = opener.temporary / "auto-detect.mp4";
    TimelineExportSettings settings = store.project().exportSettings;
    settings.fps = TimelineExportFPS::fps60;
    TimelineExporter::exportMovie(store.project(), settings, exported);
    const FrameReading reading = readExportedFrames(exported, exportFPS);
    EXPECT_GE(reading.shown.size(), 10u);
    EXPECT_TRUE(reading.leaked.empty()) << "the key reads at " << times(reading.leaked);
}

namespace take = terminal_take_movie;

// Whether a reading holds more than six characters in a row of `key`, white space left out.
bool readsPartOf(const std::vector<std::string>& readings, const std::string& key) {
    for (const std::string& reading : readings) {
        const std::string text = unspaced(reading);
        for (std::size_t at = 0; at + 7 <= key.size(); ++at)
            if (text.find(key.substr(at, 7)) != std::string::npos) return true;
    }
    return false;
}

// Whether a reading holds `line`: a reading of it that differs by a character in seven at most.
bool readsLine(const std::vector<std::string>& readings, const std::string& line) {
    return std::any_of(readings.begin(), readings.end(), [&](const std::string& reading) {
        return textSimilarity(unspaced(reading), unspaced(line)) >= 0.85;
    });
}

// Pixel rows [top, bottom) in which two frames differ, a text row around each: what a viewer
// reads anew in the later one.
std::vector<ScanRowBand> changedRows(const PixelBuffer& earlier, const PixelBuffer& later) {
    std::vector<ScanRowBand> bands;
    const int reach = 16;
    for (int y = 0; y < later.height(); ++y) {
        const std::uint8_t* a = earlier.row(y);
        const std::uint8_t* b = later.row(y);
        int differing = 0;
        for (int x = 0; x < 4 * later.width(); ++x) differing += std::abs(a[x] - b[x]) > 24;
        if (differing < 2) continue;
        const int top = std::max(0, y - reach);
        const int bottom = std::min(later.height(), y + 1 + reach);
        if (!bands.empty() && top <= bands.back().bottom)
            bands.back().bottom = bottom;
        else
            bands.push_back({top, bottom});
    }
    return bands;
}

// One frame of an export, beside the same frame of the same export without redaction: the rows
// that changed since the frame before are read (a viewer reads them anew), and every frame whole
// now and then and after each scroll, as a viewer reads the frame.
struct TakeFrame {
    int index = 0;
    PixelBuffer plain;
    PixelBuffer redacted;
    std::vector<ScanRowBand> bands;
    bool whole = false;
};

struct TakeFindings {
    std::mutex mutex;
    std::vector<std::string> leaks;
    std::vector<std::string> lost;
    // Frames without redaction that read each key: the check of the redacted ones can see one.
    std::vector<int> keySeen = std::vector<int>(take::keys.size(), 0);
    int framesRead = 0;
    int framesReadWhole = 0;
};

// A viewer reads each terminal of the take on its own.
std::vector<std::string> readWindows(ViewerReading& viewer, const PixelBuffer& frame, int top,
                                     int bottom) {
    std::vector<std::string> lines = viewer.read(frame, top, bottom, 0, take::windowWidth);
    for (std::string& line :
         viewer.read(frame, top, bottom, take::width - take::windowWidth, take::width))
        lines.push_back(std::move(line));
    return lines;
}

void readTakeFrame(ViewerReading& viewer, const TakeFrame& frame, TakeFindings& findings) {
    std::vector<std::string> redacted;
    for (const ScanRowBand& band : frame.bands)
        for (std::string& line : readWindows(viewer, frame.redacted, band.top, band.bottom))
            redacted.push_back(std::move(line));
    std::vector<std::string> plain;
    if (frame.whole) plain = readWindows(viewer, frame.plain, 0, frame.plain.height());
    std::lock_guard lock(findings.mutex);
    ++findings.framesRead;
    findings.framesReadWhole += frame.whole;
    for (std::size_t k = 0; k < take::keys.size(); ++k) {
        const std::string& key = take::keys[k];
        if (readsPartOf(plain, key)) ++findings.keySeen[k];
        if (readsPartOf(redacted, key))
            findings.leaks.push_back(
                "frame " + std::to_string(frame.index) + ": " +
                maskedRedactionPreview(key, TimelineRedactionKind::credential));
    }
    // An innocent line that the frame without redaction reads reads with it too.
    for (const std::string& line : take::innocentLines())
        if (readsLine(plain, line) && !readsLine(redacted, line))
            findings.lost.push_back("frame " + std::to_string(frame.index) + ": " + line);
}

// A terminal take of a coding demo, two terminals side by side (dark on light and light on dark):
// keys typed character by character at the prompt, one pasted so that it wraps over rows, a
// password option, then `printenv` listing the keys among a desktop session's environment,
// between a git log, a digest and code; beside it a key typed behind its label and a token that
// wraps after a header's "Bearer". After the agent's scan and an export, no exported frame reads
// more than six characters of a key in a row, every line that holds none reads as it did in the
// recording, the lines next to a box included, and no box is taller than its row or crosses a
// window's edge.
TEST_F(RevealedKeyExport,
       TheAgentsScanOfATerminalTakeHidesEveryKeyFromItsFirstCharacterAndNothingElse) {
    // The take's script lays its screens out with Qt: the application comes first.
    application();
    const fs::path recording = take::file(VEXELO_REVEALED_KEY_MEDIA);
    ASSERT_TRUE(fs::exists(recording)) << "the build did not make " << recording;
    TerminalPackage package({recording, take::width, take::height, take::fps, take::frameCount()});
    AgentFixture agent;
    const std::string target = agent.open(package);
    ASSERT_FALSE(target.empty());
    const auto seconds = [](std::chrono::steady_clock::time_point since) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
    };
    const auto scanStart = std::chrono::steady_clock::now();
    const JSON scanned = agent.call("vexelo_run_redaction_ocr", {{"target", target}});
    ASSERT_TRUE(scanned.is_object()) << scanned.dump();
    const double scanSeconds = seconds(scanStart);
    // Every box lies on one row of one window: no taller than a row, never over a window's edge
    // into the desktop or the other terminal.
    {
        const auto& lane =
            agent.sessions->resolveTarget(target).store->project().redactionDetections;
        const scan_test_support::TerminalRenderer renderer(take::look());
        int samples = 0;
        for (std::size_t k = 0; k < lane.size(); ++k) {
            const TimelineRedactionDetection detection = lane[k];
            for (const TimelineRedactionSample& sample : detection.samples) {
                ++samples;
                const QRect box =
                    scan_test_support::pixelRect(sample.region, take::width, take::height);
                EXPECT_LE(box.height(), 1.15 * renderer.pitch())
                    << detection.preview << " at " << sample.t;
                EXPECT_TRUE(box.right() < take::windowWidth ||
                            box.left() >= take::width - take::windowWidth)
                    << detection.preview << " at " << sample.t << ": " << box.left() << ".."
                    << box.right();
                if (::testing::Test::HasFailure()) break;
            }
        }
        EXPECT_GT(samples, 0);
    }
    const auto exportStart = std::chrono::steady_clock::now();
    const fs::path exported = agent.temporary / "terminal-take.mp4";
    const JSON settings = {{"fps", take::fps}};
    const JSON answer =
        agent.call("vexelo_export_project",
                   {{"target", target}, {"outputPath", exported.string()}, {"settings", settings}});
    ASSERT_TRUE(answer.is_object()) << answer.dump();
    // The same export without redaction: the same picture, in the same place on the canvas.
    agent.sessions->resolveTarget(target).store->apply(
        TimelineEditOperation::SetRedactionEnabled{false});
    const fs::path plainMovie = agent.temporary / "terminal-take-plain.mp4";
    const JSON plainAnswer = agent.call(
        "vexelo_export_project",
        {{"target", target}, {"outputPath", plainMovie.string()}, {"settings", settings}});
    ASSERT_TRUE(plainAnswer.is_object()) << plainAnswer.dump();
    const double exportSeconds = seconds(exportStart);
    const auto readStart = std::chrono::steady_clock::now();

    const FrameRenderSize size{take::width, take::height};
    AssetFrameProvider plainFrames(plainMovie, take::fps, MovieTime::invalid(), false, size);
    AssetFrameProvider redactedFrames(exported, take::fps, MovieTime::invalid(), false, size);
    TakeFindings findings;
    std::vector<TakeFrame> queue;
    std::mutex queueMutex;
    std::condition_variable queueChanged;
    bool finished = false;
    std::vector<std::thread> readers;
    for (int k = 0; k < 3; ++k)
        readers.emplace_back([&] {
            ViewerReading viewer;
            for (;;) {
                TakeFrame frame;
                {
                    std::unique_lock lock(queueMutex);
                    queueChanged.wait(lock, [&] { return finished || !queue.empty(); });
                    if (queue.empty()) return;
                    frame = std::move(queue.back());
                    queue.pop_back();
                }
                queueChanged.notify_all();
                readTakeFrame(viewer, frame, findings);
            }
        });
    PixelBuffer previousPlain;
    PixelBuffer previousRedacted;
    for (int i = 0; i < take::frameCount(); ++i) {
        const MovieTime at = MovieTime::fromSeconds(i / static_cast<double>(take::fps), 600);
        AssetFrame p = plainFrames.frame(at);
        AssetFrame r = redactedFrames.frame(at);
        if (!p.buffer || !r.buffer) {
            ADD_FAILURE() << "no exported frame " << i;
            break;
        }
        const bool scrolled =
            !previousPlain.isEmpty() && scanFrameChange(previousPlain, *p.buffer).shift != 0;
        TakeFrame frame{i, *p.buffer, *r.buffer, {}, false};
        frame.whole = i % 30 == 0 || i + 1 == take::frameCount() || scrolled;
        if (frame.whole || previousPlain.isEmpty()) {
            frame.bands = {{0, take::height}};
        } else {
            // The rows that changed in the picture or in its redaction (a box that came or went).
            frame.bands = changedRows(previousPlain, frame.plain);
            for (const ScanRowBand& band : changedRows(previousRedacted, frame.redacted))
                frame.bands.push_back(band);
        }
        previousPlain = frame.plain;
        previousRedacted = frame.redacted;
        if (frame.bands.empty()) continue;
        {
            std::unique_lock lock(queueMutex);
            queueChanged.wait(lock, [&] { return queue.size() < 6; });
            queue.push_back(std::move(frame));
        }
        queueChanged.notify_all();
    }
    {
        std::lock_guard lock(queueMutex);
        finished = true;
    }
    queueChanged.notify_all();
    for (std::thread& reader : readers) reader.join();

    std::printf(
        "terminal take: %d of %d exported frames read (%d whole), %zu leaks, %zu innocent "
        "lines lost; %d detections; scan %.1f s, export %.1f s, reading %.1f s\n",
        findings.framesRead, take::frameCount(), findings.framesReadWhole, findings.leaks.size(),
        findings.lost.size(), scanned["count"].get<int>(), scanSeconds, exportSeconds,
        seconds(readStart));
    // Without redaction the frames read every key: a leak would show.
    for (std::size_t k = 0; k < take::keys.size(); ++k)
        EXPECT_GT(findings.keySeen[k], 0) << "no plain frame reads key " << k;
    EXPECT_TRUE(findings.leaks.empty()) << listed(findings.leaks);
    EXPECT_TRUE(findings.lost.empty()) << listed(findings.lost);
}

// The key presses of the take's typing as the recorder writes them: each character a moment before
// the frame that first shows it (upper case and the shifted symbols with shift), Return two frames
// before the next prompt, and a paste's shortcut where a whole key came at once.
std::vector<KeyEventPayload> takeKeyPresses() {
    const std::string shifted = "~!@#$%^&*()_+{}|:\"<>?";
    std::vector<KeyEventPayload> keys;
    const auto& screens = take::screens();
    for (std::size_t i = 1; i < screens.size(); ++i) {
        const std::string& before = screens[i - 1].lines.back();
        const std::string& now = screens[i].lines.back();
        const double t = static_cast<double>(i) / take::fps - 0.004;
        if (now == "$ " && before != "$ ") {
            keys.push_back({static_cast<double>(i - 2) / take::fps, 36, "\n", false});
        } else if (now.size() == before.size() + 1 && now.starts_with(before)) {
            const char c = now.back();
            if (c == ' ')
                keys.push_back({t, 49, " ", false});
            else if ((c >= 'A' && c <= 'Z') || shifted.find(c) != std::string::npos)
                keys.push_back({t, 0, "\u21E7" + std::string(1, c), true});
            else
                keys.push_back({t, 0, std::string(1, static_cast<char>(std::toupper(c))), false});
        } else if (now.size() > before.size() + 1 && now.starts_with(before)) {
            keys.push_back({t - 0.05, 9, "\u2303\u21E7V", true});
        }
    }
    return keys;
}

// Whether a label holds more than six characters in a row of a key, in either case.
bool spellsPartOfAKey(const std::vector<std::string>& labels) {
    const auto lower = [](std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    std::vector<std::string> lowered;
    for (const std::string& label : labels) lowered.push_back(lower(label));
    return std::any_of(take::keys.begin(), take::keys.end(),
                       [&](const std::string& key) { return readsPartOf(lowered, lower(key)); });
}

// The keystroke overlay's box of a frame, cut out of it, as the overlay lays it out at `t`.
PixelBuffer overlayBox(const TimelineProject& project, const PixelBuffer& frame, double t) {
    const auto shown = keyboardOverlayFrameAt(project, t, false, frame.width(), frame.height());
    if (!shown) return {};
    const CanvasRect& box = shown->layout.containerRect;
    const int left = std::clamp(static_cast<int>(box.x), 0, frame.width() - 1);
    const int top =
        std::clamp(static_cast<int>(frame.height() - box.y - box.height), 0, frame.height() - 1);
    const int width = std::min(static_cast<int>(std::ceil(box.width)), frame.width() - left);
    const int height = std::min(static_cast<int>(std::ceil(box.height)), frame.height() - top);
    PixelBuffer cut(width, height);
    for (int y = 0; y < height; ++y)
        std::memcpy(cut.row(y), frame.row(top + y) + 4 * left, 4 * static_cast<std::size_t>(width));
    return cut;
}

// The terminal take typed key by key with the keystroke overlay on, all keys: after the agent's
// scan, no exported frame's overlay spells a key that the redaction hides, while the paste's
// shortcut and a command typed on a line without a key still show.
TEST_F(RevealedKeyExport, TheKeystrokeOverlaySpellsNoKeyTheScanHid) {
    application();
    const fs::path recording = take::file(VEXELO_REVEALED_KEY_MEDIA);
    ASSERT_TRUE(fs::exists(recording)) << "the build did not make " << recording;
    TerminalPackage package({recording, take::width, take::height, take::fps, take::frameCount()},
                            takeKeyPresses());
    AgentFixture agent;
    const std::string target = agent.open(package);
    ASSERT_FALSE(target.empty());
    const JSON scanned = agent.call("vexelo_run_redaction_ocr", {{"target", target}});
    ASSERT_TRUE(scanned.is_object()) << scanned.dump();
    TimelineEditorStore& store = *agent.sessions->resolveTarget(target).store;
    TimelineKeyboardOverlaySettings overlay = store.project().keyboardOverlaySettings;
    overlay.isEnabled = true;
    overlay.displayMode = TimelineKeyboardOverlayDisplayMode::allKeys;
    store.apply(TimelineEditOperation::SetKeyboardOverlaySettings{overlay});
    const TimelineProject redacted = store.project();
    ASSERT_TRUE(redacted.redactionSettings.isEnabled);
    TimelineProject plain = redacted;
    plain.redactionSettings.isEnabled = false;

    // What the overlay shows at each frame, and the frames where it would spell a key with the
    // redaction off.
    std::vector<int> spelling;
    int spelled = 0;
    bool pasteShown = false;
    bool commandShown = false;
    for (int i = 0; i < take::frameCount(); ++i) {
        const double t = static_cast<double>(i) / take::fps;
        if (const auto open = TimelineKeyboardOverlayPresentation::evaluate(plain, t))
            if (spellsPartOfAKey(open->labels)) spelling.push_back(i);
        const auto shown = TimelineKeyboardOverlayPresentation::evaluate(redacted, t);
        if (!shown) continue;
        spelled += spellsPartOfAKey(shown->labels);
        pasteShown =
            pasteShown || shown->labels == std::vector<std::string>{"\u2303", "\u21E7", "V"};
        commandShown = commandShown || shown->labels == std::vector<std::string>{"printenv"};
    }
    ASSERT_GE(spelling.size(), 40u) << "the overlay never spells a key with the redaction off";
    EXPECT_EQ(spelled, 0) << "frames whose overlay spells a key";
    EXPECT_TRUE(pasteShown) << "the paste's shortcut is not shown";
    EXPECT_TRUE(commandShown) << "the command typed after the keys is not shown";

    // The exports draw what the overlay shows: read where it spelled a key, the frames of the
    // export without redaction read the key there, those with it read none.
    TimelineExportSettings settings = redacted.exportSettings;
    settings.fps = TimelineExportFPS::fps30;
    const fs::path redactedMovie = agent.temporary / "overlay-redacted.mp4";
    const fs::path plainMovie = agent.temporary / "overlay-plain.mp4";
    TimelineExporter::exportMovie(redacted, settings, redactedMovie);
    TimelineExporter::exportMovie(plain, settings, plainMovie);
    const FrameRenderSize size{take::width, take::height};
    AssetFrameProvider redactedFrames(redactedMovie, take::fps, MovieTime::invalid(), false, size);
    AssetFrameProvider plainFrames(plainMovie, take::fps, MovieTime::invalid(), false, size);
    ViewerReading viewer;
    int plainReadsKey = 0;
    std::vector<std::string> leaks;
    for (std::size_t k = 0; k < spelling.size(); k += 4) {
        const double t = static_cast<double>(spelling[k]) / take::fps;
        const MovieTime at = MovieTime::fromSeconds(t, 600);
        const AssetFrame withRedaction = redactedFrames.frame(at);
        const AssetFrame without = plainFrames.frame(at);
        ASSERT_TRUE(withRedaction.buffer && without.buffer) << "no exported frame at " << t;
        // Both read in the box the overlay drew without redaction.
        const PixelBuffer openBox = overlayBox(plain, *without.buffer, t);
        const PixelBuffer hiddenBox = overlayBox(plain, *withRedaction.buffer, t);
        ASSERT_FALSE(openBox.isEmpty());
        plainReadsKey += spellsPartOfAKey(viewer.read(openBox, 0, openBox.height()));
        if (spellsPartOfAKey(viewer.read(hiddenBox, 0, hiddenBox.height())))
            leaks.push_back("frame " + std::to_string(spelling[k]));
    }
    std::printf(
        "keystroke overlay: %zu frames spell a key without redaction, %d with it; of %zu "
        "read, %d read a key without redaction, %zu with it\n",
        spelling.size(), spelled, (spelling.size() + 3) / 4, plainReadsKey, leaks.size());
    EXPECT_GE(plainReadsKey, 3) << "the reading of the overlay sees no key";
    EXPECT_TRUE(leaks.empty()) << listed(leaks);
}

}  // namespace vexelo::revealed_key_export_tests

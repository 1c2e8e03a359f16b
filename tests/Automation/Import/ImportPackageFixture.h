/*
 * Lays out a project folder on disk for tests that open a package. Constructing a PackageFixture
 * makes an empty package in a scratch folder of its own; the write methods then add the parts one
 * by one, so a test can leave one out. The movie is encoded once per process and copied into the
 * packages that ask for it.
 */
#pragma once

// A hand-made project package: a folder named "*.vexelo" with a sidecar written by the
// telemetry writer, a small movie made by the ffmpeg tool, and optional agent session and
// saved editing state.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../../Support/TestMedia.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"
#include "Vexelo/Model/AgentSession.h"

namespace vexelo::importtest {

// One short movie for every test of the program: ffmpeg runs once.
inline const std::filesystem::path& sharedTestMovie() {
    // Initialised before `movie`, whose lambda uses it, and destroyed after it. Both live until
    // the program ends, so the returned reference stays valid.
    static testmedia::TemporaryFolder folder;
    static const std::filesystem::path movie = [] {
        const auto file = folder / "movie.mov";
        // A throw here leaves `movie` uninitialised, so the next call runs the lambda again
        // instead of returning an empty path.
        if (!testmedia::makeMovie(file, 1, false, 64, 48)) throw std::runtime_error("no ffmpeg");
        return file;
    }();
    return movie;
}

// A sidecar of a 6 s recording with something on every lane.
inline RecordingTelemetrySidecar sampleSidecar() {
    RecordingTelemetrySidecar s;
    s.createdAt = "not a date";
    s.appVersion = "1.0";
    s.sessionID = Uuid::random();
    s.recordingFileName = "recording.mov";
    s.recordingRelativePath = "./recording.mov";
    s.frameRate = 30;
    s.captureSize = {1920, 1080};
    s.captureSourceType = "display";
    s.captureSourceTitle = "Screen";
    // 61 samples from 0.0 to 6.0 s: x runs from 0.1 to 0.7 while y stays at 0.5.
    for (int i = 0; i <= 60; ++i)
        s.cursorSamples.push_back({i * 0.1, {0.1 + i * 0.01, 0.5}, 1.0, std::nullopt});
    s.clickEvents = {{1.0, {0.2, 0.3}}, {3.5, {0.4, 0.4}}};
    // The gaps of 2.7 s and 1.8 s are too wide for a typing burst, so these are three single keys.
    s.keyEvents = {{0.5, 4, "A", false}, {3.2, 5, "B", false}, {5.0, 6, "\u2318S", true}};
    s.scrollEvents = std::vector<ScrollEventPayload>{{2.5, 0, -1, 0, -12, true, 0, 0}};
    s.contextEvents = {{0.0, "org.example.Terminal", "Terminal", "terminal", "zsh"},
                       {3.1, "org.example.Code", "Code", "ide", "main.cpp"}};
    IDERecordedEventPayload ide;
    ide.t = 4.5;
    ide.type = "selection";
    s.ideEvents = std::vector<IDERecordedEventPayload>{ide};
    BrowserRecordedEventPayload browser;
    browser.eventType = "click";
    browser.t = 5.5;
    s.browserEvents = std::vector<BrowserRecordedEventPayload>{browser};
    s.webcamPresentationEvents = {{0.2, true, false}, {4.2, false, false}};
    s.webcamStyle =
        WebcamStylePayload{"circle", "bottomRight", std::nullopt, std::nullopt, 0.2, 1.0f, 12};
    // Stays last: the tracks are worked out from the sidecar as it stands here, so a lane filled
    // later would not be taken into account.
    s.tracks = recordingTimelineTracks(s, RecordingTrackFacts{});
    return s;
}

inline AgentSessionEnvelope sampleAgentSession() {
    AgentSessionEnvelope e;
    e.tool = "claude-code";
    e.sessionID = "s1";
    e.recordingStartedAt = "2025-03-14T09:26:53.589Z";
    e.clockOffset = 0.25;
    AgentSessionEvent prompt;
    prompt.id = Uuid::random();
    prompt.t = 1.5;
    prompt.kind = AgentSessionEventKind::prompt;
    prompt.label = "Fix the build";
    prompt.sourceUUID = "p1";
    // A copy of the prompt, so the tool event keeps the label "Fix the build"; the id and
    // sourceUUID are replaced to keep the two events distinct. Only this one has an end: 3.3 to
    // 4.8 s, inside the 6 s recording.
    AgentSessionEvent tool = prompt;
    tool.id = Uuid::random();
    tool.t = 3.3;
    tool.endT = 4.8;
    tool.kind = AgentSessionEventKind::toolUse;
    tool.sourceUUID = "t1";
    e.events = {prompt, tool};
    return e;
}

// A package folder inside a scratch folder.
class PackageFixture {
public:
    explicit PackageFixture(std::string name = "demo.vexelo") : m_package(m_folder / name) {
        std::filesystem::create_directories(m_package);
    }

    const std::filesystem::path& package() const { return m_package; }
    // Only joins the path; the file need not exist.
    std::filesystem::path operator/(std::string_view name) const { return m_package / name; }

    // The write methods are const because they change files on disk and no member. Another name
    // puts a second sidecar beside the first.
    void writeSidecar(const RecordingTelemetrySidecar& s,
                      std::string_view name = "session.vexelo.json") const {
        s.write(m_package / name);
    }
    void addMovie(std::string_view relative = "recording.mov") const {
        const auto target = m_package / relative;
        // copy_file does not create missing folders, so a relative path such as
        // "assets/media/a.mov" needs this first. The overwrite option lets a test add the same
        // movie twice without an exception.
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(sharedTestMovie(), target,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    void writeAgentSession(const AgentSessionEnvelope& e) const {
        writeAgentSessionFile(m_package, e);
    }
    void writeText(std::string_view name, std::string_view text) const {
        testmedia::writeBytes(m_package / name, text);
    }

    // The sample recording with its movie.
    static void fill(const PackageFixture& f) {
        // sampleSidecar draws a new session id at each call, so two filled packages hold the same
        // movie but differ in sessionID.
        f.writeSidecar(sampleSidecar());
        f.addMovie();
    }

private:
    // Must stay above m_package: members are initialised in the order of declaration, and
    // m_package is built from this folder.
    testmedia::TemporaryFolder m_folder;
    std::filesystem::path m_package;
};

}  // namespace vexelo::importtest

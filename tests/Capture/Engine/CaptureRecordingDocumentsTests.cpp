/*
 * Checks what writeRecordingDocuments leaves on disk when a recording stops, and the smaller
 * functions that prepare its content: key and scroll events, tracks, marker times and reference
 * sizes. The fixture builds a temporary package around a small text file named as the movie, and
 * fills an input that is enough for a sidecar. A test then changes the part of the input or the
 * package it is about, calls the function, and judges the returned outcome, often together with
 * the files read back. The marker time tests at the end need no files and pass plain values.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <random>

#include "Vexelo/Capture/Engine/CaptureRecordingDocuments.h"
#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"

namespace vexelo {
namespace {

namespace fs = std::filesystem;

// The id is random on each call, so tests tell events apart by label. Without a point the event
// says nothing about where it happened.
AgentSessionEvent beat(double t, std::string label, std::optional<PointPayload> point = {}) {
    AgentSessionEvent event;
    event.id = Uuid::random();
    event.t = t;
    event.kind = AgentSessionEventKind::beat;
    event.label = std::move(label);
    event.sourceUUID = event.id.uuidString();
    event.point = point;
    return event;
}

// A package holding a finished movie, and the engine's state at stop for it.
class RecordingDocumentsTest : public ::testing::Test {
protected:
    // The random suffix keeps runs at the same time out of each other's directories, since
    // TearDown removes the whole root.
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("vexelo-documents-" + std::to_string(std::random_device{}()));
        package = root / "Demo.vexelo";
        fs::create_directories(package);
        movie = package / "recording.mov";
        // The temporary stream closes at the end of the statement, so the text is on disk before a
        // test looks for the movie. It is not playable, so these tests cover paths and documents,
        // not media.
        std::ofstream(movie) << "movie";
        input.recordingID = Uuid::random();
        // The fraction matters: the first test expects this instant in the sidecar as
        // 09:15:02.123, to the millisecond.
        input.recordingStartedAtDate = Date::fromUnixTime(1738314902.123);
        input.outputURL = movie;
        input.captureWidth = 3024;
        input.captureHeight = 1964;
        input.telemetryCursorSamples = cursorSamples;
        input.telemetryAgentBeats = beats;
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path root, package, movie;
    // One sample at the centre, enough for the cursor track to have content. Tests that change
    // this vector or beats assign it to the input again. Both are declared before input and so are
    // destroyed after it.
    std::vector<CursorSamplePayload> cursorSamples{{0, {0.5, 0.5}, 0, std::nullopt}};
    std::vector<AgentSessionEvent> beats;
    RecordingDocumentsInput input;
};

TEST_F(RecordingDocumentsTest, TheSidecarLeadsToTheMovieAtThePackageRoot) {
    const auto outcome = writeRecordingDocuments(input);
    // An assertion, not an expectation, because the lines below dereference the optional.
    ASSERT_EQ(outcome.sidecarURL, package / "session.vexelo.json");
    EXPECT_FALSE(outcome.recordingError);
    EXPECT_TRUE(fs::is_directory(package / "assets"));
    const auto sidecar = RecordingTelemetrySidecar::read(*outcome.sidecarURL);
    EXPECT_EQ(sidecar.recordingRelativePath, "./recording.mov");
    // Compares the files themselves, as the resolved path may be spelled differently from movie.
    EXPECT_TRUE(fs::equivalent(sidecar.recordingURL(*outcome.sidecarURL), movie));
    EXPECT_EQ(sidecar.createdAt, "2025-01-31T09:15:02.123Z");
    EXPECT_EQ(sidecar.sessionID, input.recordingID);
    // Without a configuration.
    EXPECT_EQ(sidecar.frameRate, 60);
    EXPECT_EQ(sidecar.cursorEnabled, true);
    EXPECT_EQ(sidecar.autoZoomEnabled, true);
    EXPECT_FALSE(sidecar.webcamStyle);
    // Without a configuration there are no audio or webcam tracks. The size is asserted before the
    // tracks are indexed.
    ASSERT_EQ(sidecar.tracks.size(), 5u);
    EXPECT_EQ(sidecar.tracks[1].id, "cursor");
    EXPECT_TRUE(sidecar.tracks[1].hasContent);
    EXPECT_FALSE(sidecar.scrollEvents) << "no scroll event leaves the key out";
    EXPECT_FALSE(outcome.agentSessionURL) << "no agent events, no file";
    EXPECT_FALSE(fs::exists(package / "agent-session.json"));
}

// Two refusals in one test: first the package is there without its movie, then the movie is there
// without a package around it. Both must set failure and leave no sidecar behind.
TEST_F(RecordingDocumentsTest, NothingIsWrittenForAMissingMovieOrOneOutsideAPackage) {
    fs::remove(movie);
    const auto missing = writeRecordingDocuments(input);
    EXPECT_FALSE(missing.sidecarURL);
    ASSERT_TRUE(missing.failure) << "the stop must hear that no sidecar was written";
    EXPECT_NE(missing.failure->find("missing"), std::string::npos) << *missing.failure;
    EXPECT_FALSE(fs::exists(package / "session.vexelo.json")) << "it would name a missing movie";

    // Loose lies beside the package under the same root, and no directory above it made by the
    // fixture ends in .vexelo.
    const fs::path loose = root / "Loose" / "recording.mov";
    fs::create_directories(loose.parent_path());
    std::ofstream(loose) << "movie";
    input.outputURL = loose;
    const auto outcome = writeRecordingDocuments(input);
    EXPECT_FALSE(outcome.sidecarURL);
    // A refused sidecar is told through failure, while recordingError stays empty. The unreadable
    // session test below shows the reverse.
    EXPECT_FALSE(outcome.recordingError);
    EXPECT_TRUE(outcome.failure);
    EXPECT_FALSE(fs::exists(loose.parent_path() / "session.vexelo.json"));
}

// The movie exists, but the path given for the sidecar names another file, so a reader following
// it would find nothing.
TEST_F(RecordingDocumentsTest, ARelativePathThatMissesTheMovieWritesNoSidecar) {
    input.activeRecordingRelativePath = "./elsewhere.mov";
    const auto outcome = writeRecordingDocuments(input);
    EXPECT_FALSE(outcome.sidecarURL);
    EXPECT_TRUE(outcome.failure);
}

TEST_F(RecordingDocumentsTest, KeysAndScrollsInAPauseOrBeforeTheStartAreLeftOut) {
    const Date start = input.recordingStartedAtDate;
    auto at = [&](double s) { return Date{start.timeIntervalSinceReferenceDate + s}; };
    // The key at -1 s precedes the start and the one at 5 s falls in the pause, so only those at 1
    // s and 8 s may remain.
    input.keyEvents = {{at(-1), 0, "a", 0, false},
                       {at(1), 1, "b", keyModifierCommand, false},
                       {at(5), 2, "c", keyModifierCapsLock, false},
                       {at(8), 3, "d", 0, false}};
    input.scrollEvents = {{at(5)}, {at(9)}};
    // Paused from 4 s to 6 s.
    input.recordingTimeOf = [start](Date date) -> std::optional<double> {
        // The pause includes 4 s but not 6 s, and later times move back by its 2 s length: 8
        // becomes 6, and 9 becomes 7. No value means that the moment is not in the recording.
        const double s = date.timeIntervalSinceReferenceDate - start.timeIntervalSinceReferenceDate;
        if (s < 0 || (s >= 4 && s < 6)) return std::nullopt;
        return s >= 6 ? s - 2 : s;
    };
    const auto keys = recordingKeyEvents(input);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].t, 1);
    EXPECT_TRUE(keys[0].hasModifiers);
    EXPECT_EQ(keys[1].t, 6);
    // The scroll at 5 s is lost to the pause; the one at 9 s lands at 7 s.
    const auto scrolls = recordingScrollEvents(input);
    ASSERT_EQ(scrolls.size(), 1u);
    EXPECT_EQ(scrolls[0].t, 7);
}

TEST_F(RecordingDocumentsTest, KeysTypedIntoThisProgramsWindowsAreLeftOut) {
    const Date start = input.recordingStartedAtDate;
    auto at = [&](double s) { return Date{start.timeIntervalSinceReferenceDate + s}; };
    input.keyEvents = {{at(1), 0, "a", 0, false},
                       {at(2), 1, "b", 0, false},
                       {at(3), 2, "c", 0, false},
                       {at(4), 3, "d", 0, false}};
    // Nothing is paused here, so recording time equals the seconds since the start and the ranges
    // below compare directly with the keys.
    input.recordingTimeOf = [start](Date date) -> std::optional<double> {
        return date.timeIntervalSinceReferenceDate - start.timeIntervalSinceReferenceDate;
    };
    // Into the program's window from 1.5 s to 3 s, and again from 3.5 s to the end.
    input.keysToOwnWindows = {{1.5, 3}, {3.5, std::numeric_limits<double>::infinity()}};
    std::vector<double> kept;
    for (const auto& key : recordingKeyEvents(input)) kept.push_back(key.t);
    // The key at 2 s is inside the first range and the one at 4 s inside the open-ended second.
    // The key at 3 s stays, which fixes the end of a range as exclusive.
    EXPECT_EQ(kept, (std::vector<double>{1, 3}));
}

TEST_F(RecordingDocumentsTest, TracksFollowTheConfigurationAndWhatArrived) {
    RecordingConfig config;
    config.audioMode = RecordingAudioInputMode::both;
    config.capturesWebcam = true;
    // The input holds only a pointer, so config must live until the last call that uses the input.
    input.activeConfig = &config;
    // Only the microphone is marked as heard. Both audio tracks are still listed, but system_audio
    // must report no content.
    input.sawMicrophoneAudioSample = true;
    const auto tracks = sidecarTrackDescriptors(input);
    std::vector<std::string> ids;
    for (const auto& track : tracks) ids.push_back(track.id);
    // The order is part of the check, and the indexes below rely on it: 5 is system_audio, 6 the
    // microphone and 7 the webcam.
    EXPECT_EQ(ids, (std::vector<std::string>{"zoom", "cursor", "context", "ide", "browser",
                                             "system_audio", "microphone", "webcam",
                                             "webcam_presentation", "webcam_style"}));
    EXPECT_FALSE(tracks[5].hasContent);
    EXPECT_TRUE(tracks[6].hasContent);
    EXPECT_EQ(tracks[6].source, "Microphone");
    EXPECT_EQ(tracks[7].source, "Camera");
}

TEST_F(RecordingDocumentsTest, BeatsWithPointsReplaceThePointerButNotTheCursorTracksContent) {
    beats = {beat(2.0, "click here", PointPayload{0.2, 0.3})};
    input.telemetryAgentBeats = beats;
    // With the tracked samples gone, the cursor samples and clicks found in the sidecar can only
    // come from the beat at 0.2, 0.3.
    cursorSamples.clear();
    input.telemetryCursorSamples = cursorSamples;
    const auto sidecar = recordingTelemetrySidecar(input, "recording.mov");
    EXPECT_FALSE(sidecar.cursorSamples.empty());
    EXPECT_FALSE(sidecar.clickEvents.empty());
    EXPECT_FALSE(sidecar.tracks[1].hasContent) << "the tracked pointer had no samples";
}

TEST_F(RecordingDocumentsTest, AgentEventsAreWrittenSortedWithTheSidecarsIdentity) {
    // Given out of order, with two beats at 1 s. Those two must keep the order they were given in,
    // so the sort has to be stable.
    beats = {beat(3, "late"), beat(1, "first"), beat(1, "second")};
    input.telemetryAgentBeats = beats;
    const auto outcome = writeRecordingDocuments(input);
    ASSERT_TRUE(outcome.agentSessionURL);
    const auto envelope = readAgentSessionFile(package);
    const auto sidecar = RecordingTelemetrySidecar::read(*outcome.sidecarURL);
    // The session file and the sidecar must carry the same id and start time, so that they can be
    // matched as one recording.
    EXPECT_EQ(envelope.sessionID, sidecar.sessionID.uuidString());
    EXPECT_EQ(envelope.recordingStartedAt, sidecar.createdAt);
    EXPECT_EQ(envelope.tool, "vexelo-performer");
    ASSERT_EQ(envelope.events.size(), 3u);
    EXPECT_EQ(envelope.events[0].label, "first");
    EXPECT_EQ(envelope.events[1].label, "second");
    EXPECT_EQ(envelope.events[2].label, "late");
}

TEST_F(RecordingDocumentsTest, ASegmentMergesItsAgentEventsIntoTheProjectsFile) {
    // The project's file exists before the segment stops, with an id and start time unlike those
    // of the input, so the checks can tell whose identity was kept.
    AgentSessionEnvelope project;
    project.tool = "vexelo-performer";
    project.sessionID = "PROJECT-SESSION";
    project.recordingStartedAt = "2025-01-01T00:00:00.000Z";
    project.events = {beat(4, "from the first take")};
    writeAgentSessionFile(package, project);

    const fs::path segmentMovie = package / "assets" / "media" / "segment-1.mov";
    fs::create_directories(segmentMovie.parent_path());
    std::ofstream(segmentMovie) << "movie";
    input.outputURL = segmentMovie;
    // The segment's sidecar goes beside its movie, not to the package root. Its relative path
    // starts from that directory, hence no assets/media in the expected value.
    input.activeSidecarOutputURL = segmentMovie.parent_path() / "segment-1.session.json";
    beats = {beat(1, "from the segment")};
    input.telemetryAgentBeats = beats;
    const auto outcome = writeRecordingDocuments(input);
    ASSERT_EQ(outcome.sidecarURL, input.activeSidecarOutputURL);
    EXPECT_EQ(RecordingTelemetrySidecar::read(*outcome.sidecarURL).recordingRelativePath,
              "./segment-1.mov");

    // The merged file is read from the package root, although the segment lies two directories
    // below. The events are in time order, so the segment's at 1 s comes before the project's at 4
    // s.
    const auto merged = readAgentSessionFile(package);
    EXPECT_EQ(merged.sessionID, "PROJECT-SESSION") << "the project's session keeps its identity";
    ASSERT_EQ(merged.events.size(), 2u);
    EXPECT_EQ(merged.events[0].label, "from the segment");
    EXPECT_EQ(merged.events[1].label, "from the first take");
}

TEST_F(RecordingDocumentsTest, AnUnreadableProjectSessionIsNeverReplacedByASegment) {
    // Text that cannot be parsed but may still matter to the user, so it must survive the stop
    // unchanged.
    writeFileAtomically(package / "agent-session.json", "not json");
    const fs::path segmentMovie = package / "assets" / "media" / "segment-2.mov";
    fs::create_directories(segmentMovie.parent_path());
    std::ofstream(segmentMovie) << "movie";
    input.outputURL = segmentMovie;
    input.activeSidecarOutputURL = segmentMovie.parent_path() / "segment-2.session.json";
    beats = {beat(1, "from the segment")};
    input.telemetryAgentBeats = beats;
    const auto outcome = writeRecordingDocuments(input);
    EXPECT_TRUE(outcome.sidecarURL) << "the sidecar is still written";
    EXPECT_FALSE(outcome.failure);
    EXPECT_FALSE(outcome.agentSessionURL);
    EXPECT_EQ(readFileText(package / "agent-session.json"), "not json");

    // The segment's events are kept beside it, and the stop says what failed and where they are.
    const fs::path kept = package / ("agent-session." + input.recordingID.uuidString() + ".json");
    EXPECT_EQ(outcome.keptAgentSessionURL, kept);
    const auto envelope = AgentSessionEnvelope::decodeDocument(readFileText(kept));
    ASSERT_EQ(envelope.events.size(), 1u);
    EXPECT_EQ(envelope.events[0].label, "from the segment");
    // Only the start and the end of the message are checked. The cause stands between them, and
    // its wording is left open.
    ASSERT_TRUE(outcome.recordingError);
    EXPECT_TRUE(outcome.recordingError->starts_with(
        "The agent events of this recording could not be saved in agent-session.json: "))
        << *outcome.recordingError;
    EXPECT_TRUE(
        outcome.recordingError->ends_with(" They were kept in " + kept.filename().string() + "."))
        << *outcome.recordingError;
}

// The third argument is the fallback for when no start is known; 99 in the first two cases shows
// that it is ignored when both times are there. Negative results and NaN become 0.
TEST(RecordingMarkerTimeTest, RecordingTimeOfAnAgentMarker) {
    const auto s = [](double v) { return HostTime::fromSeconds(v); };
    EXPECT_EQ(currentRecordingTime(s(10), s(12.5), 99), 2.5);
    EXPECT_EQ(currentRecordingTime(s(10), s(9), 99), 0) << "a latest frame before the start";
    EXPECT_EQ(currentRecordingTime(std::nullopt, s(9), 1.25), 1.25);
    EXPECT_EQ(currentRecordingTime(std::nullopt, std::nullopt, -3), 0);
    EXPECT_EQ(currentRecordingTime(std::nullopt, std::nullopt, std::nan("")), 0);
}

TEST(RecordingMarkerTimeTest, BeatReferenceSizes) {
    BeatReferenceInput viewport;
    viewport.viewportSpace = true;
    viewport.boundViewportExtent = CanvasSize{1200, 880};
    EXPECT_EQ(beatReferenceSize(viewport), (CanvasSize{1200, 880}));

    // Only the size of the region counts; its origin at 100, 50 has no part in the result.
    BeatReferenceInput area;
    area.captureRegion = RectPayload{100, 50, 640, 360};
    EXPECT_EQ(beatReferenceSize(area), (CanvasSize{640, 360}));

    // Viewport space is asked for but no extent is bound, so the content rectangle of the latest
    // frame gives the size.
    BeatReferenceInput window;
    window.viewportSpace = true;
    window.capturesWindow = true;
    window.latestFrameContentRect = {0, 0, 800, 600};
    EXPECT_EQ(beatReferenceSize(window), (CanvasSize{800, 600}));

    BeatReferenceInput display;
    try {
        beatReferenceSize(display);
        // Reached only if the call returns; without this line a missing exception would let the
        // test pass.
        ADD_FAILURE() << "a display recording has no reference size";
    } catch (const VexelAgentError& error) {
        EXPECT_EQ(error.kind(), VexelAgentError::Case::invalidRequest);
        EXPECT_EQ(error.errorDescription(), beatReferenceRequiredMessage);
    }
}

}  // namespace
}  // namespace vexelo

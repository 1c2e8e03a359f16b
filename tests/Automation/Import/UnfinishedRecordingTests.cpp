// Packages that a recording whose process died left behind: the movie with the sidecar of its
// first moment, or with none. They open from what is there and say what is missing.

#include <gtest/gtest.h>

#include <algorithm>

#include "ImportPackageFixture.h"
#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"

namespace vexelo {
namespace unfinishedrecordingtests {

using importtest::PackageFixture;
namespace fs = std::filesystem;

// A 3 s movie of 160×90 at 25 fps with the system's sound and the microphone, made once.
const fs::path& movieWithTwoSounds() {
    static testmedia::TemporaryFolder folder;
    static const fs::path movie = [] {
        const fs::path file = folder / "recording.mov";
        if (!testmedia::runFFmpeg(
                {"-f",   "lavfi", "-i",        "testsrc=size=160x90:rate=25:duration=3",
                 "-f",   "lavfi", "-i",        "sine=frequency=440:duration=3",
                 "-f",   "lavfi", "-i",        "sine=frequency=660:duration=3",
                 "-map", "0",     "-map",      "1",
                 "-map", "2",     "-c:v",      "mpeg4",
                 "-c:a", "aac",   "-shortest", file.string()}))
            throw std::runtime_error("no ffmpeg");
        return file;
    }();
    return movie;
}

// The sidecar a recording writes as its first frame arrives: the recording's facts, nothing
// recorded yet in 0 s, and no sound or camera seen.
RecordingTelemetrySidecar firstSidecar(bool camera) {
    RecordingTelemetrySidecar s;
    s.createdAt = "2026-12-30T10:00:00.000Z";
    s.sessionID = Uuid::random();
    s.recordingFileName = "recording.mov";
    s.recordingRelativePath = "./recording.mov";
    s.frameRate = 30;
    s.recordingDuration = 0;
    s.captureSize = {160, 90};
    s.captureSourceType = "display";
    s.cursorCaptureMode = CursorCaptureMode::syntheticOverlay;
    s.cursorEnabled = true;
    RecordingTrackFacts facts;
    facts.audioMode = RecordingAudioInputMode::both;
    facts.cameraRecorded = camera;
    s.tracks = recordingTimelineTracks(s, facts);
    return s;
}

bool hasClipOn(const TimelineProject& p, const std::string& track) {
    return std::any_of(p.trackClips.begin(), p.trackClips.end(),
                       [&](const TimelineTrackClip& c) { return c.trackID == track; });
}

const TimelineTrack* trackOf(const TimelineProject& p, const std::string& id) {
    for (const TimelineTrack& t : p.tracks)
        if (t.id == id) return &t;
    return nullptr;
}

// The movie is all that is left of the recording: the project is as long as it, plays both of
// its sounds, and the notice says the rest was lost.
TEST(UnfinishedRecording, TheFirstSidecarOpensWithTheMoviesLengthSoundsAndCamera) {
    PackageFixture f;
    f.writeSidecar(firstSidecar(true));
    fs::copy_file(movieWithTwoSounds(), f / "recording.mov");
    fs::copy_file(importtest::sharedTestMovie(), f / "webcam.mov");
    std::vector<SidecarResolverNotice> notices;
    const TimelineProject p = SidecarResolver::resolve(f.package(), nullptr, notices);

    EXPECT_NEAR(p.duration, 3.0, 0.1);
    EXPECT_TRUE(hasClipOn(p, "screencast"));
    EXPECT_TRUE(hasClipOn(p, "system_audio"));
    EXPECT_TRUE(hasClipOn(p, "microphone"));
    ASSERT_TRUE(trackOf(p, "webcam"));
    EXPECT_TRUE(trackOf(p, "webcam")->hasContent);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, SidecarResolverNotice::Kind::unfinishedRecording);
    EXPECT_NE(notices[0].message.find("never stopped"), std::string::npos) << notices[0].message;
    EXPECT_NE(notices[0].message.find("0:03"), std::string::npos) << notices[0].message;
    EXPECT_NE(notices[0].message.find("pointer, clicks, keys"), std::string::npos);
    // Nothing in the package changed: the next open finds it as it was.
    EXPECT_EQ(RecordingTelemetrySidecar::read(f / "session.vexelo.json").recordingDuration, 0.0);
}

TEST(UnfinishedRecording, AMovieWithoutASidecarOpensFromTheMovieAlone) {
    PackageFixture f;
    fs::copy_file(movieWithTwoSounds(), f / "recording.mov");
    std::vector<SidecarResolverNotice> notices;
    const TimelineProject p = SidecarResolver::resolve(f.package(), nullptr, notices);

    EXPECT_NEAR(p.duration, 3.0, 0.1);
    EXPECT_DOUBLE_EQ(p.sourceAspectRatio, 160.0 / 90.0);
    EXPECT_EQ(p.mediaURL, fs::canonical(f / "recording.mov"));
    EXPECT_TRUE(hasClipOn(p, "system_audio"));
    EXPECT_TRUE(hasClipOn(p, "microphone"));
    EXPECT_FALSE(hasClipOn(p, "webcam"));
    EXPECT_FALSE(p.sourceVideoHasBakedCursor);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, SidecarResolverNotice::Kind::unfinishedRecording);
    EXPECT_NE(notices[0].message.find("no telemetry sidecar (session.vexelo.json)"),
              std::string::npos)
        << notices[0].message;
    EXPECT_FALSE(fs::exists(f / "session.vexelo.json"));
}

// Killed before the movie's first fragment: the package opens, and says that nothing of the
// movie reached the disk.
TEST(UnfinishedRecording, AFirstSidecarWithAMovieThatHoldsNothingSaysSo) {
    for (const char* movie : {"", "not a movie"}) {
        SCOPED_TRACE(std::string("movie \"") + movie + "\"");
        PackageFixture f;
        f.writeSidecar(firstSidecar(false));
        f.writeText("recording.mov", movie);
        std::vector<SidecarResolverNotice> notices;
        const TimelineProject p = SidecarResolver::resolve(f.package(), nullptr, notices);
        EXPECT_DOUBLE_EQ(p.duration, 0.0);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].kind, SidecarResolverNotice::Kind::unfinishedRecording);
        EXPECT_NE(notices[0].message.find("before any of its movie reached the disk"),
                  std::string::npos)
            << notices[0].message;
    }
}

// What is not an unfinished recording keeps its old answer.
TEST(UnfinishedRecording, StoppedRecordingsAndPackagesWithNothingToOpenFromAreAsBefore) {
    {
        SCOPED_TRACE("a sidecar with pointer samples and no duration");
        PackageFixture f;
        PackageFixture::fill(f);
        std::vector<SidecarResolverNotice> notices;
        const TimelineProject p = SidecarResolver::resolve(f.package(), nullptr, notices);
        EXPECT_TRUE(notices.empty());
        EXPECT_DOUBLE_EQ(p.duration, 6.0);
    }
    {
        SCOPED_TRACE("a first sidecar that states its duration");
        PackageFixture f;
        RecordingTelemetrySidecar stopped = firstSidecar(false);
        stopped.recordingDuration = 1.5;
        f.writeSidecar(stopped);
        fs::copy_file(movieWithTwoSounds(), f / "recording.mov");
        std::vector<SidecarResolverNotice> notices;
        const TimelineProject p = SidecarResolver::resolve(f.package(), nullptr, notices);
        EXPECT_TRUE(notices.empty());
        EXPECT_DOUBLE_EQ(p.duration, 1.5);
        EXPECT_FALSE(hasClipOn(p, "microphone"));
    }
    {
        SCOPED_TRACE("neither a sidecar nor a movie");
        PackageFixture f;
        try {
            SidecarResolver::resolve(f.package(), nullptr);
            ADD_FAILURE() << "opened";
        } catch (const std::exception& error) {
            EXPECT_NE(std::string(error.what()).find("Cannot read the telemetry sidecar"),
                      std::string::npos)
                << error.what();
        }
    }
    {
        SCOPED_TRACE("no sidecar, and a movie that is no movie");
        PackageFixture f;
        f.writeText("recording.mov", "not a movie");
        try {
            SidecarResolver::resolve(f.package(), nullptr);
            ADD_FAILURE() << "opened";
        } catch (const std::exception& error) {
            EXPECT_NE(std::string(error.what()).find("no telemetry sidecar"), std::string::npos)
                << error.what();
        }
    }
}

}  // namespace unfinishedrecordingtests
}  // namespace vexelo

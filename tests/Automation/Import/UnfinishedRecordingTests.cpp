// Packages that a recording whose process died left behind: the movie with the sidecar of its
// first moment, or with none. They open from what is there and say what is missing.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>

#include "ImportPackageFixture.h"
#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Capture/Telemetry/RecordingTakeLock.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"
#include "Vexelo/Platform/Encoding/MovieFileWriter.h"

namespace vexelo {
namespace unfinishedrecordingtests {

using importtest::PackageFixture;
namespace fs = std::filesystem;

// A movie with the system's sound and the microphone, written into `file`: the picture lavfi's
// `picture` source makes and `sound` seconds of each sine, in fragments as a recording writes
// them when `fragments`, else cut to the shortest.
fs::path movieWithTwoSounds(const fs::path& file, const std::string& picture,
                            const std::string& sound, bool fragments) {
    std::vector<std::string> arguments = {
        "-f",   "lavfi", "-i",   picture,
        "-f",   "lavfi", "-i",   "sine=frequency=440:duration=" + sound,
        "-f",   "lavfi", "-i",   "sine=frequency=660:duration=" + sound,
        "-map", "0",     "-map", "1",
        "-map", "2",     "-c:v", "mpeg4",
        "-c:a", "aac"};
    if (fragments)
        arguments.insert(arguments.end(),
                         {"-movflags", "+frag_keyframe+empty_moov+default_base_moof"});
    else
        arguments.push_back("-shortest");
    arguments.push_back(file.string());
    if (!testmedia::runFFmpeg(arguments)) throw std::runtime_error("no ffmpeg");
    return file;
}

// A 3 s movie of 160×90 at 25 fps with the system's sound and the microphone, made once.
const fs::path& movieWithTwoSounds() {
    static testmedia::TemporaryFolder folder;
    static const fs::path movie = movieWithTwoSounds(
        folder / "recording.mov", "testsrc=size=160x90:rate=25:duration=3", "3", false);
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

// 8 s of samples under a header that states 2^31-1 ticks in the movie's, the tracks' and the
// media's durations, as a finished movie and as the fragments a recording writes, made once.
const fs::path& lyingMovie(bool fragmented) {
    static testmedia::TemporaryFolder folder;
    const auto make = [](const fs::path& file, bool fragments) {
        std::vector<std::string> arguments = {
            "-f",   "lavfi", "-i",   "testsrc=size=64x48:rate=30:duration=8",
            "-f",   "lavfi", "-i",   "sine=frequency=440:duration=8",
            "-c:v", "mpeg4", "-c:a", "aac"};
        if (fragments)
            arguments.insert(arguments.end(),
                             {"-movflags", "+frag_keyframe+empty_moov+default_base_moof"});
        arguments.push_back(file.string());
        if (!testmedia::runFFmpeg(arguments) ||
            testmedia::stateMovieDuration(file, 0x7fffffff) != 5)
            throw std::runtime_error("no lying movie");
        return file;
    };
    static const fs::path plain = make(folder / "plain.mov", false);
    static const fs::path fragments = make(folder / "fragments.mov", true);
    return fragmented ? fragments : plain;
}

// The header's length is a claim; where the samples end is the recording's length, with the
// first sidecar and with none.
TEST(UnfinishedRecording, ALengthComesFromWhereTheSamplesEndNotFromTheHeader) {
    for (const bool fragmented : {false, true})
        for (const bool withSidecar : {true, false}) {
            SCOPED_TRACE(std::string(fragmented ? "fragments" : "finished movie") +
                         (withSidecar ? ", first sidecar" : ", no sidecar"));
            PackageFixture f;
            if (withSidecar) f.writeSidecar(firstSidecar(false));
            fs::copy_file(lyingMovie(fragmented), f / "recording.mov");
            std::vector<SidecarResolverNotice> notices;
            const TimelineProject p = SidecarResolver::resolve(f.package(), nullptr, notices);
            EXPECT_NEAR(p.duration, 8.0, 0.1);
            EXPECT_NEAR(p.outPoint, 8.0, 0.1);
            ASSERT_EQ(notices.size(), 1u);
            EXPECT_NE(notices[0].message.find("0:08"), std::string::npos) << notices[0].message;
        }
}

// The fragments a take killed in its middle leaves: 2 s of picture at 30 fps and 2.7 s of the
// system's sound and the microphone, as the picture's encoder still held frames that the
// sound's had written.
const fs::path& soundPastPictureMovie() {
    static testmedia::TemporaryFolder folder;
    static const fs::path movie = movieWithTwoSounds(
        folder / "recording.mov", "testsrc=size=64x48:rate=30:duration=2", "2.7", true);
    return movie;
}

// An unfinished take ends where its picture ends, its sounds' clips with it, whether the first
// sidecar is there or not; a stopped take keeps the length its sidecar states.
TEST(UnfinishedRecording, ATakeWhoseSoundRunsPastItsPictureEndsWithThePicture) {
    for (const bool withSidecar : {true, false}) {
        SCOPED_TRACE(withSidecar ? "first sidecar" : "no sidecar");
        PackageFixture f;
        if (withSidecar) f.writeSidecar(firstSidecar(false));
        fs::copy_file(soundPastPictureMovie(), f / "recording.mov");
        std::vector<SidecarResolverNotice> notices;
        const TimelineProject p = SidecarResolver::resolve(f.package(), nullptr, notices);
        EXPECT_NEAR(p.duration, 2.0, 0.04);
        EXPECT_NEAR(p.sourceDuration, 2.0, 0.04);
        EXPECT_NEAR(p.outPoint, 2.0, 0.04);
        for (const char* track : {"screencast", "system_audio", "microphone"}) {
            ASSERT_TRUE(hasClipOn(p, track)) << track;
            for (const TimelineTrackClip& clip : p.trackClips)
                if (clip.trackID == track) {
                    EXPECT_LE(clip.end, p.duration) << track;
                    EXPECT_LE(clip.sourceEnd, p.duration) << track;
                }
        }
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].message.find("0:02"), std::string::npos) << notices[0].message;
    }
    {
        SCOPED_TRACE("stopped sidecar");
        PackageFixture f;
        RecordingTelemetrySidecar stopped = firstSidecar(false);
        stopped.recordingDuration = 2.7;
        f.writeSidecar(stopped);
        fs::copy_file(soundPastPictureMovie(), f / "recording.mov");
        std::vector<SidecarResolverNotice> notices;
        const TimelineProject p = SidecarResolver::resolve(f.package(), nullptr, notices);
        EXPECT_TRUE(notices.empty());
        EXPECT_DOUBLE_EQ(p.duration, 2.7);
    }
}

// A FIFO in place of the movie is refused before anything opens it, whichever sidecar the
// package holds; the open never waits for a writer.
TEST(UnfinishedRecording, AMovieThatIsNoRegularFileIsRefusedWithoutWaiting) {
    enum class Sidecar { first, stopped, none };
    for (const Sidecar kind : {Sidecar::first, Sidecar::stopped, Sidecar::none}) {
        SCOPED_TRACE(kind == Sidecar::first     ? "first sidecar"
                     : kind == Sidecar::stopped ? "stopped sidecar"
                                                : "no sidecar");
        PackageFixture f;
        if (kind == Sidecar::first) f.writeSidecar(firstSidecar(false));
        if (kind == Sidecar::stopped) f.writeSidecar(importtest::sampleSidecar());
        const fs::path fifo = f / "recording.mov";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        auto opening = std::async(std::launch::async, [&] {
            try {
                SidecarResolver::resolve(f.package(), nullptr);
            } catch (const SidecarResolverError& error) {
                return error.kind() == SidecarResolverError::Kind::recordingNotRegularFile
                           ? std::string(error.what())
                           : std::string("another refusal: ") + error.what();
            } catch (const std::exception& error) {
                return std::string("another error: ") + error.what();
            }
            return std::string("opened");
        });
        if (opening.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            // A writer lets the stuck open end, so that the failure is reported and not a hang.
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) ::close(writer);
            ADD_FAILURE() << "the open waited";
        }
        const std::string answer = opening.get();
        EXPECT_NE(answer.find("\"recording.mov\" in the project package is not a regular file"),
                  std::string::npos)
            << answer;
    }
}

// A kill during the stop's rewrite leaves the rewrite's file and the sidecar writer's temporary
// in the package, and one during the rewrite after the stop its file: the open removes them,
// and nothing else, never through a link.
TEST(UnfinishedRecording, WhatAKilledStopWasWritingIsRemovedAndNothingElse) {
    enum class Sidecar { first, stopped, none };
    for (const Sidecar kind : {Sidecar::first, Sidecar::stopped, Sidecar::none}) {
        SCOPED_TRACE(kind == Sidecar::first ? "first sidecar"
                     : kind == Sidecar::stopped
                         ? "stopped sidecar, killed in the background rewrite"
                         : "no sidecar");
        PackageFixture f;
        if (kind == Sidecar::first) f.writeSidecar(firstSidecar(true));
        if (kind == Sidecar::stopped) f.writeSidecar(importtest::sampleSidecar());
        fs::copy_file(movieWithTwoSounds(), f / "recording.mov");
        fs::copy_file(importtest::sharedTestMovie(), f / "webcam.mov");
        const auto plant = [](const fs::path& file) { std::ofstream(file) << "part of a copy"; };
        plant(f / ".recording.mov.indexing");
        plant(f / ".session.vexelo.json.vexelo-tmp-1a2b3c4d");
        // Beside them, files of the same look that are not the package's leftovers.
        plant(f / ".notes.txt.indexing");
        plant(f / "recording.mov.indexing");
        const fs::path outside =
            f.package().parent_path() / (f.package().filename().string() + "-outside");
        plant(outside);
        fs::create_symlink(outside, f / ".webcam.mov.indexing");
        std::vector<SidecarResolverNotice> notices;
        SidecarResolver::resolve(f.package(), nullptr, notices);
        ASSERT_EQ(notices.size(), kind == Sidecar::stopped ? 0u : 1u);
        EXPECT_FALSE(fs::exists(f / ".recording.mov.indexing"));
        EXPECT_FALSE(fs::exists(f / ".session.vexelo.json.vexelo-tmp-1a2b3c4d"));
        EXPECT_TRUE(fs::exists(f / ".notes.txt.indexing"));
        EXPECT_TRUE(fs::exists(f / "recording.mov.indexing"));
        EXPECT_TRUE(fs::is_symlink(f / ".webcam.mov.indexing"));
        EXPECT_TRUE(fs::exists(outside));
        std::error_code ignored;
        fs::remove(outside, ignored);
    }
}

// A package whose take still records looks like one whose take was killed: the first sidecar,
// the movie in fragments, maybe a rewrite's file. While its take holds it, no open reads or
// changes it: the open is refused as still recording, the movie is not written again and nothing
// is swept. Once the stop wrote the session file the package opens, its movies' rewrites still
// left to the take; and a take that was killed lets go of it, so it opens as never stopped.
TEST(UnfinishedRecording, APackageWhoseTakeStillRecordsIsNeitherReadNorChanged) {
    PackageFixture f;
    f.writeSidecar(firstSidecar(false));
    movieWithTwoSounds(f / "recording.mov", "testsrc=size=160x90:rate=25:duration=3", "3", true);
    const std::string fragments = testmedia::readBytes(f / "recording.mov");
    const auto plant = [](const fs::path& file) { std::ofstream(file) << "part of a copy"; };
    const std::vector<fs::path> leftovers = {f / ".recording.mov.indexing",
                                             f / ".session.vexelo.json.vexelo-tmp-1a2b3c4d"};
    for (const fs::path& file : leftovers) plant(file);
    // `sidecarWritten`: the stop wrote the session file, and with it went its temporaries.
    const auto untouched = [&](bool sidecarWritten) {
        EXPECT_TRUE(testmedia::readBytes(f / "recording.mov") == fragments);
        EXPECT_TRUE(fs::exists(leftovers[0]));
        if (!sidecarWritten) EXPECT_TRUE(fs::exists(leftovers[1]));
    };
    const auto rewriteAtOpen = [&] {
        SidecarResolver::rewriteMoviesLeftInFragments(f.package());
        ASSERT_TRUE(waitForBackgroundMovieRewrites(std::chrono::seconds(30)));
    };

    auto take = RecordingTakeLock::acquire(f.package());
    try {
        SidecarResolver::resolve(f.package(), nullptr);
        ADD_FAILURE() << "a package still recording opened";
    } catch (const SidecarResolverError& error) {
        EXPECT_EQ(error.kind(), SidecarResolverError::Kind::recordingInProgress);
        EXPECT_STREQ(error.what(),
                     "\"demo\" is still being recorded: its project opens once its recording "
                     "stops.");
    }
    std::optional<RecordingTelemetrySidecar> read = firstSidecar(false);
    std::vector<SidecarResolverNotice> notices;
    EXPECT_THROW(SidecarResolver::completeUnfinishedRecording(
                     f.package(), f / "session.vexelo.json", read, notices),
                 SidecarResolverError);
    rewriteAtOpen();
    untouched(false);

    // The stop wrote the session file; the movies' rewrites keep the package.
    RecordingTelemetrySidecar stopped = firstSidecar(false);
    stopped.recordingDuration = 3;
    f.writeSidecar(stopped);
    std::shared_ptr<RecordingTakeLock> rewrites = take;
    take->endRecording();
    take.reset();
    notices.clear();
    EXPECT_NEAR(SidecarResolver::resolve(f.package(), nullptr, notices).duration, 3.0, 0.1);
    EXPECT_TRUE(notices.empty()) << notices.front().message;
    rewriteAtOpen();
    untouched(true);

    // A take that was killed: its lock file is left, with no lock on it.
    rewrites.reset();
    f.writeSidecar(firstSidecar(false));
    plant(leftovers[1]);
    std::ofstream(f / recordingTakeLockFileName) << "";
    notices.clear();
    EXPECT_NEAR(SidecarResolver::resolve(f.package(), nullptr, notices).duration, 3.0, 0.1);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].message.find("never stopped"), std::string::npos);
    for (const fs::path& file : leftovers) EXPECT_FALSE(fs::exists(file)) << file;
    EXPECT_FALSE(fs::exists(f / recordingTakeLockFileName));
    rewriteAtOpen();
    EXPECT_FALSE(testmedia::readBytes(f / "recording.mov") == fragments)
        << "the killed take's movie keeps its fragments";
}

// A take's lock file says which folder it recorded into. A copy of the package made while the
// take recorded (as `cp -a` or a move to another disk makes it) holds another folder's, and says
// that it is a copy rather than blaming a quit that never happened; a take that was cut off holds
// its own, and a rename after the kill keeps it so.
TEST(UnfinishedRecording, ACopyMadeWhileTheTakeRecordedSaysItIsACopy) {
    PackageFixture f;
    f.writeSidecar(firstSidecar(false));
    movieWithTwoSounds(f / "recording.mov", "testsrc=size=160x90:rate=25:duration=3", "3", true);
    const fs::path copy = f.package().parent_path() / "demo copy.vexelo";
    std::string leftByAKill;
    {
        const auto take = RecordingTakeLock::acquire(f.package());
        ASSERT_EQ(
            std::system(("cp -a '" + f.package().string() + "' '" + copy.string() + "'").c_str()),
            0);
        leftByAKill = testmedia::readBytes(f / recordingTakeLockFileName);
    }
    // What a kill leaves: the lock file as the take wrote it, with no lock on it.
    testmedia::writeBytes(f / recordingTakeLockFileName, leftByAKill);
    const fs::path renamed = f.package().parent_path() / "demo renamed.vexelo";
    fs::rename(f.package(), renamed);

    struct Case {
        const char* name;
        fs::path package;
        bool copied;
    };
    for (const Case& c :
         {Case{"a copy", copy, true}, Case{"cut off, then renamed", renamed, false}}) {
        SCOPED_TRACE(c.name);
        std::vector<SidecarResolverNotice> notices;
        EXPECT_NEAR(SidecarResolver::resolve(c.package, nullptr, notices).duration, 3.0, 0.1);
        ASSERT_EQ(notices.size(), 1u);
        const std::string& message = notices[0].message;
        EXPECT_EQ(notices[0].kind, SidecarResolverNotice::Kind::unfinishedRecording);
        EXPECT_NE(message.find("never stopped"), std::string::npos) << message;
        EXPECT_NE(message.find("0:03"), std::string::npos) << message;
        EXPECT_EQ(message.find("it is a copy of \u201c" + f.package().string() + "\u201d") !=
                      std::string::npos,
                  c.copied)
            << message;
        EXPECT_EQ(message.find("quit while it ran") != std::string::npos, !c.copied) << message;
        EXPECT_FALSE(fs::exists(c.package / recordingTakeLockFileName));
    }
}

// A camera movie that is a FIFO, or a link leading out of the package, is no camera: the package
// opens without waiting on it and shows no webcam lane, whether the recording stopped or not.
TEST(UnfinishedRecording, ACameraMovieThatIsNoRegularFileInsideThePackageIsLeftOut) {
    for (const bool stopped : {false, true})
        for (const bool fifo : {true, false}) {
            SCOPED_TRACE(std::string(fifo ? "FIFO" : "link out") + (stopped ? ", stopped" : ""));
            PackageFixture f;
            RecordingTelemetrySidecar sidecar = firstSidecar(true);
            if (stopped) {
                sidecar.recordingDuration = 3;
                RecordingTrackFacts facts;
                facts.audioMode = RecordingAudioInputMode::both;
                facts.cameraRecorded = true;
                facts.cameraFramesReachedRecording = true;
                sidecar.tracks = recordingTimelineTracks(sidecar, facts);
            }
            f.writeSidecar(sidecar);
            fs::copy_file(movieWithTwoSounds(), f / "recording.mov");
            const fs::path camera = f / "webcam.mov";
            if (fifo) {
                ASSERT_EQ(::mkfifo(camera.c_str(), 0600), 0);
            } else {
                fs::copy_file(importtest::sharedTestMovie(),
                              f.package().parent_path() / "camera.mov");
                fs::create_symlink("../camera.mov", camera);
            }
            auto opening = std::async(
                std::launch::async, [&] { return SidecarResolver::resolve(f.package(), nullptr); });
            if (opening.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
                const int writer = ::open(camera.c_str(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0) ::close(writer);
                ADD_FAILURE() << "the open waited";
            }
            const TimelineProject p = opening.get();
            EXPECT_NEAR(p.duration, 3.0, 0.1);
            ASSERT_TRUE(trackOf(p, "webcam"));
            EXPECT_EQ(trackOf(p, "webcam")->hasContent, stopped);
            EXPECT_FALSE(trackOf(p, "webcam")->isVisible);
        }
}

}  // namespace unfinishedrecordingtests
}  // namespace vexelo

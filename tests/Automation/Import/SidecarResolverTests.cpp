/*
 * Resolves whole packages on disk and checks the project that comes out, the refusals and the
 * notices. A fixture makes a package folder, a test changes its sidecar, movie, agent session or
 * saved session, and SidecarResolver::resolve reads it all back. Where saved edits matter, a test
 * resolves once, changes the project, writes it with saveTimelineSession and resolves again, so
 * the second result shows what survives the round trip. The rule with the most tests is that
 * nothing outside the package folder may be read, whether a path or a link leads there.
 */
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "ImportPackageFixture.h"
#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Model/TimelineSessionDocument.h"
#include "Vexelo/Model/TimelineSessionWriter.h"

namespace vexelo {
namespace sidecarresolvertests {

using importtest::PackageFixture;
using importtest::sampleAgentSession;
using importtest::sampleSidecar;
namespace fs = std::filesystem;

std::vector<std::string> trackIDs(const TimelineProject& p) {
    std::vector<std::string> ids;
    for (const auto& t : p.tracks) ids.push_back(t.id);
    return ids;
}

TEST(SidecarResolverTest, ResolvesTheSampleRecordingIntoAProject) {
    PackageFixture f;
    PackageFixture::fill(f);
    // Written before resolve, which reads the agent session from the package along with the
    // sidecar.
    f.writeAgentSession(sampleAgentSession());
    const TimelineProject p = SidecarResolver::resolve(f.package(), nullptr);

    EXPECT_EQ(p.packageURL, f.package());
    // The media path comes back with links resolved, while the package and sidecar paths are
    // compared as the fixture spells them.
    EXPECT_EQ(p.mediaURL, fs::canonical(f / "recording.mov"));
    EXPECT_EQ(p.sidecarURL, f / "session.vexelo.json");
    // The last pointer sample is the latest recorded time; the agent events do not count.
    EXPECT_DOUBLE_EQ(p.duration, 6.0);
    EXPECT_DOUBLE_EQ(p.outPoint, 6.0);
    ASSERT_EQ(p.mediaLibrary.size(), 1u);
    const TimelineMediaItem& primary = p.mediaLibrary.front();
    // The recording's own item has a fixed id and a fixed import date instead of a random id and
    // the current time, so resolving the same package again gives the same item.
    EXPECT_EQ(primary.id.uuidString(), "00000000-0000-0000-0000-000000000001");
    EXPECT_EQ(primary.displayName, "Screen");
    EXPECT_EQ(primary.originalFilename, "recording.mov");
    EXPECT_EQ(primary.importedAt, Date::fromUnixTime(0));
    EXPECT_EQ(primary.captureMetadata->frameRate, 30.0);
    // Taken from the sidecar's frame rate of 30, which the metadata check above also sees.
    EXPECT_EQ(p.exportSettings.fps, TimelineExportFPS::fps30);
    EXPECT_DOUBLE_EQ(p.sourceAspectRatio, 1920.0 / 1080.0);
    EXPECT_EQ(p.agentEvents.size(), 2u);
    EXPECT_EQ(p.agentClockOffset, 0.25);
    EXPECT_EQ(p.keystrokeEvents.size(), 3u);
    EXPECT_EQ(p.cursorSamples.size(), 61u);
    EXPECT_EQ(p.scrollEvents.size(), 1u);
    // The webcam style fallback: one keyframe at 0, the picture in the bottom right corner.
    ASSERT_EQ(p.webcamStyleKeyframes.size(), 1u);
    EXPECT_EQ(p.webcamStyleKeyframes.front().t, 0);
    // With no style keyframe recorded, the fallback's corner gives 1 - 0.03 - 0.1 = 0.87 across;
    // the vertical margin is scaled by the 16:9 aspect ratio.
    EXPECT_NEAR(*p.webcamPipPositionX, 0.87, 1e-12);
    EXPECT_NEAR(*p.webcamPipPositionY, 1 - 0.03 * 16 / 9 - 0.1, 1e-12);
    // Agent activity follows the telemetry's, and the agent lane takes its place in the track
    // order (with the editor lanes, by id).
    EXPECT_TRUE(std::is_sorted(p.tracks.begin(), p.tracks.end(), SidecarResolver::trackOrderLess));
    std::vector<std::string> trackIDs;
    for (const auto& track : p.tracks) trackIDs.push_back(track.id);
    auto agent = std::find(trackIDs.begin(), trackIDs.end(), "agent");
    // The index computed on the next line is valid only if the lane was found, so a missing lane
    // ends the test here.
    ASSERT_NE(agent, trackIDs.end());
    EXPECT_TRUE(p.tracks[std::size_t(agent - trackIDs.begin())].isVisible);
    std::vector<std::string> agentSources;
    // rfind with position 0 can match at the very start only, which makes it a prefix test.
    for (const auto& point : p.activityPoints)
        if (point.source.rfind("agent", 0) == 0) agentSources.push_back(point.source);
    EXPECT_EQ(agentSources, (std::vector<std::string>{"agentPrompt", "agentToolUse"}));
    // One clip on the screen lane covering the whole recording.
    ASSERT_EQ(p.trackClips.size(), 1u);
    EXPECT_EQ(p.trackClips.front().trackID, "screencast");
    EXPECT_EQ(p.trackClips.front().end, 6.0);
}

TEST(SidecarResolverTest, PackageExtensionsAndSidecarNames) {
    // The mixed capitals show that the extension is compared without regard to case.
    for (const char* name : {"a.VEXELO", "b.kelvar", "c.Kelvar"}) {
        PackageFixture f(name);
        PackageFixture::fill(f);
        EXPECT_NO_THROW(SidecarResolver::resolve(f.package(), nullptr)) << name;
    }
    PackageFixture other("c.folder");
    PackageFixture::fill(other);
    try {
        SidecarResolver::resolve(other.package(), nullptr);
        // Reached only when no exception came, so an accepted folder name fails the test.
        FAIL();
    } catch (const SidecarResolverError& error) {
        EXPECT_EQ(error.kind(), SidecarResolverError::Kind::invalidPackageURL);
    }

    // Only the legacy name: read through it. Both names: the primary one wins.
    PackageFixture legacy;
    legacy.addMovie();
    RecordingTelemetrySidecar s = sampleSidecar();
    // The legacy sidecar says 24 and the primary one written later says 60, so the frame rate of
    // the result tells which file was read.
    s.frameRate = 24;
    legacy.writeSidecar(s, "session.kelvar.json");
    EXPECT_EQ(SidecarResolver::resolve(legacy.package(), nullptr).sidecarURL,
              legacy / "session.kelvar.json");
    s.frameRate = 60;
    legacy.writeSidecar(s);
    const TimelineProject both = SidecarResolver::resolve(legacy.package(), nullptr);
    EXPECT_EQ(both.sidecarURL, legacy / "session.vexelo.json");
    EXPECT_EQ(both.exportSettings.fps, TimelineExportFPS::fps60);

    PackageFixture empty;
    // A package without a sidecar must throw; the kind of exception is left open.
    EXPECT_ANY_THROW(SidecarResolver::resolve(empty.package(), nullptr));
}

TEST(SidecarResolverTest, MoviePathsAreResolvedInsideThePackageOrRefused) {
    struct Row {
        const char* name;
        const char* relativePath;
        const char* movieAt;  // where the fixture puts the movie, none: nowhere
        // Empty means that the path resolves to the movie at movieAt.
        std::optional<SidecarResolverError::Kind> failure;
    };
    using K = SidecarResolverError::Kind;
    // Refused and missing are separate answers. A path that climbs out of the package or is empty
    // is refused. One that stays inside but finds no file is missing, as with "..\./outside.mov",
    // where the backslash belongs to a folder name and the dots are no parent step. A leading ".\"
    // is still accepted like "./".
    const Row rows[] = {
        {"plain", "recording.mov", "recording.mov", std::nullopt},
        {"leading dot slash", "./recording.mov", "recording.mov", std::nullopt},
        {"dot slash inside", "media/./clip.mov", "media/clip.mov", std::nullopt},
        {"leading dot backslash", ".\\recording.mov", "recording.mov", std::nullopt},
        {"missing movie", "recording.mov", nullptr, K::recordingFileMissing},
        {"parent folder", "../outside.mov", nullptr, K::recordingPathRefused},
        // Stripping "./" as text would turn these into "../outside.mov".
        {"dots that text stripping joins", ".../outside.mov", nullptr, K::recordingFileMissing},
        {"dot slash hiding a parent", "../././outside.mov", nullptr, K::recordingPathRefused},
        {"dots and backslash", "..\\./outside.mov", nullptr, K::recordingFileMissing},
        // Appended to the package folder, an absolute path stays inside it.
        {"absolute", "/etc/passwd", nullptr, K::recordingFileMissing},
        {"empty", "", nullptr, K::recordingPathRefused},
    };
    for (const Row& row : rows) {
        PackageFixture f;
        RecordingTelemetrySidecar s = sampleSidecar();
        s.recordingRelativePath = row.relativePath;
        f.writeSidecar(s);
        // Rows without a movie leave the package empty of it, so success there could only come
        // from reading something else.
        if (row.movieAt) f.addMovie(row.movieAt);
        // A movie beside the package, which a path leading out would find.
        importtest::PackageFixture sibling;
        fs::copy_file(importtest::sharedTestMovie(), f.package().parent_path() / "outside.mov");
        try {
            const TimelineProject p = SidecarResolver::resolve(f.package(), nullptr);
            EXPECT_FALSE(row.failure) << row.name;
            EXPECT_EQ(p.mediaURL, fs::canonical(f / row.movieAt)) << row.name;
        } catch (const SidecarResolverError& error) {
            // Must stop the test when no failure was expected, because the next line dereferences
            // the optional.
            ASSERT_TRUE(row.failure) << row.name << ": " << error.what();
            EXPECT_EQ(error.kind(), *row.failure) << row.name;
            EXPECT_FALSE(std::string(error.what()).empty());
        }
    }
}

TEST(SidecarResolverTest, ALinkOutOfThePackageIsRefused) {
    PackageFixture f;
    f.writeSidecar(sampleSidecar());
    fs::copy_file(importtest::sharedTestMovie(), f.package().parent_path() / "outside.mov");
    // A relative link is followed from the folder that holds it, so this one reaches the movie
    // just copied beside the package.
    fs::create_symlink("../outside.mov", f / "recording.mov");
    try {
        SidecarResolver::resolve(f.package(), nullptr);
        FAIL();
    } catch (const SidecarResolverError& error) {
        // The link's target exists and is a real movie, so the refusal is about where it lies and
        // not about a missing file.
        EXPECT_EQ(error.kind(), SidecarResolverError::Kind::recordingPathRefused);
    }
}

// Every file of a full package in turn moves out beside it and a link to it takes its place,
// relative or absolute: opening the package opens nothing outside it (the kernel tells of every
// open in the outside folder), and the package still opens or is refused with a reason.
TEST(SidecarResolverTest, NoFileOfThePackageIsReadThroughALinkLeadingOutOfIt) {
    // Resolving and saving once puts timeline.session.json into the package, so the saved session
    // is among the files that get replaced by links.
    const auto makePackage = [](const PackageFixture& f) {
        PackageFixture::fill(f);
        f.writeAgentSession(sampleAgentSession());
        TimelineProject edited = SidecarResolver::resolve(f.package(), nullptr);
        edited.inPoint = 1;
        saveTimelineSession(edited, nullptr);
    };
    // The names are collected once, relative to the package, so that they can be applied to the
    // fresh package made for each round.
    std::vector<fs::path> files;
    {
        PackageFixture full;
        makePackage(full);
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(full.package()))
            if (entry.is_regular_file())
                files.push_back(fs::relative(entry.path(), full.package()));
    }
    // Guards the loop below: if the fixture stopped writing one of these files, the test would
    // still pass without having tried it.
    for (const char* needed :
         {"session.vexelo.json", "recording.mov", "agent-session.json", "timeline.session.json"})
        ASSERT_NE(std::find(files.begin(), files.end(), fs::path(needed)), files.end()) << needed;

    for (const fs::path& file : files)
        for (const bool absolute : {false, true}) {
            SCOPED_TRACE(file.string() + (absolute ? ", absolute link" : ", relative link"));
            PackageFixture f;
            makePackage(f);
            const fs::path outside = f.package().parent_path() / "outside";
            fs::create_directories(outside);
            // The real file keeps its name and moves out before the link is created at its old
            // path, since a link cannot be made over an existing file.
            fs::rename(f / file.string(), outside / file.filename());
            fs::path target = outside / file.filename();
            if (!absolute) {
                target = "../outside" / file.filename();
                // Adds one parent step for each folder between the package and the file. A file at
                // the top needs none; "media/clip.mov" runs the loop once and gives
                // "../../outside/clip.mov".
                for (auto part = std::next(file.begin()); part != file.end(); ++part)
                    target = ".." / target;
            }
            fs::create_symlink(target, f / file.string());

            // The watch starts after the package is built and the file moved, so the test's own
            // work in the outside folder is not reported. Without IN_NONBLOCK the read below would
            // wait forever when there is no event.
            const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            ASSERT_GE(watch, 0);
            // Watching a folder reports opens and reads of the files in it. Looking up a link's
            // target or its status raises neither event, so the resolver may still examine where a
            // link leads.
            ASSERT_GE(::inotify_add_watch(watch, outside.c_str(), IN_OPEN | IN_ACCESS), 0);
            std::vector<SidecarResolverNotice> notices;
            std::string refusal;
            try {
                SidecarResolver::resolve(f.package(), nullptr, notices);
            } catch (const std::exception& error) {
                // Being refused is a valid outcome, so the exception is kept for the check of its
                // text instead of failing the test.
                refusal = error.what();
            }
            alignas(inotify_event) char events[4096];
            const ssize_t read = ::read(watch, events, sizeof events);
            ::close(watch);
            // With no event queued the non-blocking read returns -1; a positive size means that
            // something was opened or read.
            EXPECT_LE(read, 0) << "a file outside the package was opened";
            // An empty text means that the package opened without the linked file, which is
            // accepted too.
            if (!refusal.empty()) {
                EXPECT_TRUE(refusal.find("out of the package") != std::string::npos ||
                            refusal.find("outside the package") != std::string::npos)
                    << refusal;
            }
        }
}

TEST(SidecarResolverTest, DurationComesFromTheLatestTelemetryOrTheStatedLength) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        const char* name;
        // The length the sidecar claims. It counts only when it is finite, positive and longer
        // than the telemetry: 9 replaces 6, but 2 does not.
        std::optional<double> stated;
        double expected;
    };
    const Row rows[] = {
        {"absent", std::nullopt, 6},      {"longer wins", 9, 9},        {"shorter loses", 2, 6},
        {"not a number ignored", nan, 6}, {"infinite ignored", inf, 6}, {"zero ignored", 0, 6},
        {"negative ignored", -3, 6},
    };
    for (const Row& row : rows) {
        RecordingTelemetrySidecar s = sampleSidecar();
        s.recordingDuration = row.stated;
        // Far beyond the other telemetry, so any use of clicks would give 60 instead of the
        // expected value.
        s.clickEvents.push_back({60, {0.5, 0.5}});  // clicks never lengthen the project
        EXPECT_DOUBLE_EQ(SidecarResolver::recordingDuration(s, {}, {}, {}), row.expected)
            << row.name;
    }
    // Removes each lane that could supply a time, leaving no telemetry and no stated length, which
    // yields 0 and not an error.
    RecordingTelemetrySidecar empty = sampleSidecar();
    empty.cursorSamples.clear();
    empty.keyEvents.clear();
    empty.scrollEvents.reset();
    empty.contextEvents.clear();
    empty.ideEvents.reset();
    empty.browserEvents.reset();
    EXPECT_EQ(SidecarResolver::recordingDuration(empty, {}, {}, {}), 0);
    // The last element as stored counts, not the largest time.
    empty.keyEvents = {{8, 1, "A", false}, {1, 2, "B", false}};
    EXPECT_EQ(SidecarResolver::recordingDuration(empty, {}, {}, {}), 1);
}

TEST(SidecarResolverTest, AnEmptyRecordingGetsNoClipsAndAHiddenScreenLane) {
    PackageFixture f;
    RecordingTelemetrySidecar s;
    s.recordingRelativePath = "recording.mov";
    // A capture size of zero cannot give an aspect ratio, so the project falls back to 16:9
    // instead of dividing by zero.
    s.captureSize = {0, 0};
    f.writeSidecar(s);
    f.addMovie();
    const TimelineProject p = SidecarResolver::resolve(f.package(), nullptr);
    EXPECT_EQ(p.outPoint, 0);
    EXPECT_TRUE(p.trackClips.empty());
    EXPECT_FALSE(p.tracks.front().isVisible);
    EXPECT_DOUBLE_EQ(p.sourceAspectRatio, 16.0 / 9.0);
}

TEST(SidecarResolverTest, ABrokenAgentSessionResolvesLikeNone) {
    PackageFixture f;
    PackageFixture::fill(f);
    f.writeText("agent-session.json", "{ not json");
    const TimelineProject p = SidecarResolver::resolve(f.package(), nullptr);
    EXPECT_TRUE(p.agentEvents.empty());
    // Zero, and not the offset of 0.25 the sample session carries, since nothing of the broken
    // file is used.
    EXPECT_EQ(p.agentClockOffset, 0);
    EXPECT_NE(p.tracks.back().id, "agent");
}

TEST(SidecarResolverTest, AnUndecodableSavedSessionIsKeptAsideAndTheRecordingOpens) {
    PackageFixture f;
    PackageFixture::fill(f);
    // Well-formed JSON with a value of the wrong type, so it is the decoding that fails and not
    // the parsing.
    const std::string broken = "{\"inPoint\": \"not a number\"}";
    f.writeText("timeline.session.json", broken);
    // An earlier kept copy is never written over.
    f.writeText("timeline.session.unreadable.json", "earlier");

    std::vector<SidecarResolverNotice> notices;
    const TimelineProject p = SidecarResolver::resolve(f.package(), nullptr, notices);
    // The recorded out point stands, because nothing from the undecodable session is merged.
    EXPECT_EQ(p.outPoint, 6.0);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, SidecarResolverNotice::Kind::unreadableSavedSession);
    // The plain name is taken by the earlier copy, so the next free numbered name is used, and the
    // notice reports it.
    EXPECT_EQ(notices[0].keptAs, f / "timeline.session.unreadable-2.json");
    EXPECT_NE(notices[0].message.find("timeline.session.unreadable-2.json"), std::string::npos);
    EXPECT_EQ(testmedia::readBytes(f / "timeline.session.unreadable-2.json"), broken);
    EXPECT_EQ(testmedia::readBytes(f / "timeline.session.unreadable.json"), "earlier");
    // The unreadable file is moved and not copied, which leaves the normal name free for the next
    // save.
    EXPECT_FALSE(fs::exists(f / "timeline.session.json"));

    // A readable session is merged and tells nothing.
    notices.clear();
    // Built on the project just opened, to show that editing and saving work again after the
    // broken file was set aside.
    TimelineProject edited = p;
    edited.inPoint = 1;
    saveTimelineSession(edited, nullptr);
    const TimelineProject reopened = SidecarResolver::resolve(f.package(), nullptr, notices);
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(reopened.inPoint, 1);
}

TEST(SidecarResolverTest, SavedPathsLeadingOutOfThePackageAreLeftOutWithANotice) {
    PackageFixture f;
    PackageFixture::fill(f);
    TimelineProject p = SidecarResolver::resolve(f.package(), nullptr);
    // The counterpart to the refused item: a path that stays inside the package keeps its entry,
    // although this test writes no file there.
    TimelineMediaItem inside;
    inside.id = Uuid::random();
    inside.kind = TimelineMediaItemKind::imported;
    inside.relativePath = "assets/media/take.mov";
    inside.displayName = "take";
    TimelineMediaItem outside = inside;
    outside.id = Uuid::random();
    outside.relativePath = "../../secret.mov";
    outside.displayName = "secret";
    p.mediaLibrary.push_back(inside);
    p.mediaLibrary.push_back(outside);
    TimelineTrackClip clip = p.trackClips.front();
    clip.id = Uuid::random();
    clip.trackID = "vuz_audio";
    // An absolute path in a saved clip is refused as well, which makes the second of the two
    // notices expected below.
    clip.mediaRelativePath = "/etc/passwd";
    p.trackClips.push_back(clip);
    // Saving writes both paths as they are; they are checked when the session is read back.
    saveTimelineSession(p, nullptr);

    std::vector<SidecarResolverNotice> notices;
    const TimelineProject reopened = SidecarResolver::resolve(f.package(), nullptr, notices);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].kind, SidecarResolverNotice::Kind::pathRefused);
    // The notice identifies the item by its text, so a user can tell which entry was left out.
    EXPECT_NE(notices[0].message.find("secret"), std::string::npos);
    std::vector<std::string> names;
    for (const auto& item : reopened.mediaLibrary) names.push_back(item.displayName);
    // The refused item alone disappears; the rest of the library and its order stay.
    EXPECT_EQ(names, (std::vector<std::string>{"Screen", "take"}));
    for (const auto& c : reopened.trackClips) EXPECT_NE(c.mediaRelativePath, "/etc/passwd");
}

TEST(SidecarResolverTest, FlagsTurnAutomaticMaterialOffAndSetTheCursor) {
    PackageFixture f;
    RecordingTelemetrySidecar s = sampleSidecar();
    // The sample recording has pointer, key and scroll telemetry, so the empty lists below are due
    // to these two flags.
    s.autoZoomEnabled = false;
    s.autoSpotlightEnabled = false;
    s.cursorCaptureMode = CursorCaptureMode::syntheticOverlay;
    f.writeSidecar(s);
    f.addMovie();
    TimelineProject p = SidecarResolver::resolve(f.package(), nullptr);
    EXPECT_TRUE(p.zoomSegments.empty());
    EXPECT_TRUE(p.annotations.empty());
    // A synthetic overlay that was not enabled: no synthetic cursor, and none baked in.
    EXPECT_FALSE(p.cursorSettings.syntheticCursorEnabled);
    EXPECT_FALSE(p.sourceVideoHasBakedCursor);

    // Only this flag changes in the sidecar, so it accounts for the synthetic cursor being on in
    // the second result.
    s.cursorEnabled = true;
    f.writeSidecar(s);
    AgentSessionEnvelope e = sampleAgentSession();
    // A beat event in the agent session is what makes the cursor hide when idle, and it needs the
    // synthetic cursor to be enabled.
    e.events[0].kind = AgentSessionEventKind::beat;
    f.writeAgentSession(e);
    p = SidecarResolver::resolve(f.package(), nullptr);
    EXPECT_TRUE(p.cursorSettings.syntheticCursorEnabled);
    EXPECT_TRUE(p.cursorSettings.hideWhenIdle);
    EXPECT_EQ(p.cursorSettings.idleTimeout, 0.75);
}

}  // namespace sidecarresolvertests
}  // namespace vexelo

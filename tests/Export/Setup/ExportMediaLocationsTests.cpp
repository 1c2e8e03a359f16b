/*
 * Checks how a clip's stored path becomes the media file to read, and how camera clips are ranked.
 * Paths are taken relative to the project package, and one that ends up outside it yields no value
 * instead of a fallback. Each test builds its own scratch package with a folder around it, so
 * there is a real outside to point to. Most of the files named are never created, because
 * resolving a path does not need them.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ExportSetupTestSupport.h"
#include "Vexelo/Export/Setup/ExportMediaLocations.h"

namespace vexelo::export_setup_tests {
namespace {

using TimelineExporter::clipMediaURL;
using TimelineExporter::webcamSourcePath;

// weakly_canonical resolves links and parent parts yet tolerates a missing tail, so expected paths
// match even when the temporary folder is itself reached through a link.
std::string canonicalIn(const ScratchPackage& package, const std::string& relative) {
    return fs::weakly_canonical(package / relative).string();
}

TEST(ExportMediaLocations, ClipMediaURLReadsTheClipsOwnFileOrTheRecording) {
    ScratchPackage package;
    struct Row {
        const char* name;
        std::optional<std::string> path;
        std::optional<fs::path> expected;
    };
    // The recording's path is expected exactly as the project stores it, while a clip's own path
    // comes back in canonical form. A refused path must give nullopt and not the recording, or the
    // export would silently show the wrong picture.
    const Row rows[] = {
        {"no path reads the recording", std::nullopt, package.project.mediaURL},
        {"blank path reads the recording", std::string("  \n\t"), package.project.mediaURL},
        {"own path, trimmed", std::string(" takes/a.mov\n"), canonicalIn(package, "takes/a.mov")},
        {"parent parts inside the package", std::string("takes/../b.mov"),
         canonicalIn(package, "b.mov")},
        {"leaving the package is refused", std::string("../outside.mov"), std::nullopt},
        {"absolute path is refused", std::string("/etc/passwd"), std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TimelineTrackClip clip = makeClip("screen", 0, 1, row.path);
        EXPECT_EQ(clipMediaURL(clip, package.project), row.expected);
    }
}

TEST(ExportMediaLocations, ALinkLeadingOutOfThePackageIsRefused) {
    ScratchPackage package;
    testmedia::writeBytes(package.scratch / "secret.mov", "x");
    // The link's own name lies inside the package, so a check on the text alone would accept it;
    // only following the link reveals the target next to the package.
    fs::create_symlink(package.scratch / "secret.mov", package / "linked.mov");
    const TimelineTrackClip clip = makeClip("screen", 0, 1, "linked.mov");
    EXPECT_EQ(clipMediaURL(clip, package.project), std::nullopt);
    EXPECT_EQ(webcamSourcePath(clip, package.project), std::nullopt);
}

TEST(ExportMediaLocations, WebcamSourcePathFallsBackFromClipToTrackToTheDefaultCamera) {
    ScratchPackage package;
    package.project.tracks = {
        makeTrack("webcam", TimelineTrackKind::webcam, true),
        makeTrack("vuz_webcam", TimelineTrackKind::webcam, true, " takes/voice.mov ")};
    struct Row {
        const char* name;
        std::string trackID;
        std::optional<std::string> clipPath;
        std::optional<std::string> expected;
    };
    // The clip's path is tried first, then its track's, then webcam.mov, and blank text counts as
    // absent. Refusal ends the search: in "cams/../../webcam.mov" the first parent part returns to
    // the package root and the second leaves it, so the default camera is not used instead.
    // Different spellings of one file must give equal strings, since the result serves as a key.
    const Row rows[] = {
        {"no paths anywhere", "webcam", std::nullopt, canonicalIn(package, "webcam.mov")},
        {"track path, trimmed", "vuz_webcam", std::nullopt,
         canonicalIn(package, "takes/voice.mov")},
        {"blank clip path falls through", "vuz_webcam", std::string("   "),
         canonicalIn(package, "takes/voice.mov")},
        {"own path wins", "vuz_webcam", std::string("cams/2.mov"),
         canonicalIn(package, "cams/2.mov")},
        {"unknown track, own path", "gone", std::string("cams/3.mov"),
         canonicalIn(package, "cams/3.mov")},
        {"unknown track, no path", "gone", std::nullopt, canonicalIn(package, "webcam.mov")},
        {"parent parts give the same key", "webcam", std::string("cams/../webcam.mov"),
         canonicalIn(package, "webcam.mov")},
        {"leaving the package", "webcam", std::string("cams/../../webcam.mov"), std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TimelineTrackClip clip = makeClip(row.trackID, 0, 1, row.clipPath);
        EXPECT_EQ(webcamSourcePath(clip, package.project), row.expected);
    }
}

TEST(ExportMediaLocations, VoiceOverCameraClipsComeFirstThenTheEarlierStart) {
    const TimelineTrackClip recordedEarly = makeClip("webcam", 0, 10);
    const TimelineTrackClip recordedLate = makeClip("webcam", 2, 10);
    const TimelineTrackClip voiceOver = makeClip("vuz_webcam", 5, 10);
    const TimelineTrackClip voiceOverEarly = makeClip("vuz_webcam", 1, 10);
    // The input order is deliberately mixed. The voice-over clip starting at 5 must still land
    // before the recorded one starting at 0, which shows that the track outranks the start time.
    std::vector<TimelineTrackClip> clips = {recordedLate, voiceOver, recordedEarly, voiceOverEarly};
    std::stable_sort(clips.begin(), clips.end(), TimelineExporter::webcamClipPrecedes);
    EXPECT_EQ(clips[0].id, voiceOverEarly.id);
    EXPECT_EQ(clips[1].id, voiceOver.id);
    EXPECT_EQ(clips[2].id, recordedEarly.id);
    EXPECT_EQ(clips[3].id, recordedLate.id);

    // Equal footing and equal start keep their order.
    const TimelineTrackClip first = makeClip("webcam", 3, 4);
    // Another track name that is not the voice-over one ranks equally with "webcam", so with the
    // same start nothing separates the two clips.
    const TimelineTrackClip second = makeClip("webcam_b", 3, 4);
    std::vector<TimelineTrackClip> tied = {first, second};
    std::stable_sort(tied.begin(), tied.end(), TimelineExporter::webcamClipPrecedes);
    EXPECT_EQ(tied[0].id, first.id);
    // False in both directions is how a comparator reports a tie. Answering true both ways would
    // break the strict weak ordering that std::stable_sort requires.
    EXPECT_FALSE(TimelineExporter::webcamClipPrecedes(first, second));
    EXPECT_FALSE(TimelineExporter::webcamClipPrecedes(second, first));
}

}  // namespace
}  // namespace vexelo::export_setup_tests

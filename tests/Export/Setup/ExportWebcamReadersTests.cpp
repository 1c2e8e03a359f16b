/*
 * Checks which camera movies get a reader when an export is set up, and under which key. Each test
 * writes small real movies into a scratch package, sets tracks and clips, and calls
 * loadWebcamFrameProviders, which returns readers keyed by source path. A clip later finds its
 * reader through webcamSourcePath, so both sides must form the same key. Absent files and paths
 * that leave the package are skipped, while a file that is there but unreadable makes the call
 * throw.
 */
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
}

#include "ExportSetupTestSupport.h"
#include "Vexelo/Export/Setup/ExportMediaLocations.h"
#include "Vexelo/Export/Setup/ExportWebcamReaders.h"
#include "Vexelo/Platform/MediaFileError.h"
#include "Vexelo/Rendering/Frames/AssetFrameProvider.h"

namespace vexelo::export_setup_tests {
namespace {

using TimelineExporter::loadWebcamFrameProviders;

// Width and height differ on purpose of the rotation test, where swapped sides must be visible.
test_movies::MovieRecipe smallCameraMovie() {
    test_movies::MovieRecipe movie;
    movie.width = 32;
    movie.height = 24;
    movie.frames = 4;
    return movie;
}

// Takes the key from the exporter's own function, so the tests do not depend on how a key is
// spelled.
std::string keyOf(const ScratchPackage& package, const TimelineTrackClip& clip) {
    return TimelineExporter::webcamSourcePath(clip, package.project).value_or("");
}

class ExportWebcamReadersTest : public ::testing::Test {
protected:
    // FFmpeg's log level is global to the process; quiet keeps its messages out of the test
    // output.
    void SetUp() override { av_log_set_level(AV_LOG_QUIET); }
    // GoogleTest builds a new fixture object for every test, so each one starts with its own
    // package.
    ScratchPackage package;
    // Only names the path. The file exists once a test has written it.
    fs::path defaultCamera() const { return package / "webcam.mov"; }
};

TEST_F(ExportWebcamReadersTest, NoVisibleWebcamTrackOpensNothing) {
    package.writeMovie("webcam.mov", smallCameraMovie());
    package.project.tracks = {makeTrack("webcam", TimelineTrackKind::webcam, false),
                              makeTrack("screen", TimelineTrackKind::screencast, true)};
    package.project.trackClips = {makeClip("webcam", 0, 1)};
    // The movie is there and a clip uses it, but the only webcam track is hidden, and the visible
    // track is a screencast.
    EXPECT_TRUE(loadWebcamFrameProviders(package.project, defaultCamera(), 30).empty());
}

TEST_F(ExportWebcamReadersTest, EveryWebcamTrackGetsItsFileOnceHiddenOnesToo) {
    package.writeMovie("webcam.mov", smallCameraMovie());
    package.writeMovie("takes/voice.mov", smallCameraMovie());
    package.project.tracks = {
        makeTrack("webcam", TimelineTrackKind::webcam, true),
        makeTrack("vuz_webcam", TimelineTrackKind::webcam, false, "takes/voice.mov")};
    // Neither the clip nor its track names a file, so this one stands for the default camera
    // movie.
    const TimelineTrackClip recorded = makeClip("webcam", 0, 1);
    // One through its own path, one through the track's: the same file, one reader.
    const TimelineTrackClip ownPath = makeClip("vuz_webcam", 1, 2, "  takes/voice.mov ");
    // A blank path counts as no path, so the track's takes/voice.mov is used. In ownPath the
    // spaces around the name are trimmed, which is why both end up with one key.
    const TimelineTrackClip trackPath = makeClip("vuz_webcam", 2, 3, " ");
    const TimelineTrackClip missing = makeClip("vuz_webcam", 3, 4, "takes/gone.mov");
    package.project.trackClips = {recorded, ownPath, trackPath, missing};

    const auto readers = loadWebcamFrameProviders(package.project, defaultCamera(), 30);
    // Four clips share two files that exist. The one for takes/gone.mov gets no reader and does
    // not make the call fail.
    ASSERT_EQ(readers.size(), 2u);
    ASSERT_TRUE(readers.count(keyOf(package, recorded)));
    ASSERT_TRUE(readers.count(keyOf(package, ownPath)));
    EXPECT_EQ(keyOf(package, ownPath), keyOf(package, trackPath));
    EXPECT_FALSE(readers.count(keyOf(package, missing)));
    // Decoding a frame shows that the reader really works and was not merely entered in the map.
    const AssetFrame frame = readers.at(keyOf(package, recorded))->frame(MovieTime::make(0, 30));
    ASSERT_TRUE(frame.buffer);
    EXPECT_EQ(frame.buffer->width(), 32);
    EXPECT_EQ(frame.buffer->height(), 24);
}

TEST_F(ExportWebcamReadersTest, ATrackWithoutClipsShowsTheDefaultCameraWhenItExists) {
    package.project.tracks = {makeTrack("webcam", TimelineTrackKind::webcam, true)};
    // The movie has not been written yet, and its absence is no error.
    EXPECT_TRUE(loadWebcamFrameProviders(package.project, defaultCamera(), 30).empty());

    package.writeMovie("webcam.mov", smallCameraMovie());
    const auto readers = loadWebcamFrameProviders(package.project, defaultCamera(), 30);
    ASSERT_EQ(readers.size(), 1u);
    // The same key a clip of that file would look up.
    EXPECT_TRUE(readers.count(keyOf(package, makeClip("webcam", 0, 1))));
}

TEST_F(ExportWebcamReadersTest, ReadersDeliverTheUprightSize) {
    test_movies::MovieRecipe portrait = smallCameraMovie();
    portrait.displayRotation = 90;
    package.writeMovie("webcam.mov", portrait);
    package.project.tracks = {makeTrack("webcam", TimelineTrackKind::webcam, true)};
    package.project.trackClips = {makeClip("webcam", 0, 1)};
    const auto readers = loadWebcamFrameProviders(package.project, defaultCamera(), 30);
    ASSERT_EQ(readers.size(), 1u);
    // The 32 × 24 movie carries a rotation of 90 degrees, so the reader reports 24 × 32.
    EXPECT_EQ(readers.begin()->second->renderSize(), (FrameRenderSize{24, 32}));
}

TEST_F(ExportWebcamReadersTest, AFileThatCannotBeReadFailsTheExport) {
    package.writeText("webcam.mov", "this is not a movie");
    package.project.tracks = {makeTrack("webcam", TimelineTrackKind::webcam, true)};
    package.project.trackClips = {makeClip("webcam", 0, 1)};
    // Unlike an absent file, a present one that is no movie must not be passed over silently.
    EXPECT_THROW(loadWebcamFrameProviders(package.project, defaultCamera(), 30), MediaFileError);
}

TEST_F(ExportWebcamReadersTest, AClipPathLeavingThePackageIsLeftOut) {
    testmedia::writeBytes(package.scratch / "outside.mov", "x");
    test_movies::writeMovie(package.scratch / "outside.mov", smallCameraMovie());
    package.project.tracks = {makeTrack("webcam", TimelineTrackKind::webcam, true)};
    package.project.trackClips = {makeClip("webcam", 0, 1, "../outside.mov")};
    // The target is a real movie, so the empty result comes from its place outside the package. An
    // unreadable file would have thrown instead.
    EXPECT_TRUE(loadWebcamFrameProviders(package.project, defaultCamera(), 30).empty());
}

// A "webcam.mov" that is a link leading out of the package is never read, with clips or without.
TEST_F(ExportWebcamReadersTest, ACameraMovieLinkedFromOutsideThePackageIsLeftOut) {
    test_movies::writeMovie(package.scratch / "outside.mov", smallCameraMovie());
    for (const bool absolute : {true, false}) {
        SCOPED_TRACE(absolute ? "absolute link" : "relative link");
        // Removes the link of the previous round, not the movie it points to. In the first round
        // there is nothing to remove, which is no error for this call.
        fs::remove(defaultCamera());
        // A relative target is resolved from the folder that holds the link, so both forms lead to
        // the same outside.mov.
        fs::create_symlink(absolute ? package.scratch / "outside.mov" : fs::path("../outside.mov"),
                           defaultCamera());
        package.project.tracks = {makeTrack("webcam", TimelineTrackKind::webcam, true)};
        package.project.trackClips = {};
        // Without clips the file is reached as the default camera; the second check reaches it
        // through a clip.
        EXPECT_TRUE(loadWebcamFrameProviders(package.project, defaultCamera(), 30).empty());
        package.project.trackClips = {makeClip("webcam", 0, 1)};
        EXPECT_TRUE(loadWebcamFrameProviders(package.project, defaultCamera(), 30).empty());
    }
}

}  // namespace
}  // namespace vexelo::export_setup_tests

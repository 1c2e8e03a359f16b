/*
 * Checks how the exporter picks the picture for an output time: the screen clip's frame, the
 * camera's frame or a transition's still. One small index movie is written per suite, and each
 * test builds a project whose clips point at it. A test fills a reader map under the key the
 * exporter derives from a clip, asks for a time, and reads the movie index back from the returned
 * pixels. The index therefore proves which source second was decoded, not just that some frame
 * came back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "../../Rendering/Frames/TestMovieWriter.h"
#include "Vexelo/Export/Compositing/TimelineExporterFrameSources.h"
#include "Vexelo/Export/Setup/ExportMediaLocations.h"
#include "Vexelo/Model/TimelineExportError.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/WebcamCompositeState.h"
#include "Vexelo/Rendering/Frames/AssetFrameProvider.h"

namespace vexelo {
namespace frame_sources_tests {

namespace fs = std::filesystem;
using namespace TimelineExporter;

// Which frame of the index movie a buffer shows (see TestMovieWriter.h).
int indexShown(const PixelBuffer& buffer) {
    // Scales the 0–255 grey back to the 219-level video range and rounds to whole steps, so small
    // decoding errors don't change the result. The first byte of a pixel is enough because the
    // picture is grey.
    const auto level = [&](int x, int step) {
        const int grey = buffer.row(buffer.height() / 2)[x * 4];
        return static_cast<int>(std::lround(grey * 219.0 / 255.0 / step));
    };
    // The right half carries the high digit and the left half the low one, in base 8: index 45 is
    // read as 5 * 8 + 5. Sampling at the quarter points keeps clear of the edge between the
    // halves.
    return level(buffer.width() * 3 / 4, test_movies::highStep) * 8 +
           level(buffer.width() / 4, test_movies::lowStep);
}

bool allZero(const PixelBuffer& buffer) {
    for (int y = 0; y < buffer.height(); ++y) {
        for (int x = 0; x < buffer.width() * 4; ++x) {
            if (buffer.row(y)[x] != 0) return false;
        }
    }
    return true;
}

TimelineTrack sourcesTrack(std::string id, TimelineTrackKind kind, bool visible = true) {
    TimelineTrack track;
    track.id = std::move(id);
    track.kind = kind;
    track.isVisible = visible;
    return track;
}

// The source range gets the same length as the timeline range, so the clip plays at normal speed:
// 0 to 2 with a source start of 1 ends at source second 3.
TimelineTrackClip sourcesClip(std::string trackID, double start, double end, double sourceStart,
                              std::string media) {
    TimelineTrackClip clip;
    clip.id = Uuid::random();
    clip.trackID = std::move(trackID);
    clip.start = start;
    clip.end = end;
    clip.sourceStart = sourceStart;
    clip.sourceEnd = sourceStart + (end - start);
    clip.mediaRelativePath = std::move(media);
    return clip;
}

// The movie is shared by the suite because the tests just read it, while the project is rebuilt
// before each test, so a test may hide tracks without affecting the next.
class ExportFrameSources : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        av_log_set_level(AV_LOG_ERROR);
        package() =
            fs::temp_directory_path() / ("vexelo-frame-sources-" + std::to_string(getpid()));
        fs::create_directories(package());
        test_movies::writeMovie(package() / "screen.mov", test_movies::MovieRecipe{});
    }
    static void TearDownTestSuite() { fs::remove_all(package()); }
    // Returns a reference so that SetUpTestSuite can fill in the path that the later calls read.
    static fs::path& package() {
        static fs::path path;
        return path;
    }

    void SetUp() override {
        project.packageURL = package();
        project.mediaURL = package() / "screen.mov";
        // Both tracks play the same file from different source starts, so the index tells them
        // apart: at 0.5 s the screen shows 45 and the camera 15.
        project.tracks = {sourcesTrack("screen", TimelineTrackKind::screencast),
                          sourcesTrack("cam", TimelineTrackKind::webcam)};
        // The output's second 0…2 shows the recording's seconds 1…3.
        project.trackClips = {sourcesClip("screen", 0, 2, 1, "screen.mov"),
                              sourcesClip("cam", 0, 2, 0, "screen.mov")};
        // Longer than the clips, which end at 2, so that 2.5 is a time inside the project with
        // nothing to show.
        project.duration = 3;
    }

    static std::unique_ptr<AssetFrameProvider> reader() {
        return std::make_unique<AssetFrameProvider>(
            package() / "screen.mov", 30, MovieTime::invalid(), true, FrameRenderSize{32, 24});
    }

    TimelineProject project;
};

TEST_F(ExportFrameSources, ScreenFrameOfTheClipOrABlankFrame) {
    SourceFrameProviders readers;
    // The reader must be stored under the key the exporter itself works out for the clip, or the
    // lookup would miss it and give a blank frame.
    const auto key = sourceReaderKey(project.trackClips[0], project);
    ASSERT_TRUE(key);
    readers[*key] = reader();

    SourceFrame frame = sourceFrame(project, readers, 32, 24, 0.5);
    ASSERT_TRUE(frame.sourceTime);
    // Source start 1 plus 0.5 s into the clip is 1.5 s, which at 30 frames a second is index 45.
    EXPECT_NEAR(*frame.sourceTime, 1.5, 1e-9);
    EXPECT_EQ(indexShown(frame.buffer), 45);

    // Past every clip: a blank frame of the output size, no source time.
    frame = sourceFrame(project, readers, 40, 30, 2.5);
    EXPECT_FALSE(frame.sourceTime);
    // The blank frame takes the size asked for, 40 × 30, and not the reader's 32 × 24.
    EXPECT_EQ(frame.buffer.width(), 40);
    EXPECT_TRUE(allZero(frame.buffer));

    // A hidden screen track shows blank even though its reader exists.
    project.tracks[0].isVisible = false;
    frame = sourceFrame(project, readers, 32, 24, 0.5);
    EXPECT_FALSE(frame.sourceTime);
    EXPECT_TRUE(allZero(frame.buffer));

    // No reader for the clip's file.
    project.tracks[0].isVisible = true;
    EXPECT_FALSE(sourceFrame(project, {}, 32, 24, 0.5).sourceTime);
    // With no reader a blank frame is the fallback, and a width of 0 leaves nothing to allocate,
    // so the call throws instead of returning an empty buffer.
    EXPECT_THROW(sourceFrame(project, {}, 0, 24, 0.5), TimelineExportError)
        << "no blank frame can be made";
}

// Asked for rows, a frame comes as the decoded picture where the compositor can convert it (the
// reader's own size, a converter the machine runs), else as pixels like a whole frame.
TEST_F(ExportFrameSources, AFrameComesDecodedOnlyWhereItCanBeDrawnSo) {
    const auto key = sourceReaderKey(project.trackClips[0], project);
    ASSERT_TRUE(key);
    // Asked at run time, so the first case expects planar data on a machine that can convert it
    // and plain pixels elsewhere.
    const bool converterRuns = planarConversionAvailable();
    struct Case {
        const char* name;
        FrameRenderSize readerSize;
        double t;
        SourcePixels wanted;
        bool decoded;
    };
    const Case cases[] = {
        {"own size, rows", {64, 48}, 0.5, SourcePixels::decodedWherePossible, converterRuns},
        {"own size, whole", {64, 48}, 0.5, SourcePixels::wholePicture, false},
        {"scaled, rows", {32, 24}, 0.5, SourcePixels::decodedWherePossible, false},
        {"no clip, rows", {64, 48}, 2.5, SourcePixels::decodedWherePossible, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SourceFrameProviders readers;
        readers[*key] = std::make_unique<AssetFrameProvider>(
            package() / "screen.mov", 30, MovieTime::invalid(), true, k.readerSize);
        // The deferred call takes neither a size nor a pixel form; both are settled by
        // resolveSourceFrame, which fills in the same frame.
        SourceFrame frame = deferredSourceFrame(project, readers, k.t);
        resolveSourceFrame(frame, 64, 48, k.wanted);
        // Exactly one of the two forms is filled: planar data with an empty buffer, or pixels
        // without planar data.
        EXPECT_EQ(frame.planar.has_value(), k.decoded);
        EXPECT_EQ(frame.buffer.isEmpty(), k.decoded) << "pixels only where not decoded";
        // The clip ends at 2, so the source time is present at 0.5 and absent at 2.5, whichever
        // form the pixels take.
        EXPECT_EQ(frame.sourceTime.has_value(), k.t < 2);
        if (frame.planar) {
            // Converting the planar picture must give the same index as the ready-made pixels
            // would, which shows that the right frame was decoded.
            PixelBuffer converted(64, 48);
            convertPlanarToBGRA(frame.planar->picture, frame.planar->factors, converted);
            EXPECT_EQ(indexShown(converted), 45);
        }
    }
}

// Each refusal below changes one condition of the call that succeeds first, so a missing frame can
// be traced to that condition.
TEST_F(ExportFrameSources, CameraFrameOnlyWhenShown) {
    WebcamFrameProviders readers;
    const auto key = webcamSourcePath(project.trackClips[1], project);
    ASSERT_TRUE(key);
    readers[*key] = reader();
    WebcamCompositeState shown;
    shown.isVisible = true;

    const auto frame = webcamFrame(project, readers, shown, 0.5);
    ASSERT_TRUE(frame);
    EXPECT_EQ(indexShown(*frame), 15) << "the camera clip's own source time, 0.5 s";

    WebcamCompositeState hidden = shown;
    hidden.isVisible = false;
    EXPECT_FALSE(webcamFrame(project, readers, hidden, 0.5));
    EXPECT_FALSE(webcamFrame(project, {}, shown, 0.5)) << "no reader";
    EXPECT_FALSE(webcamFrame(project, readers, shown, 2.5)) << "no clip";
    project.tracks[1].isVisible = false;
    EXPECT_FALSE(webcamFrame(project, readers, shown, 0.5)) << "no visible camera track";
}

// The two stills differ in width, 4 and 8, so the width alone tells which side of the seam was
// looked up.
TEST(ExportTransitionStill, KeyedByTransitionAndSideOfTheSeam) {
    const Uuid id = Uuid::random();
    TransitionStills stills;
    stills[{id, true}] = PixelBuffer(4, 4);
    stills[{id, false}] = PixelBuffer(8, 8);

    ClipTransitionState dissolve;
    dissolve.transition.id = id;
    dissolve.transition.kind = TimelineClipTransitionKind::dissolve;
    // Times before 5 look up the key with true, and 5 itself already belongs to the side with
    // false.
    dissolve.seamTime = 5;
    ASSERT_TRUE(transitionStill(dissolve, stills, 4.9));
    EXPECT_EQ(transitionStill(dissolve, stills, 4.9)->width(), 4) << "incoming clip's still";
    EXPECT_EQ(transitionStill(dissolve, stills, 5)->width(), 8) << "at the seam: outgoing";
    // The result refers to the stored pixels instead of copying them for each frame.
    EXPECT_TRUE(transitionStill(dissolve, stills, 4.9)->sharesPixelsWith(stills[{id, true}]));

    // Three variants of the dissolve, each with one field changed, asked at 4.9, where the
    // dissolve itself finds a still.
    ClipTransitionState intro = dissolve;
    intro.boundaryEdge = TimelineBoundaryTransitionEdge::intro;
    ClipTransitionState zoom = dissolve;
    zoom.transition.kind = TimelineClipTransitionKind::zoom;
    ClipTransitionState unknown = dissolve;
    unknown.transition.id = Uuid::random();
    EXPECT_FALSE(transitionStill(intro, stills, 4.9)) << "intro";
    EXPECT_FALSE(transitionStill(zoom, stills, 4.9)) << "not a still-backed kind";
    EXPECT_FALSE(transitionStill(unknown, stills, 4.9)) << "not in the table";
    EXPECT_FALSE(transitionStill(std::nullopt, stills, 4.9));
}

}  // namespace frame_sources_tests
}  // namespace vexelo

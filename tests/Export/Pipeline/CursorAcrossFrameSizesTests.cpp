// The synthetic pointer covers the same part of the exported movie's frames and of the preview's
// frames of it, which the preview draws at the size of its canvas.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "../../Support/OffscreenApplication.h"
#include "../../Support/TestMedia.h"
#include "Vexelo/Export/Pipeline/TimelineExporter.h"
#include "Vexelo/Export/Pipeline/TimelineFrameComposer.h"
#include "Vexelo/Export/Setup/ExportOutputSize.h"
#include "Vexelo/Foundation/ApplicationResources.h"
#include "Vexelo/Model/TimelineExportSettings.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Rendering/Compositor/SyntheticCursorCatalog.h"
#include "Vexelo/Rendering/Frames/AssetFrameProvider.h"

namespace vexelo {
namespace cursoracrosssizes {

// The pointer pictures the build makes, read before any test of the program runs: the catalogue
// reads them once, and tests move the resources folder about.
class CursorPictures : public ::testing::Environment {
public:
    // Remembers the current resources folder, points it at the pictures for one lookup and puts it
    // back, so the tests that follow find the folder as it was.
    void SetUp() override {
        testsupport::ensureOffscreenApplication<QGuiApplication>("ExportPipelineTests");
        const std::filesystem::path before = applicationResourcesDirectory();
        setApplicationResourcesDirectory(VEXELO_CURSOR_PICTURES);
        // The returned asset is dropped: the call is made so that the catalogue does its one read
        // while the folder is right.
        SyntheticCursorCatalog::asset(SyntheticCursorKind::arrow);
        setApplicationResourcesDirectory(before);
    }
};
// Registered while the program's globals are initialised, before the tests are started. GoogleTest
// takes ownership of the object, so it must not be deleted here.
const auto* const cursorPictures = ::testing::AddGlobalTestEnvironment(new CursorPictures);

// A frame's rectangle as fractions of its width and height.
struct Box {
    double left = 0, top = 0, width = 0, height = 0;
};

// Where `shown` differs from `plain` by more than encoding noise, as fractions of the frame.
std::optional<Box> differingBox(const PixelBuffer& shown, const PixelBuffer& plain) {
    // The edges start inside out, so the first differing pixel sets all four, and right stays -1
    // when no pixel differs.
    int left = shown.width(), top = shown.height(), right = -1, bottom = -1;
    // The bounds come from shown alone, so plain must be at least as wide and as high.
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            // The largest difference over the first three bytes of a pixel; the fourth is left
            // out. A difference of 60 still passes as noise, 61 counts.
            int most = 0;
            for (int c = 0; c < 3; ++c)
                most = std::max(
                    most, std::abs(int(shown.row(y)[4 * x + c]) - int(plain.row(y)[4 * x + c])));
            if (most <= 60) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    if (right < 0) return std::nullopt;
    const double w = shown.width();
    const double h = shown.height();
    // The edges are inclusive, hence the + 1: differing columns 10 to 19 of a frame 1000 pixels
    // wide give left 0.01 and width 0.01.
    return Box{left / w, top / h, (right - left + 1) / w, (bottom - top + 1) / h};
}

// A mid-grey window recording of a small window's size, with the pointer held still in its
// middle.
class SmallWindowRecording {
public:
    SmallWindowRecording() {
        testsupport::ensureOffscreenApplication<QGuiApplication>("ExportPipelineTests");
        package = m_folder / "window.vexelo";
        std::filesystem::create_directories(package);
        // One flat colour for a second, so the recording has no detail of its own that scaling or
        // encoding could turn into a difference.
        if (!testmedia::runFFmpeg({"-f", "lavfi", "-i", "color=c=0x808080:s=634x404:r=30", "-t",
                                   "1", "-c:v", "mpeg4", "-q:v", "2", "-pix_fmt", "yuv420p",
                                   (package / "recording.mov").string()}))
            throw std::runtime_error("ffmpeg could not make the recording");
        project.packageURL = package;
        project.mediaURL = package / "recording.mov";
        project.duration = project.sourceDuration = 1;
        project.sourceAspectRatio = 634.0 / 404;
        // The exported movie starts at 0.2 s, so its frame 3, at 3/30 = 0.1 s, shows 0.3 s of the
        // timeline, the time the test composes.
        project.inPoint = 0.2;
        project.outPoint = 0.5;
        project.tracks = {TimelineTrack{
            .id = "screen", .kind = TimelineTrackKind::screencast, .isVisible = true}};
        project.trackClips = {TimelineTrackClip{.id = Uuid::random(),
                                                .trackID = "screen",
                                                .start = 0,
                                                .end = 1,
                                                .sourceStart = 0,
                                                .sourceEnd = 1,
                                                .speed = 1}};
        project.backgroundSettings.isEnabled = false;
        std::vector<TimelineCursorSample> samples;
        // Eleven samples from 0 to 1 s at one place. With smoothing and the click pulse off as
        // well, the pointer looks the same at whatever time a frame is taken.
        for (int i = 0; i <= 10; ++i) samples.push_back({i / 10.0, 0.5, 0.5, 1});
        project.cursorSamples = RecordedLane<TimelineCursorSample>(std::move(samples));
        TimelineCursorSettings& cursor = project.cursorSettings;
        cursor.syntheticCursorEnabled = true;
        cursor.cursorScale = 3.33;
        cursor.cursorSmoothingEnabled = false;
        cursor.clickPulseEnabled = false;
    }

    std::filesystem::path package;
    // Its paths lead into m_folder, so the recording must outlive the use of a copy of this
    // project.
    TimelineProject project;

private:
    // Declared after package, so package cannot be initialised from it and is set in the
    // constructor's body instead.
    testmedia::TemporaryFolder m_folder;
};

// Finds the pointer by comparing a frame with one composed from the same project with the pointer
// hidden, once for the export and once for the preview, and then compares the two boxes.
TEST(CursorAcrossFrameSizes, ThePreviewsPointerCoversWhatTheExportsDoesAtEveryOutputSize) {
    SmallWindowRecording recording;
    struct Case {
        const char* name;
        TimelineExportResolutionPreset preset;
        TimelineOutputAspectPreset aspect;
        int width, height;
    };
    // The recording is about 1.57 to 1 and the fixed sizes are 1.78 to 1, so the last two cases
    // also put it on a canvas of another shape.
    const Case cases[] = {
        {"the small window's own size", TimelineExportResolutionPreset::source,
         TimelineOutputAspectPreset::source, 634, 404},
        {"1280 x 720", TimelineExportResolutionPreset::fixed1280x720,
         TimelineOutputAspectPreset::ratio16x9, 1280, 720},
        {"1920 x 1080", TimelineExportResolutionPreset::fixed1920x1080,
         TimelineOutputAspectPreset::ratio16x9, 1920, 1080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimelineProject project = recording.project;
        project.outputAspectPreset = c.aspect;
        project.exportSettings.resolutionPreset = c.preset;
        project.exportSettings.fps = TimelineExportFPS::fps30;
        project.exportSettings.quality = TimelineExportQuality::high;
        const std::filesystem::path movie = recording.package / (std::string(c.name) + ".mp4");
        TimelineExporter::exportMovie(project, project.exportSettings, movie);
        const std::optional<CanvasSize> size = TimelineExporter::orientedNaturalSize(movie);
        // An ASSERT leaves the whole test, so a failure here skips the remaining cases too; size
        // must hold a value before the next lines read it.
        ASSERT_TRUE(size);
        ASSERT_EQ(int(size->width), c.width);
        ASSERT_EQ(int(size->height), c.height);
        AssetFrameProvider exported(movie, 30, MovieTime::invalid(), true, {c.width, c.height});
        const AssetFrame frame = exported.frame(MovieTime::make(3, 30));
        ASSERT_TRUE(frame.buffer);

        TimelineProject hidden = project;
        hidden.cursorSettings.syntheticCursorEnabled = false;
        const double t = 0.3;
        TimelineFrameComposer exportSized(hidden, c.width, c.height, 30);
        // The exported frame has been through the encoder and its plain counterpart has not, which
        // is why differingBox must tolerate noise.
        const std::optional<Box> inExport = differingBox(*frame.buffer, exportSized.compose(t));
        ASSERT_TRUE(inExport);

        // The preview's canvas: 1000 points wide, of the movie's shape, at a device ratio of 1.
        const int previewWidth = 1000;
        // Clearing the lowest bit makes the height even: 1000 * 404 / 634 = 637.2 rounds to 637
        // and becomes 636, and 1280 x 720 gives 562.5, then 563, then 562.
        const int previewHeight = int(std::lround(previewWidth * double(c.height) / c.width)) & ~1;
        TimelineFrameComposer preview(project, previewWidth, previewHeight, 30);
        TimelineFrameComposer previewPlain(hidden, previewWidth, previewHeight, 30);
        const std::optional<Box> inPreview =
            differingBox(preview.compose(t), previewPlain.compose(t));
        ASSERT_TRUE(inPreview);

        // Within two pixels of either frame, and the pointer is no speck.
        const double slackX = 2.0 / c.width + 2.0 / previewWidth;
        // For 1280 x 720 this is 2/720 + 2/562, about 0.0063 of the height.
        const double slackY = 2.0 / c.height + 2.0 / previewHeight;
        // On 720 lines this asks for more than 36 pixels; two tiny boxes could otherwise agree
        // within the slack and prove little.
        EXPECT_GT(inExport->height, 0.05);
        EXPECT_NEAR(inPreview->left, inExport->left, slackX);
        EXPECT_NEAR(inPreview->width, inExport->width, slackX);
        EXPECT_NEAR(inPreview->top, inExport->top, slackY);
        EXPECT_NEAR(inPreview->height, inExport->height, slackY);
    }
}

}  // namespace cursoracrosssizes
}  // namespace vexelo

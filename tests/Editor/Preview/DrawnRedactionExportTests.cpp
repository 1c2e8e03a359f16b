#include <gtest/gtest.h>

#include <filesystem>

#include "../../Automation/Import/ImportPackageFixture.h"
#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Editor/Preview/PreviewRegionDrawing.h"
#include "Vexelo/Export/Pipeline/TimelineExporter.h"
#include "Vexelo/Export/Pipeline/TimelineFrameComposer.h"
#include "Vexelo/Export/Setup/ExportOutputSize.h"
#include "Vexelo/Model/TimelineExportSettings.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Rendering/Frames/AssetFrameProvider.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace drawnredactionexport {

struct Box {
    int x, y, w, h;
};

// Mean absolute difference of the colour channels of two frames inside `box`.
double meanDifferenceIn(const PixelBuffer& a, const PixelBuffer& b, const Box& box) {
    double sum = 0;
    for (int y = box.y; y < box.y + box.h; ++y)
        for (int x = box.x; x < box.x + box.w; ++x)
            for (int c = 0; c < 3; ++c) sum += std::abs(a.row(y)[4 * x + c] - b.row(y)[4 * x + c]);
    return sum / (box.w * box.h * 3.0);
}

const TimelineTrackClip& screenClipAt(const TimelineProject& p, double t) {
    for (const TimelineTrack& track : p.tracks)
        if (track.kind == TimelineTrackKind::screencast)
            for (const TimelineTrackClip& clip : p.trackClips)
                if (clip.trackID == track.id && clip.start <= t && t < clip.end) return clip;
    throw std::runtime_error("no screen clip");
}

TEST(DrawnRedactionExport, TheExportHidesWhatThePreviewHidesAfterAClipBeforeItIsCut) {
    importtest::PackageFixture package;
    importtest::PackageFixture::fill(package);
    TimelineProject project = SidecarResolver::resolve(package.package(), nullptr);
    project.redactionSettings.isEnabled = true;
    project.backgroundSettings.isEnabled = false;
    project.zoomSegments = {};
    TimelineEditorStore store(project);
    store.apply(TimelineEditOperation::SplitClip{screenClipAt(store.project(), 0.1).id, 0.4,
                                                 TimelineSplitMode::blade});

    // Drawn over the frame shown at 0.7 s, in a 320 × 180 picture.
    const int W = 320, H = 180;
    const Box drawn{80, 40, 120, 60};
    ASSERT_TRUE(commitDrawnRegion(
        store, TimelineInteractionMode::drawRedaction, {double(drawn.x), double(drawn.y)},
        {double(drawn.x + drawn.w), double(drawn.y + drawn.h)}, {double(W), double(H)}, 0.7));
    // The clip before it goes, and the frames after the cut move 0.4 s earlier.
    store.apply(TimelineEditOperation::SelectClip{screenClipAt(store.project(), 0.1).id});
    store.apply(TimelineEditOperation::DeleteSelectedClip{TimelineDeleteMode::ripple});
    TimelineProject edited = store.project();
    ASSERT_NEAR(screenClipAt(edited, 0.1).sourceStart, 0.4, 1e-6);

    TimelineProject unredacted = edited;
    unredacted.redactionSettings.isEnabled = false;
    const double shownAt = 0.3;  // 0.7 s of the recording
    TimelineFrameComposer preview(edited, W, H, 30);
    TimelineFrameComposer plain(unredacted, W, H, 30);
    const PixelBuffer hidden = preview.compose(shownAt);
    const PixelBuffer open = plain.compose(shownAt);
    // Inset by the blur's reach, so both sides of each check are clearly in or out.
    const Box inside{drawn.x + 8, drawn.y + 8, drawn.w - 16, drawn.h - 16};
    const Box outside{drawn.x + drawn.w + 20, drawn.y, 60, drawn.h};
    ASSERT_GT(meanDifferenceIn(hidden, open, inside), 2.0);
    EXPECT_LT(meanDifferenceIn(hidden, open, outside), 0.01);

    // The export's frame at that time hides the same place: it is much nearer the preview's
    // picture there than the unredacted picture is.
    edited.inPoint = 0.2;
    edited.outPoint = 0.5;
    TimelineExportSettings settings;
    settings.container = TimelineExportContainer::mp4;
    settings.fps = TimelineExportFPS::fps30;
    settings.quality = TimelineExportQuality::high;
    const std::filesystem::path movie = package / "redacted.mp4";
    TimelineExporter::exportMovie(edited, settings, movie);
    const std::optional<CanvasSize> size = TimelineExporter::orientedNaturalSize(movie);
    ASSERT_TRUE(size);
    TimelineFrameComposer exportSized(edited, int(size->width), int(size->height), 30);
    TimelineFrameComposer exportSizedPlain(unredacted, int(size->width), int(size->height), 30);
    const int EW = int(size->width), EH = int(size->height);
    AssetFrameProvider exported(movie, 30, MovieTime::invalid(), true, {EW, EH});
    // 0.3 s of the timeline is 0.1 s into the movie.
    const AssetFrame frame = exported.frame(MovieTime::make(3, 30));
    ASSERT_TRUE(frame.buffer);
    const double sx = size->width / W, sy = size->height / H;
    const Box scaled{int(inside.x * sx), int(inside.y * sy), int(inside.w * sx),
                     int(inside.h * sy)};
    const double toPreview = meanDifferenceIn(*frame.buffer, exportSized.compose(shownAt), scaled);
    const double toUnredacted =
        meanDifferenceIn(*frame.buffer, exportSizedPlain.compose(shownAt), scaled);
    EXPECT_LT(toPreview, 6.0);
    EXPECT_GT(toUnredacted, 2 * toPreview);
}

}  // namespace drawnredactionexport
}  // namespace vexelo

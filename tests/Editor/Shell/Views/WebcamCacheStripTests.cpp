// The editor window keeps one cache of processed camera frames: the preview's camera pictures go
// through it, and the webcam clips show what it holds as a strip along their top.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <cmath>

#include "../../../Automation/Import/ImportPackageFixture.h"
#include "../../../Support/OffscreenApplication.h"
#include "ShellJourneySupport.h"
#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Editor/Preview/Views/PreviewCanvasView.h"
#include "Vexelo/Editor/Shell/Views/TimelineEditorView.h"
#include "Vexelo/Editor/Timeline/Views/TimelineCanvasView.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {
namespace webcamcachestrip {

// Pixels of the strip's green (the cached status) in column x of the webcam row's top band.
int cachedGreenPixels(const QImage& canvas, int x, int top, int bottom) {
    int found = 0;
    for (int y = std::max(0, top); y < std::min(canvas.height(), bottom); ++y) {
        const QColor c = canvas.pixelColor(x, y);
        if (c.green() > 150 && c.green() > c.red() + 80 && c.green() > c.blue() + 50) ++found;
    }
    return found;
}

TEST(WebcamCacheStrip, TheProcessedFramesOfThePreviewShowOnTheWebcamClip) {
    testsupport::ensureOffscreenApplication<QApplication>("EditorShellViewsTests");
    importtest::PackageFixture package;
    importtest::PackageFixture::fill(package);
    package.addMovie("webcam.mov");
    TimelineProject project = SidecarResolver::resolve(package.package(), nullptr);
    std::string cameraTrack;
    for (TimelineTrack& track : project.tracks)
        if (track.kind == TimelineTrackKind::webcam) {
            track.isVisible = true;
            cameraTrack = track.id;
        }
    if (cameraTrack.empty()) {
        TimelineTrack camera;
        camera.id = cameraTrack = "camera";
        camera.kind = TimelineTrackKind::webcam;
        camera.isVisible = true;
        project.tracks.push_back(camera);
    }
    std::vector<TimelineTrackClip> clips = project.trackClips.elements();
    std::erase_if(clips, [&](const TimelineTrackClip& c) { return c.trackID == cameraTrack; });
    TimelineTrackClip clip;
    clip.id = Uuid::random();
    clip.trackID = cameraTrack;
    clip.end = clip.sourceEnd = 1;
    clips.push_back(clip);
    project.trackClips = CowVector<TimelineTrackClip>(clips);
    // A colour correction makes the camera's picture processed.
    project.webcamColorCorrectionSettings.saturation = 0.2;
    project.playhead = 0.5;
    project.selectedTimelineItems.clear();
    TimelineEditorStore store(project);
    TimelineEditorView view(store);
    view.resize(1400, 900);
    view.show();
    auto* canvas = static_cast<TimelineCanvasView*>(view.timelineCanvas());
    ASSERT_TRUE(canvas);

    const TimelinePaneRow* row = nullptr;
    const auto webcamRow = [&] {
        for (const TimelinePaneRow& r : canvas->pane().rows)
            if (r.track.id == cameraTrack) return &r;
        return static_cast<const TimelinePaneRow*>(nullptr);
    };
    const auto paintedCanvas = [&] {
        QImage image(canvas->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        canvas->paintCanvas(painter, image.rect());
        return image;
    };
    const auto columnOf = [&](double time) {
        return int(std::lround(canvas->pane().canvasX(time))) -
               canvas->horizontalScrollBar()->value();
    };
    // The frame is stored on the composing thread before it is handed over; the strip follows
    // within a quarter of a second, and the wait ends only once no picture came for longer.
    auto* preview = static_cast<PreviewCanvasView*>(view.previewPane());
    ASSERT_TRUE(shelljourney::waitForPreviewAt(*preview, 0.5));
    row = webcamRow();
    ASSERT_TRUE(row) << "no webcam row";
    const int top = int(row->top) - canvas->verticalScrollBar()->value();
    // The frame's stretch reaches half a frame to each side of the playhead: a few points.
    const QImage painted = paintedCanvas();
    int columns = 0;
    for (int x = columnOf(0.5) - 8; x <= columnOf(0.5) + 8; ++x) {
        const int green = cachedGreenPixels(painted, x, top, top + int(row->height));
        EXPECT_LE(green, 4) << "the strip is 3 points high";
        if (green > 0) ++columns;
    }
    EXPECT_GT(columns, 0) << "no cached stretch at the playhead";
    EXPECT_LT(columns, 12) << "wider than the frames composed";
    // Far from every frame composed, the clip shows no stretch.
    EXPECT_EQ(cachedGreenPixels(paintedCanvas(), columnOf(0.1), top, top + int(row->height)), 0);
}

}  // namespace webcamcachestrip
}  // namespace vexelo

/*
 * Ties the webcam layout lane, the camera inspector page and one shared cache of camera frames to
 * an editor. The constructor makes the lane's model and the cache; the place methods then hand
 * them to a timeline canvas, and addPreviewOptions gives the same cache to the preview. News of a
 * stored frame arrives on another thread, so placeClipLane carries it to the GUI thread by a
 * queued call and a timer before it touches the canvas.
 */
#include "Vexelo/Editor/Features/Camera/Views/CameraFeature.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <atomic>

#include "Vexelo/Editor/Features/Camera/Views/CameraInspectorView.h"
#include "Vexelo/Editor/Features/Camera/Views/WebcamLayoutLaneView.h"
#include "Vexelo/Editor/Features/Camera/WebcamLayoutLane.h"
#include "Vexelo/Editor/Session/TimelineEditorState.h"
#include "Vexelo/Editor/Timeline/Views/TimelineCanvasView.h"
#include "Vexelo/Editor/Timeline/Views/TimelineLanePlacement.h"
#include "Vexelo/Webcam/Preview/SharedTimelinePreviewCache.h"

namespace vexelo {

CameraFeature::CameraFeature(EditorContext& context, InspectorDisclosureSectionSet& openSections)
    : m_context(context),
      m_openSections(openSections),
      m_lane(std::make_unique<WebcamLayoutLane>(context.store, SegmentLanePorts::of(context))),
      m_previewCache(std::make_shared<SharedTimelinePreviewCache>()) {
    m_lane->strip().followInteractionMode(&context.state.interactionMode);
}

// The composer may still store a frame: from here on it tells no one.
CameraFeature::~CameraFeature() {
    m_previewCache->setRangesChanged({});
}

namespace {

constexpr int stripRefreshInterval = 250;

// With no default in the switch, a compiler can warn when a new status has no case. The last
// return answers for a value outside the cases.
ClipCacheStatus clipCacheStatus(TimelinePreviewCacheStatus status) {
    switch (status) {
        case TimelinePreviewCacheStatus::cached:
            return ClipCacheStatus::cached;
        case TimelinePreviewCacheStatus::rendering:
            return ClipCacheStatus::rendering;
        case TimelinePreviewCacheStatus::invalidated:
            return ClipCacheStatus::invalidated;
    }
    return ClipCacheStatus::cached;
}

}  // namespace

void CameraFeature::placeClipLane(TimelineCanvasView& canvas) {
    // The closure holds its own share of the cache and not the feature, so the ranges stay
    // readable for as long as the closure is kept.
    canvas.setClipCacheStrip(TimelineTrackKind::webcam, [cache = m_previewCache] {
        std::vector<ClipCacheRange> ranges;
        for (const TimelinePreviewCacheRange& r : cache->ranges(TimelineTrackKind::webcam))
            ranges.push_back({r.id, r.start, r.end, clipCacheStatus(r.status)});
        return ranges;
    });
    // Told on the composer's thread at each frame it stores, which while playing is every frame:
    // the strip follows a few times a second, so the playing timeline keeps its drawn canvas.
    auto posted = std::make_shared<std::atomic<bool>>(false);
    // exchange returns the old value, so one call gets through and the rest leave at once until
    // the timer clears the flag. At 60 stored frames a second, the 250 ms delay folds about 15 of
    // them into one refresh.
    m_previewCache->setRangesChanged([posted, canvas = QPointer<TimelineCanvasView>(&canvas)] {
        if (posted->exchange(true)) return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [posted, canvas] {
                if (!canvas) return;
                QTimer::singleShot(stripRefreshInterval, canvas, [posted, canvas] {
                    // Cleared before the canvas is told, so a frame stored during that call can
                    // already post the next refresh.
                    posted->store(false);
                    if (canvas) canvas->clipCacheStripChanged(TimelineTrackKind::webcam);
                });
            },
            Qt::QueuedConnection);
    });
}

void CameraFeature::placeLane(TimelineCanvasView& canvas) {
    placeScaledLaneView(TimelineTrackKind::webcamLayout, canvas,
                        new WebcamLayoutLaneView(*m_lane, &canvas));
}

QWidget* CameraFeature::makePage() {
    return new CameraInspectorView(m_context.store, m_tab, m_context.state.showWebcamPip,
                                   m_openSections);
}

void CameraFeature::addPreviewOptions(PreviewFeatureOptions& options) {
    // Captures the context rather than the feature, and tests focusInspector when called, so it
    // may be set after this runs.
    options.focusCameraInspector = [&context = m_context] {
        if (context.focusInspector) context.focusInspector(InspectorTab::camera);
    };
    options.cameraFrames = m_previewCache;
}

}  // namespace vexelo

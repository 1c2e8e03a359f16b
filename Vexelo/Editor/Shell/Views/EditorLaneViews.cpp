#include "Vexelo/Editor/Shell/Views/EditorLaneViews.h"

#include "Vexelo/Editor/Features/Annotations/OverlaysLane.h"
#include "Vexelo/Editor/Features/Annotations/Views/OverlaysLaneView.h"
#include "Vexelo/Editor/Features/Privacy/PrivacyLane.h"
#include "Vexelo/Editor/Features/Privacy/Views/PrivacyLaneView.h"
#include "Vexelo/Editor/Timeline/Views/AgentEventsLaneView.h"
#include "Vexelo/Editor/Timeline/Views/TimelineCanvasView.h"
#include "Vexelo/Foundation/Enum.h"

namespace vexelo {

namespace {

void placeLaneView(TimelineTrackKind kind, TimelineCanvasView& canvas, TimelineEditorStore& store,
                   EditorLaneModels& models) {
    switch (kind) {
        case TimelineTrackKind::overlays: {
            auto* view =
                new OverlaysLaneView(models.overlays, 0, OverlaysLanePalette::current(), &canvas);
            canvas.setLaneWidget(
                kind, view, [view](const TimelineLaneScale& scale) { view->setLaneScale(scale); });
            return;
        }
        case TimelineTrackKind::redactions: {
            if (!models.privacy) return;
            auto* view =
                new PrivacyLaneView(*models.privacy, 0, PrivacyLanePalette::current(), &canvas);
            canvas.setLaneWidget(
                kind, view, [view](const TimelineLaneScale& scale) { view->setLaneScale(scale); });
            return;
        }
        case TimelineTrackKind::agent: {
            auto* view = new AgentEventsLaneView(store, &canvas);
            canvas.setLaneWidget(kind, view, [view](const TimelineLaneScale& scale) {
                view->setLaneWidth(scale.width);
            });
            return;
        }
        // Painted by the canvas from its layout.
        case TimelineTrackKind::screencast:
        case TimelineTrackKind::zoom:
        case TimelineTrackKind::punch3D:
        case TimelineTrackKind::cursor:
        case TimelineTrackKind::keystrokes:
        case TimelineTrackKind::context:
        case TimelineTrackKind::ide:
        case TimelineTrackKind::browser:
        case TimelineTrackKind::webcam:
        case TimelineTrackKind::webcamPresentation:
        case TimelineTrackKind::webcamStyle:
        case TimelineTrackKind::webcamLayout:
        case TimelineTrackKind::audio:
        case TimelineTrackKind::subtitles:
        case TimelineTrackKind::unknown:
            return;
    }
}

}  // namespace

void placeEditorLaneViews(TimelineCanvasView& canvas, TimelineEditorStore& store,
                          EditorLaneModels& models) {
    for (const EnumCase<TimelineTrackKind>& kind : EnumTraits<TimelineTrackKind>::cases)
        placeLaneView(kind.value, canvas, store, models);
}

}  // namespace vexelo

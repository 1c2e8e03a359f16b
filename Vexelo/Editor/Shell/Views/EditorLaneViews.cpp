#include "Vexelo/Editor/Shell/Views/EditorLaneViews.h"

#include "Vexelo/Editor/Features/Animation/PunchLane.h"
#include "Vexelo/Editor/Features/Animation/Views/PunchLaneView.h"
#include "Vexelo/Editor/Features/Annotations/OverlaysLane.h"
#include "Vexelo/Editor/Features/Annotations/Views/OverlaysLaneView.h"
#include "Vexelo/Editor/Features/Privacy/PrivacyLane.h"
#include "Vexelo/Editor/Features/Privacy/Views/PrivacyLaneView.h"
#include "Vexelo/Editor/Session/EditorContext.h"
#include "Vexelo/Editor/Timeline/Views/AgentEventsLaneView.h"
#include "Vexelo/Editor/Timeline/Views/TimelineCanvasView.h"
#include "Vexelo/Foundation/Enum.h"

namespace vexelo {

namespace {

// Lays a segment lane's view on its row, at the ruler's scale.
void placeSegmentLane(TimelineTrackKind kind, TimelineCanvasView& canvas, SegmentLaneView* view) {
    canvas.setLaneWidget(kind, view,
                         [view](const TimelineLaneScale& scale) { view->setLaneScale(scale); });
}

void placeLaneView(TimelineTrackKind kind, TimelineCanvasView& canvas, EditorContext& context,
                   EditorLaneModels& models) {
    switch (kind) {
        case TimelineTrackKind::overlays:
            return placeSegmentLane(
                kind, canvas,
                new OverlaysLaneView(models.overlays, 0, OverlaysLanePalette::current(), &canvas));
        case TimelineTrackKind::redactions:
            if (!models.privacy) return;
            return placeSegmentLane(
                kind, canvas,
                new PrivacyLaneView(*models.privacy, 0, PrivacyLanePalette::current(), &canvas));
        case TimelineTrackKind::punch3D:
            if (!models.punch) return;
            return placeSegmentLane(kind, canvas, new PunchLaneView(*models.punch, 0, &canvas));
        case TimelineTrackKind::agent: {
            auto* view = new AgentEventsLaneView(context.store, &canvas);
            canvas.setLaneWidget(kind, view, [view](const TimelineLaneScale& scale) {
                view->setLaneWidth(scale.width);
            });
            return;
        }
        // Painted by the canvas from its layout.
        case TimelineTrackKind::screencast:
        case TimelineTrackKind::zoom:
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

void placeEditorLaneViews(TimelineCanvasView& canvas, EditorContext& context,
                          EditorLaneModels& models) {
    for (const EnumCase<TimelineTrackKind>& kind : EnumTraits<TimelineTrackKind>::cases)
        placeLaneView(kind.value, canvas, context, models);
}

}  // namespace vexelo

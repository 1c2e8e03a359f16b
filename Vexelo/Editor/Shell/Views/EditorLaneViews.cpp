/*
 * Gives the timeline canvas a widget for each track kind that has a view and a model to show. The
 * entry function walks the track kinds, and a switch makes the view and registers it together with
 * a callback that passes the ruler's scale on to it. Kinds without a view, or whose optional model
 * is null, are left unregistered, so the canvas gets no widget for them.
 */
#include "Vexelo/Editor/Shell/Views/EditorLaneViews.h"

#include "Vexelo/Editor/Features/Animation/PunchLane.h"
#include "Vexelo/Editor/Features/Animation/Views/PunchLaneView.h"
#include "Vexelo/Editor/Features/Annotations/OverlaysLane.h"
#include "Vexelo/Editor/Features/Annotations/Views/OverlaysLaneView.h"
#include "Vexelo/Editor/Features/Camera/Views/WebcamLayoutLaneView.h"
#include "Vexelo/Editor/Features/Cursor/Views/CursorVisibilityLaneView.h"
#include "Vexelo/Editor/Features/Privacy/PrivacyLane.h"
#include "Vexelo/Editor/Features/Privacy/Views/PrivacyLaneView.h"
#include "Vexelo/Editor/Features/Subtitles/Views/SubtitleLaneView.h"
#include "Vexelo/Editor/Features/Zoom/Views/ZoomLaneView.h"
#include "Vexelo/Editor/Session/EditorContext.h"
#include "Vexelo/Editor/Timeline/Views/AgentEventsLaneView.h"
#include "Vexelo/Editor/Timeline/Views/EventMarkerLaneView.h"
#include "Vexelo/Editor/Timeline/Views/KeystrokeLaneView.h"
#include "Vexelo/Editor/Timeline/Views/RecordedMarkerLaneView.h"
#include "Vexelo/Editor/Timeline/Views/TimelineCanvasView.h"
#include "Vexelo/Foundation/Enum.h"

namespace vexelo {

namespace {

// Lays a painted marker lane on its row, at the ruler's scale.
void placeMarkerLane(TimelineTrackKind kind, TimelineCanvasView& canvas,
                     TimelineMarkerLaneWidget* view) {
    // The callback keeps the bare view pointer, so the view has to live for as long as the canvas
    // may call it. The same holds for the other lane callbacks here.
    canvas.setLaneWidget(kind, view,
                         [view](const TimelineLaneScale& scale) { view->setLaneScale(scale); });
}

// Lays a segment lane's view on its row, at the ruler's scale.
void placeSegmentLane(TimelineTrackKind kind, TimelineCanvasView& canvas, SegmentLaneView* view) {
    canvas.setLaneWidget(kind, view,
                         [view](const TimelineLaneScale& scale) { view->setLaneScale(scale); });
}

// Lays a painted strip lane on its row, at the ruler's scale.
void placeStripLane(TimelineTrackKind kind, TimelineCanvasView& canvas, SegmentStripView* view) {
    canvas.setLaneWidget(kind, view,
                         [view](const TimelineLaneScale& scale) { view->setLaneScale(scale); });
}

// Makes at most one view for `kind`. With all the optional models null, seven kinds still get one:
// overlays, agent, keystrokes, ide, context, webcamPresentation and webcamStyle. Six more depend
// on their model, and the remaining five never get a view. The switch has no default, so a
// compiler that checks enum switches can point out a new kind that is not handled.
void placeLaneView(TimelineTrackKind kind, TimelineCanvasView& canvas, EditorContext& context,
                   EditorLaneModels& models) {
    switch (kind) {
        case TimelineTrackKind::overlays:
            // The palette is asked for when the view is made, as it is for the redactions lane.
            return placeSegmentLane(
                kind, canvas,
                new OverlaysLaneView(models.overlays, 0, OverlaysLanePalette::current(), &canvas));
        case TimelineTrackKind::redactions:
            // Returns before anything is registered, so a missing model leaves the lane without a
            // widget rather than with an empty one. The other tests of a model in this switch work
            // the same way.
            if (!models.privacy) return;
            return placeSegmentLane(
                kind, canvas,
                new PrivacyLaneView(*models.privacy, 0, PrivacyLanePalette::current(), &canvas));
        case TimelineTrackKind::punch3D:
            if (!models.punch) return;
            return placeSegmentLane(kind, canvas, new PunchLaneView(*models.punch, 0, &canvas));
        case TimelineTrackKind::agent: {
            auto* view = new AgentEventsLaneView(context.store, &canvas);
            // This view is given the lane's width alone, not the whole scale, so it cannot go
            // through the helpers above, which call setLaneScale.
            canvas.setLaneWidget(kind, view, [view](const TimelineLaneScale& scale) {
                view->setLaneWidth(scale.width);
            });
            return;
        }
        case TimelineTrackKind::keystrokes:
            return placeMarkerLane(kind, canvas, new KeystrokeLaneView(context.store, &canvas));
        case TimelineTrackKind::ide:
            return placeMarkerLane(kind, canvas, new EventMarkerLaneView(context, &canvas));
        // Browser events are drawn on the editor events lane; the browser track has no row.
        case TimelineTrackKind::browser:
            return;
        case TimelineTrackKind::context:
            // One view class serves the context, webcamPresentation and webcamStyle tracks. The
            // RecordedMarkerLaneKind passed to it has to match the track, since `kind` itself goes
            // only to the canvas.
            return placeMarkerLane(kind, canvas,
                                   new RecordedMarkerLaneView(RecordedMarkerLaneKind::context,
                                                              context.store, &canvas));
        case TimelineTrackKind::webcamPresentation:
            return placeMarkerLane(
                kind, canvas,
                new RecordedMarkerLaneView(RecordedMarkerLaneKind::webcamPresentation,
                                           context.store, &canvas));
        case TimelineTrackKind::webcamStyle:
            return placeMarkerLane(kind, canvas,
                                   new RecordedMarkerLaneView(RecordedMarkerLaneKind::webcamStyle,
                                                              context.store, &canvas));
        // The canvas paints the clips; the cursor-visibility strip lies over the lane's bottom.
        case TimelineTrackKind::screencast:
            // Without this model the lane loses just its strip; the clips do not depend on it.
            if (!models.cursorVisibility) return;
            return placeStripLane(kind, canvas,
                                  new CursorVisibilityLaneView(*models.cursorVisibility, &canvas));
        case TimelineTrackKind::webcamLayout:
            if (!models.webcamLayout) return;
            return placeStripLane(kind, canvas,
                                  new WebcamLayoutLaneView(*models.webcamLayout, &canvas));
        case TimelineTrackKind::subtitles:
            if (!models.subtitles) return;
            return placeStripLane(kind, canvas, new SubtitleLaneView(*models.subtitles, &canvas));
        case TimelineTrackKind::zoom: {
            if (!models.zoom) return;
            auto* view = new ZoomLaneView(*models.zoom, &canvas);
            // Registered directly, with the same kind of callback as the helpers use: the whole
            // scale is passed on.
            canvas.setLaneWidget(
                kind, view, [view](const TimelineLaneScale& scale) { view->setLaneScale(scale); });
            return;
        }
        // Painted by the canvas from its layout.
        case TimelineTrackKind::cursor:
        case TimelineTrackKind::webcam:
        case TimelineTrackKind::audio:
        case TimelineTrackKind::unknown:
            return;
    }
}

}  // namespace

void placeEditorLaneViews(TimelineCanvasView& canvas, EditorContext& context,
                          EditorLaneModels& models) {
    // Goes by the enum's table of cases, so a new kind has to be listed there as well as in the
    // switch to get a view. Each run makes new views.
    for (const EnumCase<TimelineTrackKind>& kind : EnumTraits<TimelineTrackKind>::cases)
        placeLaneView(kind.value, canvas, context, models);
}

}  // namespace vexelo

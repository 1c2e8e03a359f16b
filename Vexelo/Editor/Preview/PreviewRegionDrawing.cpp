/*
 * Takes a drag from its first point to an item inserted in the store. While it lasts, the caller's
 * drag state holds clamped points for the live rectangle; finishing copies the points out and
 * clears that state, so the commit works from the returned points alone. The commit normalizes
 * them and refuses a small rectangle before it touches the store. Clamp and commit with the same
 * size, or the region can reach outside 0 to 1.
 */
#include "Vexelo/Editor/Preview/PreviewRegionDrawing.h"

#include <algorithm>
#include <cmath>

#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

// Compared in points before normalizing, so the limits are the same for any recording size;
// exactly 12 × 8 is accepted.
constexpr double minimumDrawnWidth = 12;
constexpr double minimumDrawnHeight = 8;

// An anchor with full confidence passes the selection outline's trust test at any distance in
// time, so this single sample keeps a drawn redaction's outline over its whole range.
TimelineRedactionSample anchorSample(const TimelineNormalizedRect& region, double t) {
    TimelineRedactionSample sample;
    sample.t = t;
    sample.region = region;
    sample.confidence = 1.0;
    sample.source = TimelineRedactionSampleSource::anchor;
    return sample;
}

}  // namespace

// A NaN coordinate comes out as 0, because std::max returns its first argument when the comparison
// fails.
CanvasPoint clampToCanvas(CanvasPoint point, CanvasSize canvas) {
    return {std::min(canvas.width, std::max(0.0, point.x)),
            std::min(canvas.height, std::max(0.0, point.y))};
}

void updateRegionDrawing(PreviewRegionDrag& drag, CanvasPoint dragStart, CanvasPoint location,
                         CanvasSize canvas) {
    if (!drag.start) drag.start = clampToCanvas(dragStart, canvas);
    drag.current = clampToCanvas(location, canvas);
}

FinishedRegionDrag finishRegionDrawing(PreviewRegionDrag& drag, CanvasPoint dragStart,
                                       CanvasPoint location, CanvasSize canvas) {
    // The fallback start serves a drag that ends without any change before it. The end is the
    // release location, not the last point stored while dragging.
    FinishedRegionDrag finished{drag.start.value_or(clampToCanvas(dragStart, canvas)),
                                clampToCanvas(location, canvas)};
    // Cleared only after the start has been copied out; from here liveRegionRect returns none.
    drag = {};
    return finished;
}

// The points may come in any order: from (50, 40) to (20, 40) gives x 20, y 40, width 30 and
// height 1.
std::optional<CanvasRect> liveRegionRect(const PreviewRegionDrag& drag) {
    if (!drag.start || !drag.current) return std::nullopt;
    return CanvasRect{std::min(drag.start->x, drag.current->x),
                      std::min(drag.start->y, drag.current->y),
                      std::max(1.0, std::abs(drag.current->x - drag.start->x)),
                      std::max(1.0, std::abs(drag.current->y - drag.start->y))};
}

std::optional<TimelineNormalizedRect> drawnRegion(CanvasPoint start, CanvasPoint end,
                                                  CanvasSize video) {
    const double x = std::min(start.x, end.x);
    const double y = std::min(start.y, end.y);
    const double width = std::abs(end.x - start.x);
    const double height = std::abs(end.y - start.y);
    // Written so that NaN is refused too.
    if (!(width >= minimumDrawnWidth) || !(height >= minimumDrawnHeight)) return std::nullopt;
    // A side under 1 divides as 1, which rules out division by zero. In a 600 × 300 video, a drag
    // from (120, 90) to (60, 30) gives x 0.1, y 0.1, width 0.1 and height 0.2.
    const double W = std::max(video.width, 1.0);
    const double H = std::max(video.height, 1.0);
    return TimelineNormalizedRect{x / W, y / H, width / W, height / H};
}

TimelineRedactionDetection drawnRedaction(const Uuid& id, const TimelineNormalizedRect& region,
                                          double t, double projectDuration) {
    TimelineRedactionDetection d;
    d.id = id;
    d.kind = TimelineRedactionKind::custom;
    d.start = t;
    // The end never falls before the start: in a 60 s project, drawing at 5 covers 5 to 60, and
    // drawing at 61 gives 61 to 61.
    d.end = t <= projectDuration ? projectDuration : t;
    d.representativeTime = t;
    d.region = region;
    d.summary = "Custom region";
    d.preview = "\u2022\u2022\u2022";
    d.samples.assign({anchorSample(region, t)});
    d.confidence = 1.0;
    d.origin = TimelineRedactionOrigin::manual;
    d.anchorTime = t;
    d.row = 0;
    return d;
}

TimelineTextReplacementOverlay drawnTextReplacement(const Uuid& id,
                                                    const TimelineNormalizedRect& region,
                                                    double t) {
    TimelineTextReplacementOverlay o;
    o.id = id;
    o.start = o.end = o.representativeTime = t;
    o.region = region;
    o.lockedRegion = region;
    o.replacementText = "Replacement";
    TimelineTextReplacementStyle& style = o.sampledStyle;
    style.fontFamily = TimelineTextReplacementFontFamily::system;
    style.fontSize = 0.028;
    style.fontWeight = "medium";
    style.textColor = {1, 1, 1, 1};
    style.backgroundColor = {0.12, 0.12, 0.12, 1};
    style.backgroundOpacity = 0.88;
    style.padding = 0;
    style.cornerRadius = 0;
    o.samples.assign({anchorSample(region, t)});
    o.confidence = 1.0;
    o.anchorTime = t;
    return o;
}

std::optional<DrawnRegionCommit> commitDrawnRegion(TimelineEditorStore& store,
                                                   TimelineInteractionMode mode, CanvasPoint start,
                                                   CanvasPoint end, CanvasSize video, double t) {
    const std::optional<TimelineNormalizedRect> region = drawnRegion(start, end, video);
    if (!region) return std::nullopt;
    // The id is made here and shared by the inserted item and the returned commit, so the caller
    // can find the item again.
    DrawnRegionCommit commit{Uuid::random(), *region, t,
                             mode == TimelineInteractionMode::drawTextReplacement};
    if (commit.isTextReplacement)
        store.apply(TimelineEditOperation::InsertTextReplacementOverlay{
            drawnTextReplacement(commit.id, *region, t)});
    else
        store.apply(TimelineEditOperation::InsertManualRedaction{
            drawnRedaction(commit.id, *region, t, store.project().duration)});
    return commit;
}

}  // namespace vexelo

/*
 * Gives the height of a lane's rows, computed from the project's items for overlay and privacy
 * lanes. An empty result means no height is set here, so callers must handle it.
 */
#include "Vexelo/Editor/Shell/EditorLaneTable.h"

#include "Vexelo/Editor/Features/Annotations/OverlayLaneItems.h"
#include "Vexelo/Editor/Features/Privacy/PrivacyLaneItems.h"
#include "Vexelo/Editor/Session/TimelineTimeConversions.h"
#include "Vexelo/Editor/Timeline/TimelineLaneLabels.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

std::optional<double> editorLaneRowsHeight(const TimelineProject& project, TimelineTrackKind kind) {
    // Tested before the lane's kind, so a collapsed lane of any kind gets the secondary row
    // height.
    if (isLaneCollapsed(project, kind)) return TimelineEditorMetrics::secondaryRowHeight;
    switch (timelineLaneKind(kind).rows) {
        case TimelineLaneRows::own:
            return std::nullopt;
        case TimelineLaneRows::overlayItems:
            return overlayLaneHeight(overlayLaneItems(project));
        case TimelineLaneRows::privacyItems:
            return privacyLaneHeight(project);
    }
    return std::nullopt;
}

}  // namespace vexelo

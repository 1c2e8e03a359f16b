#include "Vexelo/Editor/Shell/EditorLaneTable.h"

#include "Vexelo/Editor/Features/Annotations/OverlayLaneItems.h"
#include "Vexelo/Editor/Features/Privacy/PrivacyLaneItems.h"
#include "Vexelo/Editor/Session/TimelineTimeConversions.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

std::optional<double> editorLaneRowsHeight(const TimelineProject& project, TimelineTrackKind kind) {
    switch (kind) {
        case TimelineTrackKind::overlays:
            if (project.overlaysLaneCollapsed) return TimelineEditorMetrics::secondaryRowHeight;
            return overlayLaneHeight(overlayLaneItems(project));
        case TimelineTrackKind::redactions:
            if (project.redactionsLaneCollapsed) return TimelineEditorMetrics::secondaryRowHeight;
            return privacyLaneHeight(project);
        case TimelineTrackKind::screencast:
        case TimelineTrackKind::zoom:
        case TimelineTrackKind::punch3D:
        case TimelineTrackKind::cursor:
        case TimelineTrackKind::keystrokes:
        case TimelineTrackKind::context:
        case TimelineTrackKind::ide:
        case TimelineTrackKind::browser:
        case TimelineTrackKind::agent:
        case TimelineTrackKind::webcam:
        case TimelineTrackKind::webcamPresentation:
        case TimelineTrackKind::webcamStyle:
        case TimelineTrackKind::webcamLayout:
        case TimelineTrackKind::audio:
        case TimelineTrackKind::subtitles:
        case TimelineTrackKind::unknown:
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace vexelo

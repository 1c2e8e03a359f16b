/*
 * Maps a selection kind to the project field holding its selected id, and uses that mapping to
 * clear selections kind by kind.
 */
#include "Vexelo/Model/TimelineRangeLaneTable.h"

#include <algorithm>

namespace vexelo {

std::optional<Uuid> TimelineProject::*selectedIDField(TimelineSelectionKind kind) {
    using K = TimelineSelectionKind;
    // Clip transitions and zoom keyframes have a selected id but no row in the range lane table,
    // so they are answered before the table is walked.
    switch (kind) {
        case K::clipTransition:
            return &TimelineProject::selectedClipTransitionID;
        case K::zoomKeyframe:
            return &TimelineProject::selectedZoomKeyframeID;
        case K::ideEvent:
            return nullptr;
        default:
            break;
    }
    std::optional<Uuid> TimelineProject::*field = nullptr;
    forEachRangeLane([&](const auto& lane) {
        if (lane.kind == kind) field = lane.selectedID;
    });
    return field;
}

bool clearSelectionsExcept(TimelineProject& project,
                           std::initializer_list<TimelineSelectionKind> keep) {
    auto kept = [&](TimelineSelectionKind kind) {
        return std::find(keep.begin(), keep.end(), kind) != keep.end();
    };
    bool changed = false;
    // Relies on ideEvent being the last enumerator and the values running without gaps; a kind
    // added after it would never be cleared.
    for (int k = 0; k <= static_cast<int>(TimelineSelectionKind::ideEvent); ++k) {
        const auto kind = static_cast<TimelineSelectionKind>(k);
        if (kept(kind)) continue;
        // Must come before the lookup below, which gives a null member pointer for this kind.
        if (kind == TimelineSelectionKind::ideEvent) {
            changed |= project.selectedIDEEventSignature.has_value();
            project.selectedIDEEventSignature.reset();
            continue;
        }
        std::optional<Uuid>& selected = project.*selectedIDField(kind);
        changed |= selected.has_value();
        selected.reset();
    }
    return changed;
}

}  // namespace vexelo

/*
 * Turns a stored suggestion into an edit: the suggestion is looked up by id, its range goes to the
 * ripple deletion, the speed change or the zoom builder, and the suggestion lane and its selection
 * are touched only once that operation reports success. The zoom builder settles the free interval
 * before it fills in a segment, so both of its refusals come ahead of its first write to the
 * project.
 */
#include "Vexelo/TimelineEditor/Ripple/TimelineSuggestionApply.h"

#include <algorithm>
#include <string>

#include "Vexelo/TimelineEditor/Lanes/TimelineLaneGaps.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineLaneOrder.h"
#include "Vexelo/TimelineEditor/Ripple/TimelineRippleDelete.h"
#include "Vexelo/TimelineEditor/Ripple/TimelineSpeedChange.h"

namespace vexelo {

namespace {

constexpr double defaultSuggestedSpeed = 2;
constexpr double shortestSuggestedZoom = 4.5;

// How a zoom onto an agent's answer differs from one onto typed input.
struct ZoomFlavour {
    const char* source;
    int version;
    const char* intent;
    const char* targetKeyPrefix;
};

// Every target other than claudeResponse takes the keyboard flavour, so a new target counts as
// typed input until it gets a branch here.
ZoomFlavour zoomFlavour(const TimelineAutoEditSuggestion& suggestion) {
    if (suggestion.zoomTarget == TimelineAutoEditZoomTarget::claudeResponse)
        return {"agentResponse", 1, "claudeResponse", "agent:response"};
    return {"agentKeyboardInput", 2, "terminalInput", "agent:keyboard"};
}

}  // namespace

bool addZoomSegmentFromSuggestion(TimelineProject& project,
                                  const TimelineAutoEditSuggestion& suggestion) {
    if (!suggestion.suggestedRegion) return false;
    const ZoomFlavour flavour = zoomFlavour(suggestion);
    // A suggestion over 10…12 s asks for 4.5 s around 11; one over 10…20 s keeps its 10 s around
    // 15.
    const double length = std::max(suggestion.end - suggestion.start, shortestSuggestedZoom);
    const double centre = (suggestion.start + suggestion.end) * 0.5;
    const auto interval = freeZoomInterval(project, std::nullopt, centre, length);
    if (!interval) return false;

    TimelineZoomSegment segment;
    // With the suggestion's own id, the target key and the selection below name the segment
    // without a second id.
    segment.id = suggestion.id;
    segment.start = interval->start;
    segment.end = interval->end;
    segment.source = flavour.source;
    segment.confidence = static_cast<float>(suggestion.confidence);
    segment.region = *suggestion.suggestedRegion;
    segment.interpolation = TimelineInterpolation::easeInOut;
    segment.manualCenterX.reset();
    segment.manualCenterY.reset();
    segment.rampStyle = TimelineZoomRampStyle::holdInOut;
    segment.curve = TimelineZoomCurve::smooth;
    segment.transitionDurationOverride.reset();
    segment.textClarityEnabled = true;
    TimelineZoomGenerationProvenance provenance;
    provenance.kind = TimelineZoomGenerationKind::automatic;
    provenance.version = flavour.version;
    provenance.intent = std::string(flavour.intent);
    // For typed input the key reads "agent:keyboard:" followed by the id, so it differs for each
    // suggestion.
    provenance.targetKey = std::string(flavour.targetKeyPrefix) + ":" + suggestion.id.uuidString();
    provenance.isUserEdited = false;
    segment.generationProvenance = provenance;
    segment.cameraPath.clear();

    project.zoomSegments.insertByTime(std::move(segment));
    sortZoomSegments(project);
    revealTrack(project, TimelineTrackKind::zoom);
    project.selectedZoomSegmentID = suggestion.id;
    // Clears the other selection so that the new zoom is not left selected together with a punch
    // segment.
    project.selectedPunch3DSegmentID.reset();
    return true;
}

bool applyAutoEditSuggestion(TimelineProject& project, const Uuid& id) {
    const auto& suggestions = project.autoEditSuggestions;
    auto found = std::find_if(suggestions.begin(), suggestions.end(),
                              [&](const TimelineAutoEditSuggestion& s) { return s.id == id; });
    if (found == suggestions.end()) return false;
    // A copy: carrying the suggestion out rewrites the lane it stands in.
    const TimelineAutoEditSuggestion suggestion = *found;

    // Stays false for a kind without a case below, which then ends like a refused operation.
    bool carriedOut = false;
    switch (suggestion.kind) {
        case TimelineAutoEditSuggestionKind::cut:
            carriedOut = rippleDeleteRange(project, suggestion.start, suggestion.end);
            break;
        case TimelineAutoEditSuggestionKind::speedUp:
            carriedOut = speedUpRange(project, suggestion.start, suggestion.end,
                                      suggestion.suggestedSpeed.value_or(defaultSuggestedSpeed));
            break;
        case TimelineAutoEditSuggestionKind::zoom:
            carriedOut = addZoomSegmentFromSuggestion(project, suggestion);
            break;
    }
    // Leaving here keeps a refused suggestion on the lane with the selection unchanged.
    if (!carriedOut) return false;

    erase_if(project.autoEditSuggestions,
             [&](const TimelineAutoEditSuggestion& s) { return s.id == id; });
    // front() needs an element, so an emptied lane clears the selection instead.
    if (project.autoEditSuggestions.empty())
        project.selectedAutoEditSuggestionID.reset();
    else
        project.selectedAutoEditSuggestionID = project.autoEditSuggestions.front().id;
    return true;
}

}  // namespace vexelo

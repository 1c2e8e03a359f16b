/*
 * Copies a project's timeline into one plain value that can be compared, hashed and written as
 * JSON. makeTimelineSnapshot goes through the project's lists one after another and has each
 * record type convert its own items, while three lanes, the background and the music choice go
 * over in the model's form. Agent events alone are filtered and then sorted; the other lists keep
 * the project's order. A new field needs both a line in makeTimelineSnapshot to fill it and an
 * entry in codingFields, or it stays at its default or never reaches the JSON.
 */
#include "Vexelo/Protocol/Agent/VexelTimelineSnapshot.h"

#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/FieldCodedRecord.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

// Defaulted out of line, so the member-by-member copying, moving, destruction and comparison are
// generated once, in this unit. They pick up a new struct field by themselves, unlike
// codingFields.
VexelTimelineSnapshot::VexelTimelineSnapshot() = default;
VexelTimelineSnapshot::VexelTimelineSnapshot(const VexelTimelineSnapshot&) = default;
VexelTimelineSnapshot::VexelTimelineSnapshot(VexelTimelineSnapshot&&) noexcept = default;
VexelTimelineSnapshot& VexelTimelineSnapshot::operator=(const VexelTimelineSnapshot&) = default;
VexelTimelineSnapshot& VexelTimelineSnapshot::operator=(VexelTimelineSnapshot&&) noexcept = default;
VexelTimelineSnapshot::~VexelTimelineSnapshot() = default;
bool VexelTimelineSnapshot::operator==(const VexelTimelineSnapshot&) const = default;

// The strings are the keys an agent reads, so changing one changes the protocol. The template's
// body is visible only here, so the coding macro has to follow it in this file.
template <class Visit>
void VexelTimelineSnapshot::codingFields(Visit&& visit) {
    using T = VexelTimelineSnapshot;
    visit(required("summary", &T::summary), required("canUndo", &T::canUndo),
          required("canRedo", &T::canRedo), required("clips", &T::clips),
          required("clipTransitions", &T::clipTransitions),
          required("annotations", &T::annotations), required("visualAssets", &T::visualAssets),
          required("subtitles", &T::subtitles), required("redactions", &T::redactions),
          required("textReplacements", &T::textReplacements),
          required("zoomSegments", &T::zoomSegments), required("chapters", &T::chapters),
          required("agentEvents", &T::agentEvents),
          optional("cursorSampleBounds", &T::cursorSampleBounds),
          required("punch3DSegments", &T::punch3DSegments),
          required("webcamLayoutSegments", &T::webcamLayoutSegments),
          required("cursorVisibilitySegments", &T::cursorVisibilitySegments),
          required("background", &T::background), required("webcam", &T::webcam),
          optional("backgroundMusic", &T::backgroundMusic));
}
VEXELO_CODED_BY_FIELDS(VexelTimelineSnapshot)

namespace {

// The caller names Snapshot and the list type is deduced. Item i of the result comes from item i
// of the list, and an empty list gives an empty vector. It fits only records whose from takes the
// item alone.
template <class Snapshot, class List>
std::vector<Snapshot> snapshotsOf(const List& items) {
    std::vector<Snapshot> out;
    out.reserve(items.size());
    for (const auto& item : items) out.push_back(Snapshot::from(item));
    return out;
}

// A beat is listed even inside a side chain; a tool use is listed only outside one, and other
// kinds are dropped.
bool listedForEditing(const AgentSessionEvent& event) {
    return event.kind == AgentSessionEventKind::beat ||
           (event.kind == AgentSessionEventKind::toolUse && !event.isSidechain);
}

}  // namespace

VexelTimelineSnapshot makeTimelineSnapshot(const TimelineProject& project,
                                           const std::string& targetID,
                                           const std::string& targetKind, bool hasUnsavedChanges,
                                           bool canUndo, bool canRedo,
                                           const std::vector<std::string>& warnings,
                                           VexelSourceTextMasking masking) {
    VexelTimelineSnapshot snapshot;
    snapshot.summary =
        VexelProjectSummary::from(project, targetID, targetKind, hasUnsavedChanges, warnings);
    snapshot.canUndo = canUndo;
    snapshot.canRedo = canRedo;
    snapshot.clips = snapshotsOf<VexelTimelineClipSnapshot>(project.trackClips);
    snapshot.clipTransitions =
        snapshotsOf<VexelTimelineClipTransitionSnapshot>(project.clipTransitions);
    snapshot.annotations = snapshotsOf<VexelTimelineAnnotationSnapshot>(project.annotations);
    snapshot.visualAssets = snapshotsOf<VexelTimelineVisualAssetSnapshot>(project.visualAssets);
    snapshot.subtitles = snapshotsOf<VexelTimelineSubtitleSnapshot>(project.subtitleSegments);
    snapshot.redactions = snapshotsOf<VexelTimelineRedactionSnapshot>(project.redactionDetections);
    // Written out because this from also takes the masking, which snapshotsOf cannot pass on.
    snapshot.textReplacements.reserve(project.textReplacementOverlays.size());
    for (const TimelineTextReplacementOverlay& overlay : project.textReplacementOverlays)
        snapshot.textReplacements.push_back(
            VexelTimelineTextReplacementSnapshot::from(overlay, masking));
    snapshot.zoomSegments = snapshotsOf<VexelTimelineZoomSnapshot>(project.zoomSegments);
    snapshot.chapters = snapshotsOf<VexelTimelineChapterSnapshot>(project.chapters);
    // The filter reads the model event, since the snapshot record has no side chain flag to test
    // afterwards.
    for (const AgentSessionEvent& event : project.agentEvents)
        if (listedForEditing(event))
            snapshot.agentEvents.push_back(VexelTimelineAgentEventSnapshot::from(event));
    // The snapshot's start and end are the two keys: the event's time and its effective end.
    stableSortByOrder(
        snapshot.agentEvents.begin(), snapshot.agentEvents.end(),
        [](const VexelTimelineAgentEventSnapshot& a, const VexelTimelineAgentEventSnapshot& b) {
            // Events (2, 5), (2, 3) and (1, 9) come out as (1, 9), (2, 3), (2, 5). When both keys
            // are equal neither goes first, and the stable sort leaves them in project order.
            return a.start < b.start || (a.start == b.start && a.end < b.end);
        });
    snapshot.cursorSampleBounds = makeCursorSampleBounds(project.cursorSamples);
    snapshot.punch3DSegments = project.punch3DSegments.toVector();
    snapshot.webcamLayoutSegments = project.webcamLayoutSegments.toVector();
    snapshot.cursorVisibilitySegments = project.cursorVisibilitySegments.toVector();
    snapshot.background = project.backgroundSettings;
    snapshot.webcam = VexelTimelineWebcamSettingsSnapshot::from(project);
    snapshot.backgroundMusic = project.backgroundMusicSelection;
    return snapshot;
}

}  // namespace vexelo

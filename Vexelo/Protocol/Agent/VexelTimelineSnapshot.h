#pragma once

// The whole timeline of one agent target as an agent sees it: the summary, whether undo and
// redo are available, one list per kind of editable item, the agent events that matter for
// editing and the extent of the pointer samples. Its ids are the ids edit plans take.

#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Foundation/CodingDeclarations.h"
#include "Vexelo/Model/TimelineAudioSettings.h"
#include "Vexelo/Model/TimelineBackgroundSettings.h"
#include "Vexelo/Model/TimelinePunch3DSegment.h"
#include "Vexelo/Model/TimelineRecordedEvents.h"
#include "Vexelo/Protocol/Agent/VexelProjectSummary.h"
#include "Vexelo/Protocol/Agent/VexelTimelineItemSnapshots.h"

namespace vexelo {

struct TimelineProject;

struct VexelTimelineSnapshot {
    VexelProjectSummary summary;
    bool canUndo = false;
    bool canRedo = false;
    std::vector<VexelTimelineClipSnapshot> clips;
    std::vector<VexelTimelineClipTransitionSnapshot> clipTransitions;
    std::vector<VexelTimelineAnnotationSnapshot> annotations;
    std::vector<VexelTimelineVisualAssetSnapshot> visualAssets;
    std::vector<VexelTimelineSubtitleSnapshot> subtitles;
    std::vector<VexelTimelineRedactionSnapshot> redactions;
    std::vector<VexelTimelineTextReplacementSnapshot> textReplacements;
    std::vector<VexelTimelineZoomSnapshot> zoomSegments;
    std::vector<VexelTimelineChapterSnapshot> chapters;
    std::vector<VexelTimelineAgentEventSnapshot> agentEvents;
    std::optional<VexelCursorSampleBounds> cursorSampleBounds;
    // The lanes and settings the update operations name by id, in the model's own form.
    std::vector<TimelinePunch3DSegment> punch3DSegments;
    std::vector<TimelineWebcamLayoutSegment> webcamLayoutSegments;
    std::vector<TimelineCursorVisibilitySegment> cursorVisibilitySegments;
    TimelineBackgroundSettings background;
    VexelTimelineWebcamSettingsSnapshot webcam;
    // The music choice; music plays only with a track. Always given by makeTimelineSnapshot.
    std::optional<TimelineBackgroundMusicSelection> backgroundMusic;

    VexelTimelineSnapshot();
    VexelTimelineSnapshot(const VexelTimelineSnapshot&);
    VexelTimelineSnapshot(VexelTimelineSnapshot&&) noexcept;
    VexelTimelineSnapshot& operator=(const VexelTimelineSnapshot&);
    VexelTimelineSnapshot& operator=(VexelTimelineSnapshot&&) noexcept;
    ~VexelTimelineSnapshot();
    bool operator==(const VexelTimelineSnapshot&) const;

    template <class Visit>
    static void codingFields(Visit&& visit);
    static VexelTimelineSnapshot fromJSON(const JSONReader& r);
    JSON toJSON() const;
    void writeJSON(JSONTextWriter& w) const;
    void hashInto(Hasher& h) const;
};

// Every item list in the project's own order, unfiltered and uncapped; of the agent events the
// beats and the tool uses outside side chains, by time and then by effective end. The texts
// found under text replacements go out only through `masking`.
VexelTimelineSnapshot makeTimelineSnapshot(const TimelineProject& project,
                                           const std::string& targetID,
                                           const std::string& targetKind, bool hasUnsavedChanges,
                                           bool canUndo, bool canRedo,
                                           const std::vector<std::string>& warnings,
                                           VexelSourceTextMasking masking);

}  // namespace vexelo

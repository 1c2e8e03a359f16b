#pragma once

// The edit reducer: carries one TimelineEditOperation out on the store's project in place and
// says whether the document changed. Each case has exactly one overload, in the handler group
// that TimelineEditOperationCases.def names for it; the build fails otherwise. The reducer does
// no file I/O, takes no snapshot, leaves the revision alone and never throws.

#include <vector>

#include "Vexelo/Model/TimelineAnnotationPreset.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

// What the reducer reads of the user's annotation preset library: applying a preset that the
// project does not hold looks it up there. The reducer never changes the library.
class TimelineAnnotationPresetLibraryReader {
public:
    virtual const std::vector<TimelineAnnotationPreset>& annotationPresetLibrary() const = 0;

protected:
    ~TimelineAnnotationPresetLibraryReader() = default;
};

// What a handler works on: the project in place and, for applying a preset, the user's
// library. Without a library (a bare project in a test or a dry run) only the project's own
// presets apply. Without a music catalogue a requested style is stored as asked and no track
// can be chosen.
struct TimelineEditContext {
    TimelineProject& project;
    const TimelineAnnotationPresetLibraryReader* presetLibrary = nullptr;
    const TimelineBackgroundMusicCatalogIndex* musicCatalog = nullptr;
};

// The single entry: hands the payload to the one overload of its case and returns its flag.
bool reduceTimelineEdit(TimelineEditContext& context, const TimelineEditOperation& operation);

// One handler group alone: the cases of other groups change nothing and give false.

bool reduceProjectSettings(TimelineEditContext& context, const TimelineEditOperation& operation);
bool reduceSelectionAndClips(TimelineEditContext& context, const TimelineEditOperation& operation);
bool reduceTransitions(TimelineEditContext& context, const TimelineEditOperation& operation);
bool reduceZoomAndCursor(TimelineEditContext& context, const TimelineEditOperation& operation);
bool reduceOverlaysAndPrivacy(TimelineEditContext& context, const TimelineEditOperation& operation);
bool reduceStyleSettings(TimelineEditContext& context, const TimelineEditOperation& operation);
bool reduceWebcamLayout(TimelineEditContext& context, const TimelineEditOperation& operation);

// Brings a requested time onto the timeline: non-finite and negative times give 0, times past
// the end give the duration.
double clampedTimelineTime(const TimelineProject& project, double time);

}  // namespace vexelo

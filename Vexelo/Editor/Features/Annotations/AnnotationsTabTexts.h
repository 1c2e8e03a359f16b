#pragma once

// The texts of the overlays tab that follow the project: the "Overlays" card shown while
// nothing on the overlays lane is selected.

#include <string>
#include <string_view>

namespace vexelo {

struct TimelineProject;

inline constexpr std::string_view overlaysCardTitle = "Overlays";
inline constexpr std::string_view overlaysCardHint =
    "Select an annotation or canvas asset on the timeline, or add a new overlay.";
inline constexpr std::string_view addAnnotationCardTitle = "Add Annotation";
inline constexpr std::string_view deleteAnnotationHelpText =
    "Remove this annotation from the timeline.";

// "3 annotation(s) • 0 asset instance(s) • 1 watermark": a watermark counts while it has a
// picture, switched on or not.
std::string overlaysSummaryLine(const TimelineProject& project);

}  // namespace vexelo

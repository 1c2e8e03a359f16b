#pragma once

// The editor's lanes by track kind, as the shell assembles them: which feature counts a lane's
// rows, and so how tall the timeline lays it out.

#include <optional>

#include "Vexelo/Model/TimelineTrack.h"

namespace vexelo {

struct TimelineProject;

// The height of a lane whose feature counts its rows (the overlays, the redactions), one
// secondary row while collapsed; none for a kind whose height the timeline's own rule gives.
std::optional<double> editorLaneRowsHeight(const TimelineProject& project, TimelineTrackKind kind);

}  // namespace vexelo

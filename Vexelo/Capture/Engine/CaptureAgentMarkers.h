#pragma once

// The coordinate rules of agent beats: an agent's point or rectangle, given in the bound browser
// viewport or in the captured region, as fractions of the captured area. Each throws
// VexelAgentError::invalidRequest with the message the agent reads.

#include <optional>

#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Protocol/Agent/VexelBeatPayloads.h"

namespace vexelo {

void validateViewportWindowFrame(const VexelBeatRegionPayload& frame, CanvasSize reference);

VexelBeatPointPayload normalizedBeatPoint(VexelBeatCoordinateSpace space,
                                          const std::optional<VexelViewportBindingPayload>& binding,
                                          const VexelBeatPointPayload& point, CanvasSize reference);

VexelBeatRegionPayload normalizedBeatRegion(
    VexelBeatCoordinateSpace space, const std::optional<VexelViewportBindingPayload>& binding,
    const VexelBeatRegionPayload& region, CanvasSize reference);

}  // namespace vexelo

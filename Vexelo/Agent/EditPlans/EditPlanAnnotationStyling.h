#pragma once

// What the annotation and visual asset operations of a plan share: a new annotation's placement
// and animations, an animation object laid over another animation, the lookup by id and the
// per-kind style readers.

#include <cstdint>
#include <optional>

#include "Vexelo/Model/TimelineAnnotation.h"
#include "Vexelo/Protocol/Agent/VexelAgentValuePayloads.h"
#include "Vexelo/Protocol/Agent/VexelEditPlan.h"

namespace vexelo {

struct TimelineProject;

// The payload's members over the fallback; an absent payload, or one whose kind names no
// animation kind, gives the fallback unchanged.
TimelineAnnotationAnimation mergedAnnotationAnimation(
    const std::optional<VexelAgentAnimationPayload>& payload,
    const TimelineAnnotationAnimation& fallback);

// "customPosition" as an anchored point; absent when it does not decode as one.
std::optional<VexelPositionPayload> planCustomPosition(const VexelEditPlanOperation& operation);

// A new annotation of `kind` from start to end, placed by "customPosition" or else by the
// preset, with "entranceAnimation" and "exitAnimation" laid over the standard fade.
TimelineAnnotation makePlanAnnotation(TimelineAnnotationKind kind,
                                      const VexelEditPlanOperation& operation,
                                      VexelAgentPositionPreset defaultPreset, std::int64_t zOrder,
                                      double start, double end);

// The first annotation of the project with that id; fails when there is none.
TimelineAnnotation planAnnotationWithID(const Uuid& id, const TimelineProject& project);

// Each replaces the style's fields from the parameters that are present; texts are left alone.
void applyTitleCardStyleParameters(const VexelEditPlanOperation& operation, TitleCardStyle& style);
void applyLowerThirdStyleParameters(const VexelEditPlanOperation& operation,
                                    LowerThirdStyle& style);
void applyCalloutStyleParameters(const VexelEditPlanOperation& operation, CalloutStyle& style);
void applyCodeSnippetStyleParameters(const VexelEditPlanOperation& operation,
                                     CodeSnippetStyle& style);
void applyStepCounterStyleParameters(const VexelEditPlanOperation& operation,
                                     StepCounterStyle& style);
// Fails on the first value outside its range, keeping what it set before.
void applySpotlightStyleParameters(const VexelEditPlanOperation& operation, SpotlightStyle& style);

}  // namespace vexelo

/*
 * Builds new annotations from plan parameters and lays style parameters over existing styles.
 * Placement starts from a preset and gives way to a custom position, while the two animations
 * start from the standard fade and take over the payload's members. The style functions change the
 * style they are handed in place and leave a field alone when its parameter is absent. Text styles
 * share one template that adapts to the members a style has; the spotlight has its own path with
 * checked ranges. Nothing here appends an edit: callers get values back and decide what to do with
 * them.
 */
#include "Vexelo/Agent/EditPlans/EditPlanAnnotationStyling.h"

#include <algorithm>

#include "Vexelo/Agent/EditPlans/EditPlanFamilyReaders.h"
#include "Vexelo/Agent/EditPlans/EditPlanParameterReaders.h"
#include "Vexelo/Foundation/Coding.h"
#include "Vexelo/Foundation/Enum.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

namespace {

void replaceStyleFontFamily(const VexelEditPlanOperation& operation, std::string& field) {
    // A family is a name: taken as given, untrimmed.
    if (auto family = operation.readString("fontFamily")) field = *family;
}

// A weight that is absent or not recognised yields nothing to assign, so the style keeps its
// present weight.
void replaceStyleFontWeight(const VexelEditPlanOperation& operation,
                            TimelineAnnotationFontWeight& field) {
    if (auto weight = annotationFontWeightParameter(operation.readString("fontWeight")))
        field = *weight;
}

// The text look the kinds share: each of these members the kind has, from its parameter.
template <class Style>
void replaceTextLookParameters(const VexelEditPlanOperation& operation, Style& style) {
    // Font family, text color, background color and background opacity are used without a test, so
    // a style type lacking one of them does not compile with this template.
    replaceStyleFontFamily(operation, style.fontFamily);
    // The requires test drops the branch at compile time for a style without the member, so one
    // template serves styles of different shapes. A misspelled member name in such a test would
    // silently skip the parameter instead of failing to build.
    if constexpr (requires { style.fontSize; })
        replaceNumberParameter(operation, "fontSize", style.fontSize);
    if constexpr (requires { style.fontWeight; })
        replaceStyleFontWeight(operation, style.fontWeight);
    replaceColorParameter(operation, "textColor", style.textColor);
    if constexpr (requires { style.accentColor; })
        replaceColorParameter(operation, "accentColor", style.accentColor);
    replaceColorParameter(operation, "backgroundColor", style.backgroundColor);
    replaceNumberParameter(operation, "backgroundOpacity", style.backgroundOpacity);
}

// The check runs before the assignment, so a refused number leaves its own field untouched.
void replaceSpotlightNumber(const VexelEditPlanOperation& operation, std::string_view key,
                            double minimum, double maximum, double& field) {
    if (auto number = operation.readNumber(key))
        field = checkParameterRange(key, *number, minimum, maximum);
}

}  // namespace

TimelineAnnotationAnimation mergedAnnotationAnimation(
    const std::optional<VexelAgentAnimationPayload>& payload,
    const TimelineAnnotationAnimation& fallback) {
    if (!payload) return fallback;
    // The kind is the gate for the whole payload: without a known kind even a valid duration or
    // easing is ignored.
    const auto kind = animationKindFromName(payload->kind);
    if (!kind) return fallback;
    // Starts as a copy of the fallback, so each member the payload omits keeps the fallback's
    // value.
    TimelineAnnotationAnimation merged = fallback;
    merged.kind = *kind;
    // A negative duration becomes 0: -0.5 is stored as 0, and 0.4 stays 0.4.
    if (payload->duration) merged.duration = std::max(*payload->duration, 0.0);
    if (payload->easing) {
        // An unknown easing name costs only the easing; the members after it are still merged. The
        // slide direction below follows the same rule.
        if (auto easing = enumFromRawValue<TimelineAnnotationEasing>(*payload->easing))
            merged.easing = *easing;
    }
    // Each control value is taken on its own and whatever the easing is, so a payload may move one
    // and inherit the other three.
    if (payload->bezierX1) merged.bezierX1 = *payload->bezierX1;
    if (payload->bezierY1) merged.bezierY1 = *payload->bezierY1;
    if (payload->bezierX2) merged.bezierX2 = *payload->bezierX2;
    if (payload->bezierY2) merged.bezierY2 = *payload->bezierY2;
    if (payload->slideDirection) {
        if (auto direction =
                enumFromRawValue<TimelineAnimationSlideDirection>(*payload->slideDirection))
            merged.slideDirection = *direction;
    }
    if (payload->slideOffset) merged.slideOffset = *payload->slideOffset;
    return merged;
}

// Gives the same empty result for a missing member and for one of the wrong shape, so a caller
// falls back to its preset in both cases.
std::optional<VexelPositionPayload> planCustomPosition(const VexelEditPlanOperation& operation) {
    const auto member = operation.payload.find("customPosition");
    if (member == operation.payload.end()) return std::nullopt;
    try {
        // The value goes through JSON so that the typed decoder does the shape test; its exception
        // is the sign that the shape is wrong.
        return decodeJSON<VexelPositionPayload>(member->second.toJSON());
    } catch (const std::exception&) {
        // A value of another shape is passed over, like every undecodable parameter.
        return std::nullopt;
    }
}

TimelineAnnotation makePlanAnnotation(TimelineAnnotationKind kind,
                                      const VexelEditPlanOperation& operation,
                                      VexelAgentPositionPreset defaultPreset, std::int64_t zOrder,
                                      double start, double end) {
    // The preset fills the position first, then a custom point replaces x, y and the anchor
    // together.
    TimelineAnnotationPosition position = annotationPosition(defaultPreset);
    if (auto custom = planCustomPosition(operation)) {
        position.x = custom->x;
        position.y = custom->y;
        // An unknown anchor name becomes center and not the preset's anchor, so the custom point
        // is never paired with an anchor chosen for another place.
        position.anchor = enumFromRawValue<TimelineAnnotationAnchor>(custom->anchor)
                              .value_or(TimelineAnnotationAnchor::center);
    }
    const TimelineAnnotationAnimation& standard = TimelineAnnotationAnimation::defaultFade();
    // Each call draws a fresh id. Start and end are stored as passed, so the caller must already
    // have ordered and bounded them.
    return TimelineAnnotation{
        .id = Uuid::random(),
        .kind = std::move(kind),
        .startTime = start,
        .endTime = end,
        .position = position,
        .entranceAnimation = mergedAnnotationAnimation(
            operation.readDecoded<VexelAgentAnimationPayload>("entranceAnimation"), standard),
        .exitAnimation = mergedAnnotationAnimation(
            operation.readDecoded<VexelAgentAnimationPayload>("exitAnimation"), standard),
        .zOrder = zOrder,
        .generationProvenance = std::nullopt,
    };
}

TimelineAnnotation planAnnotationWithID(const Uuid& id, const TimelineProject& project) {
    // Found by its stored id, so only the one annotation is copied out of the lane.
    const std::size_t index = project.annotations.indexOfStored(
        [&](const TimelineAnnotation& annotation) { return annotation.id == id; });
    // Returns a copy: changes made to it reach the project only through an edit that carries it
    // back.
    if (index < project.annotations.size()) return project.annotations[index];
    throwInvalidEditPlanRequest("Annotation '" + id.uuidString() + "' was not found.");
}

void applyTitleCardStyleParameters(const VexelEditPlanOperation& operation, TitleCardStyle& style) {
    replaceTextLookParameters(operation, style);
}

void applyLowerThirdStyleParameters(const VexelEditPlanOperation& operation,
                                    LowerThirdStyle& style) {
    // Runs first for the colors and font; the two line sizes have names of their own and are
    // settled below.
    replaceTextLookParameters(operation, style);
    // Both sizes are read up front because the subtitle rule depends on which of them was given. A
    // fontSize of 40 alone gives 40 and 26; a fontSize of 10 gives 10 and 8, since 6.5 is below
    // the floor. With titleFontSize 50 and fontSize 40 the title is 50 and the subtitle unchanged.
    const auto titleFontSize = operation.readNumber("titleFontSize");
    const auto fontSize = operation.readNumber("fontSize");
    if (titleFontSize)
        style.titleFontSize = *titleFontSize;
    else if (fontSize)
        style.titleFontSize = *fontSize;
    // One "fontSize" sizes both lines, the second in proportion; a title size of its own leaves
    // the second line alone.
    if (auto subtitleFontSize = operation.readNumber("subtitleFontSize"))
        style.subtitleFontSize = *subtitleFontSize;
    else if (!titleFontSize && fontSize)
        style.subtitleFontSize = std::max(0.65 * *fontSize, 8.0);
}

void applyCalloutStyleParameters(const VexelEditPlanOperation& operation, CalloutStyle& style) {
    replaceTextLookParameters(operation, style);
    // The pointer may aim outside the frame.
    replaceNumberParameter(operation, "arrowTargetX", style.arrowTargetX);
    replaceNumberParameter(operation, "arrowTargetY", style.arrowTargetY);
    replaceColorParameter(operation, "lineColor", style.lineColor);
    replaceNumberParameter(operation, "lineWidth", style.lineWidth);
    replaceNumberParameter(operation, "cornerRadius", style.cornerRadius);
}

void applyCodeSnippetStyleParameters(const VexelEditPlanOperation& operation,
                                     CodeSnippetStyle& style) {
    replaceTextLookParameters(operation, style);
}

void applyStepCounterStyleParameters(const VexelEditPlanOperation& operation,
                                     StepCounterStyle& style) {
    replaceTextLookParameters(operation, style);
}

// Does not use the shared text look: here the background parameters set the dimming around the
// spotlight. The numeric limits repeat those in spotlightStyleParameters of the catalog, so both
// places must change together. A width of 0.95, for example, is refused and not cut to 0.9.
void applySpotlightStyleParameters(const VexelEditPlanOperation& operation, SpotlightStyle& style) {
    replaceEnumParameter(operation, "shape", style.shape);
    replaceColorParameter(operation, "backgroundColor", style.dimColor);
    replaceSpotlightNumber(operation, "backgroundOpacity", 0, 0.9, style.dimOpacity);
    replaceSpotlightNumber(operation, "width", 0.01, 0.9, style.width);
    replaceSpotlightNumber(operation, "height", 0.01, 0.9, style.height);
    replaceSpotlightNumber(operation, "feather", 0, 0.3, style.feather);
    replaceSpotlightNumber(operation, "cornerRadius", 0, 0.25, style.cornerRadius);
    replaceBoolParameter(operation, "strokeEnabled", style.strokeEnabled);
    replaceColorParameter(operation, "strokeColor", style.strokeColor);
    replaceSpotlightNumber(operation, "strokeWidth", 0, 0.03, style.strokeWidth);
    replaceSpotlightNumber(operation, "strokeOpacity", 0, 1, style.strokeOpacity);
}

}  // namespace vexelo

// The catalogue rows of the subtitle, privacy, transition, chapter, zoom and cursor operations.

#include <optional>

#include "Vexelo/Agent/EditPlans/EditPlanCatalogRows.h"

namespace vexelo {

namespace {

using TimelineRow = VexelEditPlanOperationType;
using TimelineShared = VexelSharedOperationParameters;

VexelOperationParameter timelineRowParameter(const char* name, const char* type,
                                             const char* description) {
    return plainParameter(name, type, description);
}

VexelOperationParameter timelineRowAtLeast(VexelOperationParameter parameter, double minimum,
                                           std::optional<std::string> unit = {}) {
    return boundedParameter(std::move(parameter), minimum, std::nullopt, std::move(unit));
}

VexelOperationParameter idParameter(const char* name, const char* description) {
    return plainParameter(name, "uuid", description);
}

}  // namespace

VexelOperationCatalogEntry SubtitleCatalogEntry(VexelEditPlanOperationType type) {
    constexpr VexelOperationCategory category = VexelOperationCategory::subtitles;
    switch (type) {
        case TimelineRow::addSubtitleSegment:
            return makeCatalogEntry(
                type, category, "Add one subtitle segment.", {},
                {TimelineShared::start(), TimelineShared::end(),
                 stringParameter("text", "Subtitle text.")},
                {"Defaults to 2.5 seconds. Use vexelo_transcribe to generate a full subtitle track "
                 "instead of adding segments one at a time."});
        case TimelineRow::updateSubtitleSegment:
            return makeCatalogEntry(
                type, category, "Retime or rewrite a subtitle segment.",
                {idParameter("subtitleID", "Segment to update.")},
                {stringParameter("text", "New subtitle text."), TimelineShared::start(),
                 TimelineShared::end(), TimelineShared::mode()},
                {"At least one of text, start, or end is required."});
        case TimelineRow::deleteSubtitleSegment:
            return makeCatalogEntry(type, category, "Delete a subtitle segment.",
                                    {idParameter("subtitleID", "Segment to delete.")}, {}, {});
        case TimelineRow::updateSubtitleStyle: {
            auto number = [](const char* name, const char* description) {
                return timelineRowParameter(name, "number", description);
            };
            auto flag = [](const char* name, const char* description) {
                return timelineRowParameter(name, "boolean", description);
            };
            auto color = [](const char* name, const char* description) {
                return timelineRowParameter(name, "color", description);
            };
            return makeCatalogEntry(
                type, category, "Change subtitle styling for the whole project.", {},
                {stringParameter("fontFamily", "Font family.", fontFamilyValues()),
                 boundedParameter(number("fontSize", "Font size."), 8, 240, "points"),
                 stringParameter("fontWeight", "Font weight."), color("textColor", "Text color."),
                 flag("backgroundEnabled", "Whether the subtitle background renders."),
                 color("backgroundColor", "Background color."),
                 boundedParameter(number("backgroundOpacity", "Background opacity."), 0, 1),
                 stringParameter("position", "Subtitle position.", subtitlePositionValues()),
                 number("verticalOffset", "Vertical offset."),
                 timelineRowAtLeast(number("padding", "Background padding."), 0),
                 timelineRowAtLeast(number("cornerRadius", "Background corner radius."), 0),
                 timelineRowAtLeast(number("maxWidth", "Maximum subtitle width."), 0),
                 flag("strokeEnabled", "Whether the text stroke renders."),
                 color("strokeColor", "Stroke color."),
                 timelineRowAtLeast(number("strokeWidth", "Stroke width."), 0),
                 flag("shadowEnabled", "Whether the text shadow renders."),
                 color("shadowColor", "Shadow color."),
                 timelineRowAtLeast(number("shadowRadius", "Shadow radius."), 0),
                 boundedParameter(number("shadowOpacity", "Shadow opacity."), 0, 1)},
                {"At least one style property is required."});
        }
        case TimelineRow::applySubtitleStylePreset:
            return makeCatalogEntry(
                type, category, "Apply a built-in subtitle look.",
                {stringParameter("preset", "Style preset.", subtitleStylePresetValues())}, {}, {});
        default:
            throwCatalogRowOutsideFamily(type);
    }
}

VexelOperationCatalogEntry PrivacyCatalogEntry(VexelEditPlanOperationType type) {
    constexpr VexelOperationCategory category = VexelOperationCategory::privacy;
    auto number = [](const char* name, const char* description) {
        return timelineRowParameter(name, "number", description);
    };
    switch (type) {
        case TimelineRow::setRedactionSettings:
            return makeCatalogEntry(
                type, category, "Turn redaction on or off and tune how it looks.", {},
                {timelineRowParameter("enabled", "boolean", "Whether redaction renders."),
                 stringParameter("style", "Redaction style.", redactionStyleValues()),
                 number("intensity", "Redaction intensity."), number("bleed", "Redaction bleed.")},
                {"At least one property is required."});
        case TimelineRow::insertManualRedaction:
            return makeCatalogEntry(
                type, category, "Redact a region by hand.",
                {timelineRowParameter("region", "rect", "Region to redact.")},
                {TimelineShared::start(), TimelineShared::end(),
                 stringParameter("label", "Summary shown on the redaction."),
                 stringParameter("style", "Redaction kind. Defaults to custom.",
                                 redactionKindValues())},
                {"Defaults to 2 seconds. Run vexelo_run_redaction_ocr first to find sensitive text "
                 "automatically."});
        case TimelineRow::updateRedaction:
            return makeCatalogEntry(type, category, "Retime or relabel a redaction.",
                                    {idParameter("redactionID", "Redaction to update.")},
                                    {TimelineShared::start(), TimelineShared::end(),
                                     stringParameter("label", "New label.")},
                                    {});
        case TimelineRow::deleteRedaction:
            return makeCatalogEntry(type, category, "Delete a redaction.",
                                    {idParameter("redactionID", "Redaction to delete.")}, {}, {});
        case TimelineRow::dismissRedaction:
            return makeCatalogEntry(
                type, category, "Dismiss a detected redaction without deleting it.",
                {idParameter("redactionID", "Redaction to dismiss.")}, {},
                {"Dismissing keeps the detection on record but stops it rendering; deleting "
                 "removes it entirely."});
        case TimelineRow::insertTextReplacement:
            return makeCatalogEntry(
                type, category, "Cover on-screen text with replacement text.",
                {timelineRowParameter("region", "rect", "Region to cover.")},
                {TimelineShared::start(), TimelineShared::end(),
                 stringParameter("text", "Replacement text."),
                 stringParameter("title", "The original text being covered, kept for reference."),
                 stringParameter("fontFamily", "Font family.", fontFamilyValues()),
                 TimelineShared::fontSize(), TimelineShared::fontWeight(),
                 TimelineShared::textColor(), TimelineShared::backgroundColor(),
                 TimelineShared::backgroundOpacity(),
                 number("x", "Horizontal offset within the region."),
                 number("y", "Vertical offset within the region.")},
                {"Defaults to 2 seconds."});
        case TimelineRow::updateTextReplacement:
            return makeCatalogEntry(type, category, "Retime or rewrite a text replacement.",
                                    {idParameter("textReplacementID", "Overlay to update.")},
                                    {stringParameter("text", "New replacement text."),
                                     TimelineShared::start(), TimelineShared::end()},
                                    {});
        case TimelineRow::deleteTextReplacement:
            return makeCatalogEntry(type, category, "Delete a text replacement.",
                                    {idParameter("textReplacementID", "Overlay to delete.")}, {},
                                    {});
        case TimelineRow::updateTextReplacementStyle:
            return makeCatalogEntry(
                type, category, "Restyle a text replacement.",
                {idParameter("textReplacementID", "Overlay to restyle.")},
                {stringParameter("fontFamily", "Font family.", fontFamilyValues()),
                 TimelineShared::fontSize(), TimelineShared::fontWeight(),
                 TimelineShared::textColor(), TimelineShared::backgroundColor(),
                 TimelineShared::backgroundOpacity(), number("padding", "Text inset."),
                 number("cornerRadius", "Background corner radius."),
                 number("x", "Horizontal offset."), number("y", "Vertical offset.")},
                {});
        default:
            throwCatalogRowOutsideFamily(type);
    }
}

VexelOperationCatalogEntry TransitionCatalogEntry(VexelEditPlanOperationType type) {
    constexpr VexelOperationCategory category = VexelOperationCategory::transitions;
    switch (type) {
        case TimelineRow::addClipTransition:
            return makeCatalogEntry(type, category, "Add a transition at a clip seam.", {},
                                    {TimelineShared::time()},
                                    {"The time must land on a seam between two clips."});
        case TimelineRow::updateClipTransition:
            return makeCatalogEntry(
                type, category, "Restyle an existing clip transition.",
                {idParameter("clipTransitionID", "Transition to update.")},
                {stringParameter("style", "Transition kind.", clipTransitionKindValues()),
                 timelineRowParameter("duration", "seconds", "Transition length."),
                 timelineRowParameter("intensity", "number", "Effect strength."),
                 timelineRowParameter("color", "color",
                                      "Transition color, for kinds that use one."),
                 stringParameter("mode", "Direction.", transitionDirectionValues()),
                 stringParameter("curve", "Easing.", easingValues())},
                {});
        case TimelineRow::deleteClipTransition:
            return makeCatalogEntry(type, category, "Remove a clip transition.",
                                    {idParameter("clipTransitionID", "Transition to delete.")}, {},
                                    {});
        case TimelineRow::setBoundaryTransition:
            return makeCatalogEntry(
                type, category, "Create or update an intro or outro transition.",
                {stringParameter("boundaryEdge", "Project boundary.", boundaryEdgeValues()),
                 stringParameter("transitionKind", "Transition kind.", clipTransitionKindValues())},
                {timelineRowParameter("transitionDuration", "seconds",
                                      "Transition duration in seconds."),
                 stringParameter("transitionEasing", "Transition easing.", easingValues()),
                 stringParameter("transitionDirection", "Transition direction.",
                                 transitionDirectionValues()),
                 timelineRowParameter("transitionColor", "color", "Transition color."),
                 timelineRowParameter("transitionIntensity", "number", "Effect intensity.")},
                {});
        case TimelineRow::deleteBoundaryTransition:
            return makeCatalogEntry(
                type, category, "Delete an intro or outro transition.",
                {stringParameter("boundaryEdge", "Project boundary.", boundaryEdgeValues())}, {},
                {});
        default:
            throwCatalogRowOutsideFamily(type);
    }
}

VexelOperationCatalogEntry ChapterCatalogEntry(VexelEditPlanOperationType type) {
    constexpr VexelOperationCategory category = VexelOperationCategory::chapters;
    switch (type) {
        case TimelineRow::addChapter:
            return makeCatalogEntry(
                type, category, "Add a chapter marker.",
                {stringParameter("title", "Chapter title.")},
                {timelineRowParameter("time", "seconds",
                                      "Chapter position. Defaults to the playhead."),
                 idParameter("chapterID", "Chapter ID to create. Generated when omitted.")},
                {});
        case TimelineRow::updateChapter:
            return makeCatalogEntry(type, category, "Move or rename a chapter.",
                                    {idParameter("chapterID", "Chapter to update.")},
                                    {timelineRowParameter("time", "seconds", "New position."),
                                     stringParameter("title", "New title.")},
                                    {});
        case TimelineRow::deleteChapter:
            return makeCatalogEntry(type, category, "Delete a chapter marker.",
                                    {idParameter("chapterID", "Chapter to delete.")}, {}, {});
        default:
            throwCatalogRowOutsideFamily(type);
    }
}

VexelOperationCatalogEntry ZoomAndPunchCatalogEntry(VexelEditPlanOperationType type) {
    constexpr VexelOperationCategory category = VexelOperationCategory::zoom;
    auto number = [](const char* name, const char* description) {
        return timelineRowParameter(name, "number", description);
    };
    auto seconds = [](const char* name, const char* description) {
        return timelineRowParameter(name, "seconds", description);
    };
    switch (type) {
        case TimelineRow::addZoomSegment:
            return makeCatalogEntry(
                type, category, "Add an auto-framed zoom segment.", {},
                {TimelineShared::time(),
                 stringParameter("source",
                                 "Source tag recorded on the segment. Defaults to assistant.")},
                {"The new segment auto-frames itself; follow with updateZoomSegment to set an "
                 "explicit level or region."});
        case TimelineRow::updateZoomSegment: {
            std::vector<std::string> modes = rangeEditModeValues();
            modes.emplace_back("auto");
            return makeCatalogEntry(
                type, category, "Retime or reframe a zoom segment.",
                {idParameter("zoomSegmentID", "Zoom segment to update.")},
                {TimelineShared::start(), TimelineShared::end(),
                 stringParameter("mode",
                                 "With start or end, how the range edit is applied: move, "
                                 "trimStart, or trimEnd. On its own, auto drops the manual center "
                                 "so the segment auto-frames again.",
                                 std::move(modes)),
                 timelineRowParameter("region", "rect", "Explicit zoom rect."),
                 number("magnification",
                        "Zoom level, where 2 means 2x. Ignored when region is given."),
                 number("x", "Manual center x, 0-1."), number("y", "Manual center y, 0-1."),
                 stringParameter("rampStyle", "Ramp shape.", zoomRampStyleValues()),
                 stringParameter("curve", "Zoom curve.", zoomCurveValues()),
                 stringParameter("interpolation", "Keyframe interpolation.",
                                 keyframeInterpolationValues()),
                 boundedParameter(
                     number("transitionDuration", "Per-segment transition duration override."),
                     0.05, 1.5, "seconds"),
                 timelineRowParameter("enabled", "boolean", "Text clarity enhancement.")},
                {"Setting x or y pins the zoom's center; mode auto hands framing back to the "
                 "automatic tracker."});
        }
        case TimelineRow::deleteZoomSegment:
            return makeCatalogEntry(type, category, "Delete a zoom segment.",
                                    {idParameter("zoomSegmentID", "Zoom segment to delete.")}, {},
                                    {});
        case TimelineRow::duplicateZoomSegment:
            return makeCatalogEntry(type, category, "Duplicate a zoom segment.",
                                    {idParameter("zoomSegmentID", "Zoom segment to duplicate.")},
                                    {}, {});
        case TimelineRow::splitZoomSegment:
            return makeCatalogEntry(type, category, "Split a zoom segment in two.",
                                    {idParameter("zoomSegmentID", "Zoom segment to split.")},
                                    {TimelineShared::time()}, {});
        case TimelineRow::addPunch3DSegment:
            return makeCatalogEntry(type, category, "Add a 3D punch-in segment.", {},
                                    {TimelineShared::time(),
                                     stringParameter("style", "Punch style. Defaults to tiltLeft.",
                                                     punchStyleValues())},
                                    {});
        case TimelineRow::updatePunch3DSegment:
            return makeCatalogEntry(
                type, category, "Retime or restyle a 3D punch segment.",
                {idParameter("punch3DSegmentID", "Punch segment to update.")},
                {TimelineShared::start(), TimelineShared::end(), TimelineShared::mode(),
                 stringParameter("style", "Punch style.", punchStyleValues()),
                 number("intensity", "Effect strength."),
                 seconds("entryDuration", "Entry ramp duration."),
                 seconds("exitDuration", "Exit ramp duration."),
                 number("perspective", "Perspective amount."),
                 number("lateralOffset", "Lateral offset."),
                 stringParameter("interpolation", "Keyframe interpolation.",
                                 keyframeInterpolationValues())},
                {});
        case TimelineRow::deletePunch3DSegment:
            return makeCatalogEntry(type, category, "Delete a 3D punch segment.",
                                    {idParameter("punch3DSegmentID", "Punch segment to delete.")},
                                    {}, {});
        case TimelineRow::duplicatePunch3DSegment:
            return makeCatalogEntry(
                type, category, "Duplicate a 3D punch segment.",
                {idParameter("punch3DSegmentID", "Punch segment to duplicate.")}, {}, {});
        case TimelineRow::setZoomSettings:
            return makeCatalogEntry(type, category, "Set the global zoom transition duration.",
                                    {seconds("duration", "Transition length.")}, {}, {});
        default:
            throwCatalogRowOutsideFamily(type);
    }
}

VexelOperationCatalogEntry CursorCatalogEntry(VexelEditPlanOperationType type) {
    constexpr VexelOperationCategory category = VexelOperationCategory::cursor;
    auto id = [] { return idParameter("cursorVisibilitySegmentID", "Segment to update."); };
    switch (type) {
        case TimelineRow::updateCursorSettings: {
            auto number = [](const char* name, const char* description) {
                return timelineRowParameter(name, "number", description);
            };
            auto flag = [](const char* name, const char* description) {
                return timelineRowParameter(name, "boolean", description);
            };
            auto color = [](const char* name, const char* description) {
                return timelineRowParameter(name, "color", description);
            };
            return makeCatalogEntry(
                type, category, "Update synthetic cursor appearance and behavior.", {},
                {flag("syntheticCursorEnabled", "Whether the synthetic cursor renders."),
                 number("cursorScale", "Cursor scale multiplier."),
                 flag("cursorSmoothingEnabled", "Whether cursor movement is smoothed."),
                 boundedParameter(number("cursorSmoothingAmount", "Cursor smoothing amount."), 0, 1,
                                  "normalized"),
                 flag("ringEnabled", "Whether the cursor ring renders."),
                 timelineRowAtLeast(number("ringRadius", "Cursor ring radius."), 0, "points"),
                 timelineRowAtLeast(number("ringWidth", "Cursor ring width."), 0, "points"),
                 color("ringColor", "Cursor ring color."),
                 flag("clickPulseEnabled", "Whether click pulses render."),
                 timelineRowAtLeast(number("clickPulseMaxRadius", "Maximum click-pulse radius."), 0,
                                    "points"),
                 color("clickPulseColor", "Click-pulse color."),
                 flag("clickPressEnabled", "Whether the cursor compresses on click."),
                 boundedParameter(number("clickPressScale", "Pressed cursor scale."), 0.1, 1),
                 stringParameter("clickSoundID", "Click sound asset identifier."),
                 flag("hideWhenIdle", "Whether the cursor hides after inactivity."),
                 timelineRowParameter("idleTimeout", "seconds", "Idle timeout before hiding.")},
                {});
        }
        case TimelineRow::addCursorVisibilitySegment:
            return makeCatalogEntry(
                type, category, "Hide or force-show the cursor over a range.", {},
                {TimelineShared::start(), TimelineShared::end(),
                 timelineRowParameter("hidesCursor", "boolean",
                                      "True hides the cursor over the range. Defaults to true.")},
                {"Defaults to 1 second."});
        case TimelineRow::updateCursorVisibilitySegment:
            return makeCatalogEntry(
                type, category, "Retime a cursor visibility segment or flip what it does.", {id()},
                {TimelineShared::start(), TimelineShared::end(), TimelineShared::mode(),
                 timelineRowParameter("hidesCursor", "boolean",
                                      "True hides the cursor over the range.")},
                {});
        case TimelineRow::deleteCursorVisibilitySegment:
            return makeCatalogEntry(
                type, category, "Delete a cursor visibility segment.",
                {idParameter("cursorVisibilitySegmentID", "Segment to delete.")}, {}, {});
        case TimelineRow::splitCursorVisibilitySegment:
            return makeCatalogEntry(type, category, "Split a cursor visibility segment in two.",
                                    {idParameter("cursorVisibilitySegmentID", "Segment to split.")},
                                    {TimelineShared::time()}, {});
        default:
            throwCatalogRowOutsideFamily(type);
    }
}

}  // namespace vexelo

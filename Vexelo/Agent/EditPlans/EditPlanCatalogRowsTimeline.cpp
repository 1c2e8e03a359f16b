// The catalogue rows of the subtitle, privacy, transition, chapter, zoom and 3D punch, and cursor
// operations.

#include "Vexelo/Agent/EditPlans/EditPlanCatalogRows.h"

namespace vexelo {

namespace {

using TimelineRow = VexelEditPlanOperationType;
using SharedTimeline = VexelSharedOperationParameters;
using TimelineParameter = VexelOperationParameter;
// These three categories are named once at file scope. The subtitle, transition and chapter
// functions each keep a local constant instead. Both the zoom rows and the 3D punch rows are filed
// under zoomCategory, so changing it moves both groups together.
constexpr VexelOperationCategory privacyCategory = VexelOperationCategory::privacy;
constexpr VexelOperationCategory zoomCategory = VexelOperationCategory::zoom;
constexpr VexelOperationCategory cursorCategory = VexelOperationCategory::cursor;

// The functions below keep a pointer to this one in p. The type is a bare string such as "uuid",
// "seconds", "rect" or "color", so a misspelled type still compiles and ends up in the row.
// Nothing here sets a range; a numeric parameter that needs limits goes through timelineNumber
// instead.
TimelineParameter timelineParameter(const char* name, const char* type, const char* description) {
    return plainParameter(name, type, description);
}

// Fixes the type to "number" and attaches the range. A literal 0 converts to a real lower limit of
// zero, whereas std::nullopt leaves that side open: (0, std::nullopt) means zero or more, and (8,
// 240) is closed at both ends. The unit stays empty unless the row names one, and it is separate
// from the type string.
TimelineParameter timelineNumber(const char* name, const char* description,
                                 std::optional<double> minimum, std::optional<double> maximum,
                                 std::optional<std::string> unit = {}) {
    // The unit was taken by value, so it can be moved on without touching anything the caller
    // holds.
    return boundedParameter(plainParameter(name, "number", description), minimum, maximum,
                            std::move(unit));
}

}  // namespace

// Builds one subtitle row per call, chosen by the operation type, and keeps no state between
// calls. In each makeCatalogEntry call the first braced list holds the required parameters, the
// second the optional ones and the third the free-text notes. The lists must stay in that order
// even when empty, because swapping the first two would turn optional input into mandatory input
// and still compile.
VexelOperationCatalogEntry SubtitleCatalogEntry(VexelEditPlanOperationType type) {
    using S = SharedTimeline;
    // Local to this function; every subtitle row passes it, so a row added here should use it too.
    constexpr VexelOperationCategory category = VexelOperationCategory::subtitles;
    // Decays to a function pointer, which works here because timelineParameter has no default
    // arguments to lose.
    auto p = timelineParameter;
    // A lambda rather than a pointer to timelineNumber, because default arguments do not survive a
    // call through a function pointer. Repeating the empty default for unit here lets rows leave
    // it out, as backgroundOpacity does, while fontSize passes "points".
    auto n = [](const char* name, const char* description, std::optional<double> minimum,
                std::optional<double> maximum, std::optional<std::string> unit = {}) {
        return timelineNumber(name, description, minimum, maximum, std::move(unit));
    };
    switch (type) {
        // Nothing is required, so an empty request is acceptable as far as the parameter lists go;
        // the note tells the caller what length to expect.
        case TimelineRow::addSubtitleSegment:
            return makeCatalogEntry(
                type, category, "Add one subtitle segment.", {},
                {S::start(), S::end(), stringParameter("text", "Subtitle text.")},
                {"Defaults to 2.5 seconds. Use vexelo_transcribe to generate a "
                 "full subtitle track instead of adding segments one at a "
                 "time."});
        // Only the ID can be listed as required. The lists can say "needed" or "may be omitted"
        // but not "one of these", so that rule lives in the note. The note does not count mode, so
        // sending subtitleID with mode alone does not meet it.
        case TimelineRow::updateSubtitleSegment:
            return makeCatalogEntry(
                type, category, "Retime or rewrite a subtitle segment.",
                {p("subtitleID", "uuid", "Segment to update.")},
                {stringParameter("text", "New subtitle text."), S::start(), S::end(), S::mode()},
                {"At least one of text, start, or end is required."});
        // The two trailing empty lists are the optional parameters and the notes, in that order.
        case TimelineRow::deleteSubtitleSegment:
            return makeCatalogEntry(type, category, "Delete a subtitle segment.",
                                    {p("subtitleID", "uuid", "Segment to delete.")}, {}, {});
        // Takes no subtitleID because the change applies to the whole project, not to one segment.
        // Opacities run from 0 to 1, so half transparent is 0.5, not 50. Padding, corner radius,
        // width, stroke and shadow radius have a floor of zero and no ceiling. The vertical offset
        // is built with p and so carries no range at all. Background, stroke and shadow each have
        // a switch separate from their color, so a color and its switch are sent as two
        // parameters.
        case TimelineRow::updateSubtitleStyle:
            return makeCatalogEntry(
                type, category, "Change subtitle styling for the whole project.", {},
                {stringParameter("fontFamily", "Font family.", fontFamilyValues()),
                 n("fontSize", "Font size.", 8, 240, "points"),
                 stringParameter("fontWeight", "Font weight.", fontWeightValues()),
                 p("textColor", "color", "Text color."),
                 p("backgroundEnabled", "boolean", "Whether the subtitle background renders."),
                 p("backgroundColor", "color", "Background color."),
                 n("backgroundOpacity", "Background opacity.", 0, 1),
                 stringParameter("position", "Subtitle position.", subtitlePositionValues()),
                 p("verticalOffset", "number", "Vertical offset."),
                 n("padding", "Background padding.", 0, std::nullopt),
                 n("cornerRadius", "Background corner radius.", 0, std::nullopt),
                 n("maxWidth", "Maximum subtitle width.", 0, std::nullopt),
                 p("strokeEnabled", "boolean", "Whether the text stroke renders."),
                 p("strokeColor", "color", "Stroke color."),
                 n("strokeWidth", "Stroke width.", 0, std::nullopt),
                 p("shadowEnabled", "boolean", "Whether the text shadow renders."),
                 p("shadowColor", "color", "Shadow color."),
                 n("shadowRadius", "Shadow radius.", 0, std::nullopt),
                 n("shadowOpacity", "Shadow opacity.", 0, 1)},
                {"At least one style property is required."});
        // The preset is the sole parameter. Individual tweaks are not accepted here; they belong
        // to updateSubtitleStyle.
        case TimelineRow::applySubtitleStylePreset:
            return makeCatalogEntry(
                type, category, "Apply a built-in subtitle look.",
                {stringParameter("preset", "Style preset.", subtitleStylePresetValues())}, {}, {});
        // Reached by a type from another family, or by a new subtitle type that was given no case.
        // Because of this default, the compiler's usual switch warning does not point out the
        // omission, so it shows only when the row is requested. The call must not return, since no
        // return statement follows the switch.
        default:
            throwCatalogRowOutsideFamily(type);
    }
}

// Covers two kinds of object that are addressed by different IDs: redactions by redactionID and
// text replacements by textReplacementID. An operation on one does not accept the ID of the other.
VexelOperationCatalogEntry PrivacyCatalogEntry(VexelEditPlanOperationType type) {
    using S = SharedTimeline;
    auto p = timelineParameter;
    // Fixes the parameter name and type so that the update, delete and dismiss rows cannot drift
    // apart; just the description varies. Capturing p by reference is fine because the lambda is
    // used only while this function runs.
    auto redaction = [&](const char* description) { return p("redactionID", "uuid", description); };
    // The same arrangement for text replacements, shared by their update, delete and restyle rows.
    auto overlay = [&](const char* description) {
        return p("textReplacementID", "uuid", description);
    };
    switch (type) {
        // Here style means how a redaction looks and takes redactionStyleValues, such as "blur".
        // These settings carry no redactionID, so they are not tied to one redaction. Intensity
        // and bleed have no range in the row.
        case TimelineRow::setRedactionSettings:
            return makeCatalogEntry(
                type, privacyCategory, "Turn redaction on or off and tune how it looks.", {},
                {p("enabled", "boolean", "Whether redaction renders."),
                 stringParameter("style", "Redaction style.", redactionStyleValues()),
                 p("intensity", "number", "Redaction intensity."),
                 p("bleed", "number", "Redaction bleed.")},
                {"At least one property is required."});
        // The region is the one thing with no default, so it alone is required. Note that style
        // takes redactionKindValues here: "email" is valid in this row and "blur" is not, the
        // reverse of setRedactionSettings.
        case TimelineRow::insertManualRedaction:
            return makeCatalogEntry(
                type, privacyCategory, "Redact a region by hand.",
                {p("region", "rect", "Region to redact.")},
                {S::start(), S::end(), stringParameter("label", "Summary shown on the redaction."),
                 stringParameter("style", "Redaction kind. Defaults to custom.",
                                 redactionKindValues())},
                {"Defaults to 2 seconds. Run vexelo_run_redaction_ocr first to find sensitive text "
                 "automatically."});
        // Only timing and label can change through this row. It offers no region or style, so a
        // caller who needs a different area has to delete the redaction and insert another.
        case TimelineRow::updateRedaction:
            return makeCatalogEntry(type, privacyCategory, "Retime or relabel a redaction.",
                                    {redaction("Redaction to update.")},
                                    {S::start(), S::end(), stringParameter("label", "New label.")},
                                    {});
        case TimelineRow::deleteRedaction:
            return makeCatalogEntry(type, privacyCategory, "Delete a redaction.",
                                    {redaction("Redaction to delete.")}, {}, {});
        // Kept apart from deleteRedaction because the two leave different results behind, which
        // the note spells out for a caller choosing between them.
        case TimelineRow::dismissRedaction:
            return makeCatalogEntry(type, privacyCategory,
                                    "Dismiss a detected redaction without deleting it.",
                                    {redaction("Redaction to dismiss.")}, {},
                                    {"Dismissing keeps the detection on record but stops it "
                                     "rendering; deleting removes it entirely."});
        // Two texts are involved: text is what viewers see, while title keeps what was underneath.
        // To cover "Alice" with "User", send text "User" and title "Alice". The x and y offsets
        // are measured within the region, not across the frame.
        case TimelineRow::insertTextReplacement:
            return makeCatalogEntry(
                type, privacyCategory, "Cover on-screen text with replacement text.",
                {p("region", "rect", "Region to cover.")},
                {S::start(), S::end(), stringParameter("text", "Replacement text."),
                 stringParameter("title", "The original text being covered, kept for reference."),
                 stringParameter("fontFamily", "Font family.", fontFamilyValues()), S::fontSize(),
                 S::fontWeight(), S::textColor(), S::backgroundColor(), S::backgroundOpacity(),
                 p("x", "number", "Horizontal offset within the region."),
                 p("y", "number", "Vertical offset within the region.")},
                {"Defaults to 2 seconds."});
        // Changes wording and timing only; fonts, colors and offsets go through
        // updateTextReplacementStyle. The title recorded on insertion is not offered here.
        case TimelineRow::updateTextReplacement:
            return makeCatalogEntry(
                type, privacyCategory, "Retime or rewrite a text replacement.",
                {overlay("Overlay to update.")},
                {stringParameter("text", "New replacement text."), S::start(), S::end()}, {});
        case TimelineRow::deleteTextReplacement:
            return makeCatalogEntry(type, privacyCategory, "Delete a text replacement.",
                                    {overlay("Overlay to delete.")}, {}, {});
        // Repeats the look parameters of insertTextReplacement and adds padding and cornerRadius,
        // which can therefore be set only after the replacement exists. Text and timing are left
        // to updateTextReplacement.
        case TimelineRow::updateTextReplacementStyle:
            return makeCatalogEntry(
                type, privacyCategory, "Restyle a text replacement.",
                {overlay("Overlay to restyle.")},
                {stringParameter("fontFamily", "Font family.", fontFamilyValues()), S::fontSize(),
                 S::fontWeight(), S::textColor(), S::backgroundColor(), S::backgroundOpacity(),
                 p("padding", "number", "Text inset."),
                 p("cornerRadius", "number", "Background corner radius."),
                 p("x", "number", "Horizontal offset."), p("y", "number", "Vertical offset.")},
                {});
        default:
            throwCatalogRowOutsideFamily(type);
    }
}

// Handles two ways of addressing a transition. Those between clips are found by clipTransitionID,
// while the intro and outro ones are found by the project edge they sit on, so boundary rows need
// no ID.
VexelOperationCatalogEntry TransitionCatalogEntry(VexelEditPlanOperationType type) {
    constexpr VexelOperationCategory category = VexelOperationCategory::transitions;
    auto p = timelineParameter;
    switch (type) {
        // The row takes a time and nothing about the look; style, duration and color are set
        // afterwards with updateClipTransition. A parameter can state its type but not that it
        // must hit a seam, so the note carries that condition. With clips meeting at 4 seconds, a
        // time of 4 fits and 5 does not, unless another seam lies there.
        case TimelineRow::addClipTransition:
            return makeCatalogEntry(type, category, "Add a transition at a clip seam.", {},
                                    {SharedTimeline::time()},
                                    {"The time must land on a seam between two clips."});
        // The names are generic here: style is the kind, mode is the direction and curve is the
        // easing. In this row mode therefore takes "left" or "up", not a range edit such as
        // "trimStart".
        case TimelineRow::updateClipTransition:
            return makeCatalogEntry(
                type, category, "Restyle an existing clip transition.",
                {p("clipTransitionID", "uuid", "Transition to update.")},
                {stringParameter("style", "Transition kind.", clipTransitionKindValues()),
                 p("duration", "seconds", "Transition length."),
                 p("intensity", "number", "Effect strength."),
                 p("color", "color", "Transition color, for kinds that use one."),
                 stringParameter("mode", "Direction.", transitionDirectionValues()),
                 stringParameter("curve", "Easing.", easingValues())},
                {});
        case TimelineRow::deleteClipTransition:
            return makeCatalogEntry(type, category, "Remove a clip transition.",
                                    {p("clipTransitionID", "uuid", "Transition to delete.")}, {},
                                    {});
        // One operation both creates and updates, because the edge itself identifies the
        // transition. The value lists are those of updateClipTransition, but the parameter names
        // differ: the kind is transitionKind here and style there, so parameters cannot be copied
        // from one row to the other. The kind is required even when just the duration is to
        // change.
        case TimelineRow::setBoundaryTransition:
            return makeCatalogEntry(
                type, category, "Create or update an intro or outro transition.",
                {stringParameter("boundaryEdge", "Project boundary.", boundaryEdgeValues()),
                 stringParameter("transitionKind", "Transition kind.", clipTransitionKindValues())},
                {p("transitionDuration", "seconds", "Transition duration in seconds."),
                 stringParameter("transitionEasing", "Transition easing.", easingValues()),
                 stringParameter("transitionDirection", "Transition direction.",
                                 transitionDirectionValues()),
                 p("transitionColor", "color", "Transition color."),
                 p("transitionIntensity", "number", "Effect intensity.")},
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

// The same chapterID name has two roles: optional in addChapter, where it chooses the ID of the
// new chapter, and required in the other rows, where it picks an existing one.
VexelOperationCatalogEntry ChapterCatalogEntry(VexelEditPlanOperationType type) {
    constexpr VexelOperationCategory category = VexelOperationCategory::chapters;
    auto p = timelineParameter;
    switch (type) {
        // Supplying chapterID lets a caller know the ID in advance and refer to the new chapter in
        // later operations without looking it up.
        case TimelineRow::addChapter:
            return makeCatalogEntry(
                type, category, "Add a chapter marker.",
                {stringParameter("title", "Chapter title.")},
                {p("time", "seconds", "Chapter position. Defaults to the playhead."),
                 p("chapterID", "uuid", "Chapter ID to create. Generated when omitted.")},
                {});
        case TimelineRow::updateChapter:
            return makeCatalogEntry(
                type, category, "Move or rename a chapter.",
                {p("chapterID", "uuid", "Chapter to update.")},
                {p("time", "seconds", "New position."), stringParameter("title", "New title.")},
                {});
        case TimelineRow::deleteChapter:
            return makeCatalogEntry(type, category, "Delete a chapter marker.",
                                    {p("chapterID", "uuid", "Chapter to delete.")}, {}, {});
        default:
            throwCatalogRowOutsideFamily(type);
    }
}

// Serves zoom segments and 3D punch segments from one switch. The two have separate ID parameters,
// built by the two lambdas below, so a zoom ID cannot stand in for a punch ID.
VexelOperationCatalogEntry ZoomAndPunchCatalogEntry(VexelEditPlanOperationType type) {
    using S = SharedTimeline;
    auto p = timelineParameter;
    auto zoomSegment = [&](const char* description) {
        return p("zoomSegmentID", "uuid", description);
    };
    auto punchSegment = [&](const char* description) {
        return p("punch3DSegmentID", "uuid", description);
    };
    switch (type) {
        // Neither a level nor a region is offered, because a new segment frames itself. Explicit
        // framing takes a second operation, updateZoomSegment.
        case TimelineRow::addZoomSegment:
            return makeCatalogEntry(
                type, zoomCategory, "Add an auto-framed zoom segment.", {},
                {S::time(), stringParameter("source",
                                            "Source tag recorded on the segment. "
                                            "Defaults to assistant.")},
                {"The new segment auto-frames itself; follow with updateZoomSegment to set an "
                 "explicit level or region."});
        // The mode list is written out here because it adds "auto" to the three values of
        // rangeEditModeValues; a change to that shared list does not reach this row. Region wins
        // over magnification: with both a region and magnification 2, the 2 is ignored. The manual
        // center is a fraction, so x 0.5 and y 0.5 is the middle. The transition override is
        // limited to 0.05 through 1.5 seconds, so 2 is out of range. Here enabled controls text
        // clarity, not whether the segment is active.
        case TimelineRow::updateZoomSegment:
            return makeCatalogEntry(
                type, zoomCategory, "Retime or reframe a zoom segment.",
                {zoomSegment("Zoom segment to update.")},
                {S::start(), S::end(),
                 stringParameter("mode",
                                 "With start or end, how the range edit is applied: move, "
                                 "trimStart, or trimEnd. On its own, auto drops the manual center "
                                 "so the segment auto-frames again.",
                                 std::vector<std::string>{"move", "trimStart", "trimEnd", "auto"}),
                 p("region", "rect", "Explicit zoom rect."),
                 p("magnification", "number",
                   "Zoom level, where 2 means 2x. Ignored when region is given."),
                 p("x", "number", "Manual center x, 0-1."),
                 p("y", "number", "Manual center y, 0-1."),
                 stringParameter("rampStyle", "Ramp shape.", zoomRampStyleValues()),
                 stringParameter("curve", "Zoom curve.", zoomCurveValues()),
                 stringParameter("interpolation", "Keyframe interpolation.",
                                 keyframeInterpolationValues()),
                 timelineNumber("transitionDuration", "Per-segment transition duration override.",
                                0.05, 1.5, "seconds"),
                 p("enabled", "boolean", "Text clarity enhancement.")},
                {"Setting x or y pins the zoom's center; mode auto hands framing back to the "
                 "automatic tracker.",
                 "A region given without x, y or mode auto pins the camera on the region's "
                 "center; vexelo_get_timeline shows pinned, the manual center and the "
                 "magnification."});
        case TimelineRow::deleteZoomSegment:
            return makeCatalogEntry(type, zoomCategory, "Delete a zoom segment.",
                                    {zoomSegment("Zoom segment to delete.")}, {}, {});
        case TimelineRow::duplicateZoomSegment:
            return makeCatalogEntry(type, zoomCategory, "Duplicate a zoom segment.",
                                    {zoomSegment("Zoom segment to duplicate.")}, {}, {});
        // The time is optional, so a request naming only the segment still fits the row.
        case TimelineRow::splitZoomSegment:
            return makeCatalogEntry(type, zoomCategory, "Split a zoom segment in two.",
                                    {zoomSegment("Zoom segment to split.")}, {S::time()}, {});
        // The duration is required because it is the sole setting; without it the operation would
        // have nothing to change. It is global, whereas transitionDuration in updateZoomSegment
        // overrides it for one segment.
        case TimelineRow::setZoomSettings:
            return makeCatalogEntry(type, zoomCategory, "Set the global zoom transition duration.",
                                    {p("duration", "seconds", "Transition length.")}, {}, {});
        case TimelineRow::addPunch3DSegment:
            return makeCatalogEntry(
                type, zoomCategory, "Add a 3D punch-in segment.", {},
                {S::time(), stringParameter("style", "Punch style. Defaults to tiltLeft.",
                                            punchStyleValues())},
                {});
        // Mode comes from the shared parameter here, unlike the hand-written list in
        // updateZoomSegment, so this row does not advertise "auto" itself. Entry and exit ramps
        // are separate durations and can differ.
        case TimelineRow::updatePunch3DSegment:
            return makeCatalogEntry(type, zoomCategory, "Retime or restyle a 3D punch segment.",
                                    {punchSegment("Punch segment to update.")},
                                    {S::start(), S::end(), S::mode(),
                                     stringParameter("style", "Punch style.", punchStyleValues()),
                                     p("intensity", "number", "Effect strength."),
                                     p("entryDuration", "seconds", "Entry ramp duration."),
                                     p("exitDuration", "seconds", "Exit ramp duration."),
                                     p("perspective", "number", "Perspective amount."),
                                     p("lateralOffset", "number", "Lateral offset."),
                                     stringParameter("interpolation", "Keyframe interpolation.",
                                                     keyframeInterpolationValues())},
                                    {});
        case TimelineRow::deletePunch3DSegment:
            return makeCatalogEntry(type, zoomCategory, "Delete a 3D punch segment.",
                                    {punchSegment("Punch segment to delete.")}, {}, {});
        case TimelineRow::duplicatePunch3DSegment:
            return makeCatalogEntry(type, zoomCategory, "Duplicate a 3D punch segment.",
                                    {punchSegment("Punch segment to duplicate.")}, {}, {});
        default:
            throwCatalogRowOutsideFamily(type);
    }
}

// One row sets the look and behavior of the synthetic cursor, and the others manage segments that
// hide or show it over a time range. Those segments have their own ID, cursorVisibilitySegmentID.
VexelOperationCatalogEntry CursorCatalogEntry(VexelEditPlanOperationType type) {
    using S = SharedTimeline;
    auto p = timelineParameter;
    auto n = [](const char* name, const char* description, std::optional<double> minimum,
                std::optional<double> maximum, std::optional<std::string> unit = {}) {
        return timelineNumber(name, description, minimum, maximum, std::move(unit));
    };
    auto segment = [&](const char* description) {
        return p("cursorVisibilitySegmentID", "uuid", description);
    };
    switch (type) {
        // Every parameter is optional, so a caller can send just what should change. The pressed
        // scale runs from 0.1 to 1: at 0.8 the cursor shrinks to 80 percent on a click, and 1
        // leaves its size alone. Smoothing amount is a 0 to 1 fraction, while radii and widths are
        // in points with no upper limit. The click sound is free text with no value list. Hiding
        // when idle takes a switch and a timeout, which are separate parameters.
        case TimelineRow::updateCursorSettings:
            return makeCatalogEntry(
                type, cursorCategory, "Update synthetic cursor appearance and behavior.", {},
                {p("syntheticCursorEnabled", "boolean", "Whether the synthetic cursor renders."),
                 p("cursorScale", "number", "Cursor scale multiplier."),
                 p("cursorSmoothingEnabled", "boolean", "Whether cursor movement is smoothed."),
                 n("cursorSmoothingAmount", "Cursor smoothing amount.", 0, 1, "normalized"),
                 p("ringEnabled", "boolean", "Whether the cursor ring renders."),
                 n("ringRadius", "Cursor ring radius.", 0, std::nullopt, "points"),
                 n("ringWidth", "Cursor ring width.", 0, std::nullopt, "points"),
                 p("ringColor", "color", "Cursor ring color."),
                 p("clickPulseEnabled", "boolean", "Whether click pulses render."),
                 n("clickPulseMaxRadius", "Maximum click-pulse radius.", 0, std::nullopt, "points"),
                 p("clickPulseColor", "color", "Click-pulse color."),
                 p("clickPressEnabled", "boolean", "Whether the cursor compresses on click."),
                 n("clickPressScale", "Pressed cursor scale.", 0.1, 1),
                 stringParameter("clickSoundID", "Click sound asset identifier."),
                 p("hideWhenIdle", "boolean", "Whether the cursor hides after inactivity."),
                 p("idleTimeout", "seconds", "Idle timeout before hiding.")},
                {});
        // One flag covers both directions: true hides the cursor and false forces it to show.
        // Leaving it out hides, so a force-show segment must send false explicitly.
        case TimelineRow::addCursorVisibilitySegment:
            return makeCatalogEntry(type, cursorCategory,
                                    "Hide or force-show the cursor over a range.", {},
                                    {S::start(), S::end(),
                                     p("hidesCursor", "boolean",
                                       "True hides the cursor over the range. Defaults to true.")},
                                    {"Defaults to 1 second."});
        case TimelineRow::updateCursorVisibilitySegment:
            return makeCatalogEntry(
                type, cursorCategory, "Retime a cursor visibility segment or flip what it does.",
                {segment("Segment to update.")},
                {S::start(), S::end(), S::mode(),
                 p("hidesCursor", "boolean", "True hides the cursor over the range.")},
                {});
        case TimelineRow::deleteCursorVisibilitySegment:
            return makeCatalogEntry(type, cursorCategory, "Delete a cursor visibility segment.",
                                    {segment("Segment to delete.")}, {}, {});
        // Like splitZoomSegment, needs the segment but not the time.
        case TimelineRow::splitCursorVisibilitySegment:
            return makeCatalogEntry(type, cursorCategory,
                                    "Split a cursor visibility segment in two.",
                                    {segment("Segment to split.")}, {S::time()}, {});
        default:
            throwCatalogRowOutsideFamily(type);
    }
}

}  // namespace vexelo

/*
 * Turns one assistant action draft into edit operations on the timeline store, and names the
 * inspector tab that goes with an action kind. assistantActionRange first fits the draft's times
 * into the project; the overlay kinds then get a style, a place and a stacking order from
 * assistantAnnotation, and applyAssistantActionEdits sends the result to the store. Missing times,
 * texts and positions take defaults on the way, but a few values must already be present in the
 * draft or the project. Kinds that are not plain store edits are turned down with false.
 */
#include "Vexelo/Editor/Assistant/Flow/TimelineAssistantActionApplication.h"

#include <algorithm>

#include "Vexelo/Editor/Assistant/TimelineAssistantActionValidation.h"
#include "Vexelo/Editor/Assistant/TimelineAssistantCommands.h"
#include "Vexelo/Editor/Assistant/TimelineAssistantState.h"
#include "Vexelo/Editor/Assistant/TimelineAssistantText.h"
#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

using Kind = TimelineAssistantActionKind;
using Preset = TimelineAssistantPositionPreset;
using Anchor = TimelineAnnotationAnchor;

bool isBlank(const std::optional<std::string>& text) {
    return !text || assistantTrimmed(*text).empty();
}

// The blank test trims, but the text itself is returned untrimmed: "  Hi " stays as written, while
// "   " gives the fallback.
std::string textOr(const std::optional<std::string>& text, const char* fallback) {
    return isBlank(text) ? std::string(fallback) : *text;
}

constexpr TimelineRGBAColor white{1, 1, 1, 1};

TimelineAnnotationKind lowerThirdKind(const TimelineAssistantActionDraft& draft) {
    LowerThirdStyle style;
    style.title = textOr(draft.title, "Speaker Name");
    // An empty subtitle is the user's; only a missing one takes the placeholder.
    style.subtitle = draft.subtitle.value_or("Title or description");
    style.fontFamily = "SF Pro Display";
    style.titleFontSize = 28;
    style.subtitleFontSize = 18;
    style.fontWeight = TimelineAnnotationFontWeight::semibold;
    style.textColor = white;
    style.accentColor = {0.247, 0.216, 0.788, 1};
    // The opacity stands both in the colour's alpha and in backgroundOpacity. All three overlay
    // styles here keep the two equal, so change them together.
    style.backgroundColor = {0, 0, 0, 0.75};
    style.backgroundOpacity = 0.75;
    return {style};
}

TimelineAnnotationKind titleCardKind(const TimelineAssistantActionDraft& draft) {
    TitleCardStyle style;
    style.text = assistantTitleCardText(draft);
    // This tests for empty, not blank, so it relies on assistantTitleCardText for any trimming.
    if (style.text.empty()) style.text = "Title";
    style.fontFamily = "SF Pro Display";
    style.fontSize = 48;
    style.fontWeight = TimelineAnnotationFontWeight::bold;
    style.textColor = white;
    style.backgroundColor = {0, 0, 0, 0.7};
    style.backgroundOpacity = 0.7;
    style.cornerRadius = 12;
    style.paddingH = 32;
    style.paddingV = 20;
    return {style};
}

TimelineAnnotationKind calloutKind(const TimelineAssistantActionDraft& draft) {
    CalloutStyle style;
    style.text = textOr(draft.text, "Note");
    style.fontFamily = "SF Pro Text";
    style.fontSize = 18;
    style.fontWeight = TimelineAnnotationFontWeight::medium;
    style.textColor = white;
    style.backgroundColor = {0.15, 0.15, 0.15, 0.9};
    style.backgroundOpacity = 0.9;
    style.cornerRadius = 8;
    style.arrowTargetX = 0.5;
    style.arrowTargetY = 0.5;
    style.lineWidth = 2;
    style.lineColor = {1, 1, 0.2, 1};
    return {style};
}

}  // namespace

// Coordinates are fractions with y growing downwards, and the anchor names the same corner or edge
// as the preset. A bottomRight overlay is thus pinned by its own bottom right corner at 0.88,
// 0.85. The preset wins over the kind's default whenever it is given.
TimelineAnnotationPosition assistantAnnotationPosition(TimelineAssistantActionKind kind,
                                                       std::optional<Preset> preset) {
    const Preset where = preset.value_or(kind == Kind::addLowerThird  ? Preset::bottomLeft
                                         : kind == Kind::addTitleCard ? Preset::center
                                                                      : Preset::topRight);
    switch (where) {
        case Preset::topLeft:
            return {0.12, 0.1, Anchor::topLeft};
        case Preset::topCenter:
            return {0.5, 0.1, Anchor::top};
        case Preset::topRight:
            return {0.88, 0.1, Anchor::topRight};
        case Preset::center:
            return {0.5, 0.5, Anchor::center};
        case Preset::bottomLeft:
            return {0.12, 0.85, Anchor::bottomLeft};
        case Preset::bottomCenter:
            return {0.5, 0.85, Anchor::bottom};
        case Preset::bottomRight:
            return {0.88, 0.85, Anchor::bottomRight};
    }
    // Reached only by a value outside the listed presets, which is treated as center.
    return {0.5, 0.5, Anchor::center};
}

// Kept apart from the annotation positions because no anchor goes with the pair; the insets are
// larger and the same on all sides, 0.18 and 0.82.
std::pair<double, double> assistantWebcamPosition(Preset preset) {
    switch (preset) {
        case Preset::topLeft:
            return {0.18, 0.18};
        case Preset::topCenter:
            return {0.5, 0.18};
        case Preset::topRight:
            return {0.82, 0.18};
        case Preset::center:
            return {0.5, 0.5};
        case Preset::bottomLeft:
            return {0.18, 0.82};
        case Preset::bottomCenter:
            return {0.5, 0.82};
        case Preset::bottomRight:
            return {0.82, 0.82};
    }
    return {0.5, 0.5};
}

std::pair<double, double> assistantActionRange(const TimelineAssistantActionDraft& draft,
                                               double minimum, double duration) {
    // A negative duration counts as 0, which also keeps the bounds of the clamps below in order,
    // as std::clamp requires.
    const double end = std::max(duration, 0.0);
    const double start = std::clamp(draft.startTime.value_or(0), 0.0, end);
    const double finish =
        std::min(std::max(std::clamp(draft.endTime.value_or(0), 0.0, end), start + minimum), end);
    return {start, finish};
}

// Gives a value for the three overlay kinds only. The id is random, so the same draft built twice
// makes two separate annotations.
std::optional<TimelineAnnotation> assistantAnnotation(const TimelineAssistantActionDraft& draft,
                                                      const TimelineProject& project) {
    TimelineAnnotation annotation;
    switch (draft.kind) {
        case Kind::addLowerThird:
            annotation.kind = lowerThirdKind(draft);
            // The stacking orders are fixed per kind: 90 for a lower third, 95 for a title card
            // and 100 for a callout, so overlays of one kind share the same value.
            annotation.zOrder = 90;
            break;
        case Kind::addTitleCard:
            annotation.kind = titleCardKind(draft);
            annotation.zOrder = 95;
            break;
        case Kind::addCallout:
            annotation.kind = calloutKind(draft);
            annotation.zOrder = 100;
            break;
        default:
            return std::nullopt;
    }
    annotation.id = Uuid::random();
    std::tie(annotation.startTime, annotation.endTime) =
        assistantActionRange(draft, assistantOverlayMinimumDuration, project.duration);
    annotation.position = assistantAnnotationPosition(draft.kind, draft.positionPreset);
    annotation.entranceAnimation = TimelineAnnotationAnimation::defaultFade();
    annotation.exitAnimation = TimelineAnnotationAnimation::defaultFade();
    return annotation;
}

// Returns true once the operations have been sent to the store, and false, with the store
// untouched, for a kind that is not handled here. The result does not tell whether the store
// accepted an operation.
bool applyAssistantActionEdits(const TimelineAssistantActionDraft& draft,
                               TimelineEditorStore& store) {
    using Op = TimelineEditOperation;
    const TimelineProject& project = store.project();
    switch (draft.kind) {
        case Kind::setPlayhead:
            store.apply(Op::SetPlayhead{
                std::clamp(draft.time.value_or(0), 0.0, std::max(project.duration, 0.0))});
            return true;
        case Kind::addLowerThird:
        case Kind::addTitleCard:
        case Kind::addCallout:
            // The dereference holds because these three kinds are exactly the ones
            // assistantAnnotation builds. A new overlay kind has to be added in both switches.
            store.apply(Op::AddAnnotation{*assistantAnnotation(draft, project)});
            return true;
        case Kind::addSubtitleSegment: {
            const auto [start, end] =
                assistantActionRange(draft, assistantSubtitleMinimumDuration, project.duration);
            store.apply(Op::AddSubtitleSegment{start, end, textOr(draft.text, "Subtitle")});
            return true;
        }
        // A cut goes through the suggestion list instead of a direct edit: it is added as one more
        // suggestion and applied at once.
        case Kind::cutRange: {
            TimelineAutoEditSuggestion cut;
            cut.id = Uuid::random();
            cut.kind = TimelineAutoEditSuggestionKind::cut;
            std::tie(cut.start, cut.end) =
                assistantActionRange(draft, assistantSubtitleMinimumDuration, project.duration);
            cut.summary = draft.summary;
            cut.confidence = 0.95;
            // The new list starts as a copy of the present one, so the suggestions already there
            // are handed back along with the cut.
            std::vector<TimelineAutoEditSuggestion> suggestions = project.autoEditSuggestions;
            suggestions.push_back(cut);
            store.apply(Op::SetAutoEditSuggestions{std::move(suggestions)});
            // The cut is named only by its id, so the list that holds it has to be set first.
            store.apply(Op::ApplyAutoEditSuggestion{cut.id});
            return true;
        }
        // The layout is switched on before the position is set, so moving the webcam picture also
        // enables it. Without a preset it goes to the center.
        case Kind::setWebcamPipPosition: {
            const auto [x, y] =
                assistantWebcamPosition(draft.positionPreset.value_or(Preset::center));
            store.apply(Op::SetWebcamLayoutEnabled{true});
            store.apply(Op::SetWebcamPipPosition{x, y});
            return true;
        }
        // A missing or unrecognised shape name falls back to the rounded shape.
        case Kind::setWebcamPipShape: {
            const std::string shape(assistantWebcamShape(draft.text.value_or(""))
                                        .value_or(assistantWebcamShapeRounded));
            store.apply(Op::SetWebcamPipShape{shape});
            // Circle and square each fix the corner radius at one extreme, 1.0 or 0.0; the rounded
            // shape sends no radius of its own.
            if (shape == assistantWebcamShapeCircle) store.apply(Op::SetWebcamPipCornerRadius{1.0});
            if (shape == assistantWebcamShapeSquare) store.apply(Op::SetWebcamPipCornerRadius{0.0});
            return true;
        }
        // From here to the clip speed the optionals are dereferenced unchecked, so the draft must
        // carry the style preset, the subtitle position or the speed its kind needs, and a speed
        // change also needs a selected clip. Call this only with a draft checked for that.
        case Kind::applySubtitleStylePreset:
            store.apply(Op::ApplySubtitleStylePreset{*draft.subtitleStylePreset});
            return true;
        case Kind::setSubtitlePosition:
            store.apply(Op::SetSubtitlePosition{*draft.subtitlePosition});
            return true;
        case Kind::setSelectedClipSpeed:
            store.apply(Op::SetClipSpeed{*project.selectedClipID, *draft.numericValue});
            return true;
        // Each kind is listed without a default, so a compiler that warns about unhandled
        // enumerators can point out a new one.
        case Kind::undo:
        case Kind::redo:
        case Kind::editPlan:
        case Kind::suggestSmartTrim:
        case Kind::suggestFillerCuts:
        case Kind::suggestSpeedUpTyping:
        case Kind::transcribeSubtitles:
        case Kind::runRedactionOCR:
            return false;
    }
    return false;
}

// Covers more than applyAssistantActionEdits does: transcribeSubtitles and runRedactionOCR have a
// tab although that function returns false for them. An empty result means the kind has no tab of
// its own, as with a cut or a playhead move.
std::optional<InspectorTab> assistantAppliedActionTab(TimelineAssistantActionKind kind) {
    switch (kind) {
        case Kind::addLowerThird:
        case Kind::addTitleCard:
        case Kind::addCallout:
            return InspectorTab::annotations;
        case Kind::addSubtitleSegment:
        case Kind::applySubtitleStylePreset:
        case Kind::setSubtitlePosition:
        case Kind::transcribeSubtitles:
            return InspectorTab::subtitles;
        case Kind::setWebcamPipPosition:
        case Kind::setWebcamPipShape:
            return InspectorTab::camera;
        case Kind::runRedactionOCR:
            return InspectorTab::privacy;
        case Kind::undo:
        case Kind::redo:
        case Kind::editPlan:
        case Kind::setPlayhead:
        case Kind::cutRange:
        case Kind::setSelectedClipSpeed:
        case Kind::suggestSmartTrim:
        case Kind::suggestFillerCuts:
        case Kind::suggestSpeedUpTyping:
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace vexelo

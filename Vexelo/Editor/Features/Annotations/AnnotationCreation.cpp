/*
 * Turns a chosen annotation option into a finished annotation around the playhead and hands it to
 * the store as one edit. Data runs from the option to its starting kind, then through the given
 * preset or else the project's default preset, and last gets a time span and fades cut to the room
 * around the playhead. The texts and preset lookups of the overlays tab draw on the same table and
 * the same default lookup, so a button names the default preset a press would try. Much of the
 * code casts between option, preset category and variant index, so these three orders must stay
 * equal.
 */
#include "Vexelo/Editor/Features/Annotations/AnnotationCreation.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "Vexelo/Model/TimelineAnnotationStartingStyles.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

// The views point at string literals, so the accessors below can return them without a copy and
// callers may keep them.
struct KindOptionInfo {
    std::string_view raw;
    std::string_view title;
    std::string_view symbol;
    std::string_view summary;
};

// Rows are found by the enumerator's numeric value, so they must follow the order of
// AnnotationKindOption. Swapping two rows still compiles but gives both kinds each other's texts,
// and an option without a row would be read past the end.
constexpr KindOptionInfo kindOptionInfo[] = {
    {"titleCard", "Title Card", "textformat.size", "Centered text with background"},
    {"lowerThird", "Lower Third", "text.below.photo", "Name & title banner"},
    {"callout", "Callout", "bubble.left", "Arrow pointing to a region"},
    {"codeSnippet", "Code Snippet", "chevron.left.forwardslash.chevron.right",
     "Monospaced code block"},
    {"stepCounter", "Step Counter", "number.circle", "Numbered circle with label"},
    {"spotlight", "Spotlight", "scope", "Dim background around a focus area"},
};

const KindOptionInfo& info(AnnotationKindOption option) {
    return kindOptionInfo[static_cast<std::size_t>(option)];
}

// The result points into the project's own preset list and holds only while that list is
// unchanged. A missing id and an id without a match both give null, so callers treat a stale
// default like none.
const TimelineAnnotationPreset* projectPresetWithID(const TimelineProject& project,
                                                    const std::optional<Uuid>& id) {
    if (!id) return nullptr;
    for (const TimelineAnnotationPreset& preset : project.annotationPresets)
        if (preset.id == *id) return &preset;
    return nullptr;
}

}  // namespace

std::string_view annotationKindOptionRawValue(AnnotationKindOption option) {
    return info(option).raw;
}

// Compares the raw text exactly, case included: "callout" is found, "Callout" gives none.
std::optional<AnnotationKindOption> annotationKindOptionFromRawValue(std::string_view raw) {
    for (AnnotationKindOption option : allAnnotationKindOptions)
        if (info(option).raw == raw) return option;
    return std::nullopt;
}

std::string_view annotationKindOptionTitle(AnnotationKindOption option) {
    return info(option).title;
}

std::string_view annotationKindOptionSymbol(AnnotationKindOption option) {
    return info(option).symbol;
}

std::string_view annotationKindOptionSummary(AnnotationKindOption option) {
    return info(option).summary;
}

// The fixed article "a" works because each title in the table starts with a consonant; a kind
// titled with a vowel would need another wording.
std::string annotationKindOptionHelpText(AnnotationKindOption option) {
    return "Add a " + annotationPresetCategoryLowercaseTitle(annotationPresetCategory(option)) +
           " overlay at the playhead.";
}

std::string annotationPresetCategoryLowercaseTitle(TimelineAnnotationPresetCategory category) {
    std::string out(annotationPresetCategoryTitle(category));
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF, which a plain char can hold. Letters are changed byte by byte, which suits
    // the ASCII titles of the table.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

TimelineAnnotationPresetCategory annotationPresetCategory(AnnotationKindOption option) {
    return static_cast<TimelineAnnotationPresetCategory>(option);
}

TimelineAnnotationPresetCategory annotationPresetCategory(const TimelineAnnotationKind& kind) {
    // The index of the variant's active alternative is the category's number, so adding or moving
    // an alternative means changing both enums and the table with it.
    return static_cast<TimelineAnnotationPresetCategory>(kind.value.index());
}

std::string_view annotationPresetCategoryTitle(TimelineAnnotationPresetCategory category) {
    return info(static_cast<AnnotationKindOption>(category)).title;
}

// Starts from no value rather than 0, so negative step numbers count too: steps -5 and -3 give -2.
// Gaps are not filled: steps 2, 7 and 4 give 8.
std::int64_t nextAnnotationStepNumber(const TimelineProject& project) {
    std::optional<std::int64_t> largest;
    for (const TimelineAnnotation& annotation : project.annotations)
        if (const auto* step = std::get_if<StepCounterStyle>(&annotation.kind.value))
            largest = std::max(largest.value_or(step->stepNumber), step->stepNumber);
    return largest ? *largest + 1 : 1;
}

TimelineAnnotationKind startingAnnotationKind(AnnotationKindOption option,
                                              const TimelineProject& project) {
    switch (option) {
        case AnnotationKindOption::titleCard:
            return {startingTitleCardStyle()};
        case AnnotationKindOption::lowerThird:
            return {startingLowerThirdStyle()};
        case AnnotationKindOption::callout:
            return {startingCalloutStyle()};
        case AnnotationKindOption::codeSnippet:
            return {startingCodeSnippetStyle()};
        // The one kind whose start depends on the project; the others ignore the `project`
        // argument.
        case AnnotationKindOption::stepCounter: {
            StepCounterStyle style = startingStepCounterStyle();
            style.stepNumber = nextAnnotationStepNumber(project);
            return {style};
        }
        // Leaves the switch for the shared return below, which also gives the function a result
        // for a value outside the enum.
        case AnnotationKindOption::spotlight:
            break;
    }
    return {SpotlightStyle::defaultValue()};
}

// The anchor names the point of the content that is put on the position. A lower third rests its
// bottom edge at 0.85, so longer text grows up from that line, while a step counter keeps its
// top-left corner at 0.15, 0.15 whatever its size.
TimelineAnnotationPosition startingAnnotationPosition(AnnotationKindOption option) {
    using Anchor = TimelineAnnotationAnchor;
    switch (option) {
        case AnnotationKindOption::lowerThird:
            return {0.5, 0.85, Anchor::bottom};
        case AnnotationKindOption::callout:
            return {0.3, 0.3, Anchor::center};
        case AnnotationKindOption::stepCounter:
            return {0.15, 0.15, Anchor::topLeft};
        case AnnotationKindOption::titleCard:
        case AnnotationKindOption::codeSnippet:
        case AnnotationKindOption::spotlight:
            break;
    }
    return {0.5, 0.5, Anchor::center};
}

TimelineAnnotationKind applyingDefaultAnnotationPreset(const TimelineAnnotationKind& kind,
                                                       const TimelineProject& project) {
    const auto id = project.annotationDefaultPresets.presetID(annotationPresetCategory(kind));
    const TimelineAnnotationPreset* preset = projectPresetWithID(project, id);
    if (!preset) return kind;
    // A preset that yields no styled kind for this one also leaves it unchanged, so the caller
    // always gets a usable kind.
    return preset->kind.applyingStyle(kind).value_or(kind);
}

std::optional<std::string> kindDefaultPresetName(AnnotationKindOption option,
                                                 const TimelineProject& project) {
    const auto id = project.annotationDefaultPresets.presetID(annotationPresetCategory(option));
    if (const TimelineAnnotationPreset* preset = projectPresetWithID(project, id))
        return preset->name;
    return std::nullopt;
}

std::string annotationKindButtonSubtitle(AnnotationKindOption option,
                                         const TimelineProject& project) {
    if (auto name = kindDefaultPresetName(option, project)) return "Default: " + *name;
    return std::string(annotationKindOptionSummary(option));
}

std::vector<AnnotationPresetMenuSection> annotationPresetMenuSections(
    const TimelineProject& project, const std::vector<TimelineAnnotationPreset>& library) {
    std::vector<AnnotationPresetMenuSection> sections;
    for (AnnotationKindOption option : allAnnotationKindOptions) {
        AnnotationPresetMenuSection section{annotationPresetCategory(option), {}};
        // Generic, so that it takes both preset lists whatever their container type. It copies the
        // matches in list order, which makes the order of the two calls below the order of the
        // menu.
        const auto take = [&](const auto& list) {
            for (const TimelineAnnotationPreset& preset : list)
                if (preset.kind.category() == section.category) section.presets.push_back(preset);
        };
        take(project.annotationPresets);
        take(library);
        if (!section.presets.empty()) sections.push_back(std::move(section));
    }
    return sections;
}

std::optional<TimelineAnnotation> annotationWithID(const TimelineProject& project,
                                                   const std::optional<Uuid>& id) {
    if (!id) return std::nullopt;
    // The lane hands out copies, so the match is returned as one.
    for (const TimelineAnnotation& annotation : project.annotations)
        if (annotation.id == *id) return annotation;
    return std::nullopt;
}

TimelineAnnotation newAnnotationAtPlayhead(AnnotationKindOption option,
                                           const std::optional<TimelineAnnotationPreset>& preset,
                                           const TimelineProject& project, const Uuid& id) {
    const TimelineAnnotationKind built = startingAnnotationKind(option, project);
    std::optional<TimelineAnnotationKind> styled;
    if (preset) styled = preset->kind.applyingStyle(built);
    // Reached without a preset and also when the given one does not fit the kind. The default
    // lookup always returns a kind, so `styled` holds a value from here on and can be dereferenced
    // below.
    if (!styled) styled = applyingDefaultAnnotationPreset(built, project);

    // The duration is made finite and non-negative before the playhead is clamped to it, since
    // std::clamp needs a lower bound no greater than the upper one. A playhead that is not finite
    // counts as 0.
    const double duration = std::isfinite(project.duration) ? std::max(0.0, project.duration) : 0;
    const double playhead =
        std::isfinite(project.playhead) ? std::clamp(project.playhead, 0.0, duration) : 0;
    const TimelineAnnotationAnimation& fade = TimelineAnnotationAnimation::defaultFade();
    // Added where the user looks, it must be seen there: the fade-in runs before the playhead.
    // At the very end the annotation starts earlier rather than being too short to see or grab.
    const double start = std::min(std::max(0.0, playhead - fade.duration),
                                  std::max(0.0, duration - minimumNewAnnotationLength));
    // The project's duration caps the end: in a 60 s project with the playhead at 58, the
    // annotation ends at 60 instead of 61.
    const double end = std::max(std::min(duration, playhead + newAnnotationLength),
                                std::min(duration, start + minimumNewAnnotationLength));
    // An animation squeezed into the room left between the playhead and the annotation's edge.
    const auto fitted = [&fade](double room) {
        // Without room the result is a default-constructed animation, not a fade of zero length.
        if (room <= 0) return TimelineAnnotationAnimation{};
        TimelineAnnotationAnimation animation = fade;
        animation.duration = std::min(fade.duration, room);
        return animation;
    };

    TimelineAnnotation annotation;
    annotation.id = id;
    annotation.kind = std::move(*styled);
    annotation.startTime = start;
    annotation.endTime = end;
    annotation.position = startingAnnotationPosition(option);
    // The entrance may use only the time before the playhead and the exit only the time after it,
    // so neither fade covers the playhead itself. With the playhead at 0.1 and a fade of 0.3 s,
    // the start is 0 and the entrance lasts 0.1 s.
    annotation.entranceAnimation = fitted(playhead - start);
    annotation.exitAnimation = fitted(end - playhead);
    annotation.zOrder = newAnnotationZOrder;
    return annotation;
}

// The random id is made here and passed in, so newAnnotationAtPlayhead depends on its arguments
// alone. The annotation is built in full from the current project before the edit is applied.
void addAnnotationAtPlayhead(TimelineEditorStore& store, AnnotationKindOption option,
                             const std::optional<TimelineAnnotationPreset>& preset) {
    store.apply(TimelineEditOperation::AddAnnotation{
        newAnnotationAtPlayhead(option, preset, store.project(), Uuid::random())});
}

}  // namespace vexelo

#pragma once

// Adding annotations from the overlays tab: the six kinds the "Add Annotation" card offers, the
// look and place each starts with, the project's default preset per kind, the sections of the
// "From Preset" menu and the annotation a press adds at the playhead.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Vexelo/Model/TimelineAnnotation.h"
#include "Vexelo/Model/TimelineAnnotationPreset.h"

namespace vexelo {

class TimelineEditorStore;
struct TimelineProject;

// In the order of the annotation kinds and of the preset categories.
enum class AnnotationKindOption {
    titleCard,
    lowerThird,
    callout,
    codeSnippet,
    stepCounter,
    spotlight
};

inline constexpr std::array<AnnotationKindOption, 6> allAnnotationKindOptions{
    AnnotationKindOption::titleCard,   AnnotationKindOption::lowerThird,
    AnnotationKindOption::callout,     AnnotationKindOption::codeSnippet,
    AnnotationKindOption::stepCounter, AnnotationKindOption::spotlight};

std::string_view annotationKindOptionRawValue(AnnotationKindOption option);
std::optional<AnnotationKindOption> annotationKindOptionFromRawValue(std::string_view raw);
// "Title Card" … "Spotlight", as the preset categories are titled.
std::string_view annotationKindOptionTitle(AnnotationKindOption option);
// The card's symbol name (an icon of the application's symbol set).
std::string_view annotationKindOptionSymbol(AnnotationKindOption option);
std::string_view annotationKindOptionSummary(AnnotationKindOption option);
// "Add a lower third overlay at the playhead."
std::string annotationKindOptionHelpText(AnnotationKindOption option);

TimelineAnnotationPresetCategory annotationPresetCategory(AnnotationKindOption option);
TimelineAnnotationPresetCategory annotationPresetCategory(const TimelineAnnotationKind& kind);
std::string_view annotationPresetCategoryTitle(TimelineAnnotationPresetCategory category);
// "title card", as texts name the kind inside a sentence.
std::string annotationPresetCategoryLowercaseTitle(TimelineAnnotationPresetCategory category);

// One more than the largest step number among the project's step counters; 1 without any.
std::int64_t nextAnnotationStepNumber(const TimelineProject& project);
// The kind's starting look and content (a step counter numbered on from the project's).
TimelineAnnotationKind startingAnnotationKind(AnnotationKindOption option,
                                              const TimelineProject& project);
TimelineAnnotationPosition startingAnnotationPosition(AnnotationKindOption option);

// The kind with the look of its category's default project preset put in; unchanged when the
// category has no default or its id names no project preset.
TimelineAnnotationKind applyingDefaultAnnotationPreset(const TimelineAnnotationKind& kind,
                                                       const TimelineProject& project);
// The name of the option's default project preset; library presets are never defaults.
std::optional<std::string> kindDefaultPresetName(AnnotationKindOption option,
                                                 const TimelineProject& project);
// The subtitle of the option's button: "Default: <name>", else the summary.
std::string annotationKindButtonSubtitle(AnnotationKindOption option,
                                         const TimelineProject& project);

// One section of the "From Preset" menu: the offered presets of one category, project presets
// first. Categories without presets have no section.
struct AnnotationPresetMenuSection {
    TimelineAnnotationPresetCategory category;
    std::vector<TimelineAnnotationPreset> presets;
};
std::vector<AnnotationPresetMenuSection> annotationPresetMenuSections(
    const TimelineProject& project, const std::vector<TimelineAnnotationPreset>& library);

// A copy of the project's annotation with this id; the selected one is the annotation of
// `selectedAnnotationID`, when one has it.
std::optional<TimelineAnnotation> annotationWithID(const TimelineProject& project,
                                                   const std::optional<Uuid>& id);

// Shortest span a new annotation gets, also at the project's end.
inline constexpr double minimumNewAnnotationLength = 0.1;
inline constexpr double newAnnotationLength = 3.0;
inline constexpr std::int64_t newAnnotationZOrder = 100;

// The annotation a press adds: shown in full at the playhead and for up to three seconds after
// it, at the kind's place, with its starting look overlaid by `preset` (when of the option's
// category) or else by the category's default preset. Its entrance fades in before the
// playhead; where the project's start or end leaves less room, that fade is shortened (none
// at all when no room is left). Near the end it keeps the shortest span by starting earlier.
TimelineAnnotation newAnnotationAtPlayhead(AnnotationKindOption option,
                                           const std::optional<TimelineAnnotationPreset>& preset,
                                           const TimelineProject& project, const Uuid& id);
// Adds it as one edit; the new annotation becomes the selected one.
void addAnnotationAtPlayhead(TimelineEditorStore& store, AnnotationKindOption option,
                             const std::optional<TimelineAnnotationPreset>& preset = std::nullopt);

}  // namespace vexelo

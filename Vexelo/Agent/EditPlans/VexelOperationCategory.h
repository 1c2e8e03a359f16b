/*
 * Names the groups that catalogue rows are filed under and ties each group to the text it is
 * written as. The enum fixes the order and the trait table the spelling, so a new category needs
 * an entry in both.
 */
#pragma once

// The 16 categories of the operation catalogue, in the order the catalogue lists them.

#include <string_view>

#include "Vexelo/Foundation/Enum.h"

namespace vexelo {

enum class VexelOperationCategory {
    project,
    clips,
    transitions,
    annotations,
    annotationPresets,
    chapters,
    subtitles,
    visualAssets,
    zoom,
    cursor,
    webcam,
    background,
    privacy,
    audio,
    overlays,
    suggestions,
};

template <>
struct EnumTraits<VexelOperationCategory> {
    static constexpr std::string_view name = "VexelOperationCategory";
    // A catalogue row holds its category as a string, and describeOperations takes its category
    // filter as a string too, so these texts are outward-facing. Each one equals its enumerator's
    // name and stands in the enum's order.
    static constexpr EnumCase<VexelOperationCategory> cases[] = {
        {VexelOperationCategory::project, "project"},
        {VexelOperationCategory::clips, "clips"},
        {VexelOperationCategory::transitions, "transitions"},
        {VexelOperationCategory::annotations, "annotations"},
        {VexelOperationCategory::annotationPresets, "annotationPresets"},
        {VexelOperationCategory::chapters, "chapters"},
        {VexelOperationCategory::subtitles, "subtitles"},
        {VexelOperationCategory::visualAssets, "visualAssets"},
        {VexelOperationCategory::zoom, "zoom"},
        {VexelOperationCategory::cursor, "cursor"},
        {VexelOperationCategory::webcam, "webcam"},
        {VexelOperationCategory::background, "background"},
        {VexelOperationCategory::privacy, "privacy"},
        {VexelOperationCategory::audio, "audio"},
        {VexelOperationCategory::overlays, "overlays"},
        {VexelOperationCategory::suggestions, "suggestions"},
    };
};

}  // namespace vexelo

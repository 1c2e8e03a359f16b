#pragma once

// Keys of the inspector's collapsible sections. One set of expanded keys belongs to the editor
// window, so a section keeps its state across tab switches and the others are left alone.

#include <set>
#include <string_view>

#include "Vexelo/Foundation/Enum.h"

namespace vexelo {

enum class InspectorDisclosureSectionID {
    cameraStyle,
    greenScreenAdvanced,
    audioAdvanced,
    audioMusicLibrary,
    audioSoundEffects,
    screenPreviewDetails,
    privacyDetectionDetails,
    zoomKeyframes,
};

template <>
struct EnumTraits<InspectorDisclosureSectionID> {
    static constexpr std::string_view name = "InspectorDisclosureSectionID";
    static constexpr EnumCase<InspectorDisclosureSectionID> cases[] = {
        {InspectorDisclosureSectionID::cameraStyle, "cameraStyle"},
        {InspectorDisclosureSectionID::greenScreenAdvanced, "greenScreenAdvanced"},
        {InspectorDisclosureSectionID::audioAdvanced, "audioAdvanced"},
        {InspectorDisclosureSectionID::audioMusicLibrary, "audioMusicLibrary"},
        {InspectorDisclosureSectionID::audioSoundEffects, "audioSoundEffects"},
        {InspectorDisclosureSectionID::screenPreviewDetails, "screenPreviewDetails"},
        {InspectorDisclosureSectionID::privacyDetectionDetails, "privacyDetectionDetails"},
        {InspectorDisclosureSectionID::zoomKeyframes, "zoomKeyframes"},
    };
};

using InspectorDisclosureSectionSet = std::set<InspectorDisclosureSectionID>;

// Removes the key when present and inserts it otherwise; the other keys stay as they are.
void toggleInspectorSection(InspectorDisclosureSectionSet& expanded,
                            InspectorDisclosureSectionID section);

inline bool isInspectorSectionExpanded(const InspectorDisclosureSectionSet& expanded,
                                       InspectorDisclosureSectionID section) {
    return expanded.contains(section);
}

}  // namespace vexelo

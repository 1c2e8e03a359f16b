#pragma once

// The inspector's tabs: their texts, their symbols and the order of the rail.

#include <span>
#include <string_view>

#include "Vexelo/Foundation/Enum.h"

namespace vexelo {

struct TimelineProject;

enum class InspectorTab {
    background,
    media,
    info,
    zoom,
    camera,
    audio,
    subtitles,
    cursor,
    privacy,
    annotations,
    keyboardOverlay,
    animation,
    ide,
};

template <>
struct EnumTraits<InspectorTab> {
    static constexpr std::string_view name = "InspectorTab";
    static constexpr EnumCase<InspectorTab> cases[] = {
        {InspectorTab::background, "background"},
        {InspectorTab::media, "media"},
        {InspectorTab::info, "info"},
        {InspectorTab::zoom, "zoom"},
        {InspectorTab::camera, "camera"},
        {InspectorTab::audio, "audio"},
        {InspectorTab::subtitles, "subtitles"},
        {InspectorTab::cursor, "cursor"},
        {InspectorTab::privacy, "privacy"},
        {InspectorTab::annotations, "annotations"},
        {InspectorTab::keyboardOverlay, "keyboardOverlay"},
        {InspectorTab::animation, "animation"},
        {InspectorTab::ide, "ide"},
    };
};

// Every tab in the order the rail shows them, which is not the order of declaration.
std::span<const InspectorTab> allInspectorTabs();

std::string_view inspectorTabTitle(InspectorTab tab);
// The name of the tab's symbol picture.
std::string_view inspectorTabSymbolName(InspectorTab tab);
// What the tab's rail button says when the pointer rests on it.
std::string_view inspectorTabHelpText(InspectorTab tab);

// The captured-activity tab is offered only while the project holds editor, browser or agent
// events; every other tab always.
bool isInspectorTabAvailable(const TimelineProject& project, InspectorTab tab);

}  // namespace vexelo

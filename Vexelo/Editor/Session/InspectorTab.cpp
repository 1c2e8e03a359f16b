/*
 * Holds the inspector tabs' fixed rail order, titles, help texts and symbol names, plus the one
 * rule that depends on the project. The texts are string literals, so the returned views stay
 * valid for the whole run. A new tab needs its enumerator and name in the header, then a place in
 * the rail order and a case in each of the three switches here.
 */
#include "Vexelo/Editor/Session/InspectorTab.h"

#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

namespace {

// Nothing ties this array to the enum's size: a tab left out still compiles but is absent from
// allInspectorTabs.
constexpr InspectorTab inspectorRailOrder[] = {
    InspectorTab::background, InspectorTab::zoom,
    InspectorTab::camera,     InspectorTab::keyboardOverlay,
    InspectorTab::cursor,     InspectorTab::privacy,
    InspectorTab::media,      InspectorTab::audio,
    InspectorTab::subtitles,  InspectorTab::annotations,
    InspectorTab::animation,  InspectorTab::ide,
    InspectorTab::info,
};

}  // namespace

// The span views static storage, so callers may keep it. It includes ide even for a project where
// isInspectorTabAvailable refuses that tab.
std::span<const InspectorTab> allInspectorTabs() {
    return inspectorRailOrder;
}

// Titles are display text and can differ from the enumerator: annotations reads "Overlays" and ide
// reads "Extensions". They are separate from the EnumTraits names.
std::string_view inspectorTabTitle(InspectorTab tab) {
    // There is no default case, so a compiler that checks enum switches can report a tab without a
    // title.
    switch (tab) {
        case InspectorTab::background:
            return "Background";
        case InspectorTab::media:
            return "Media";
        case InspectorTab::info:
            return "Info";
        case InspectorTab::zoom:
            return "Zoom";
        case InspectorTab::camera:
            return "Camera";
        case InspectorTab::audio:
            return "Audio";
        case InspectorTab::subtitles:
            return "Subtitles";
        case InspectorTab::cursor:
            return "Cursor";
        case InspectorTab::privacy:
            return "Privacy";
        case InspectorTab::annotations:
            return "Overlays";
        case InspectorTab::keyboardOverlay:
            return "Keyboard";
        case InspectorTab::animation:
            return "Animation";
        case InspectorTab::ide:
            return "Extensions";
    }
    // Reached only by a value that matches no enumerator; the result is then an empty view.
    return {};
}

std::string_view inspectorTabHelpText(InspectorTab tab) {
    switch (tab) {
        case InspectorTab::background:
            return "Edit the output background and canvas styling.";
        case InspectorTab::zoom:
            return "Add and edit screen zooms and reframes.";
        case InspectorTab::camera:
            return "Edit the camera overlay and timed camera layouts.";
        case InspectorTab::keyboardOverlay:
            return "Show captured keystrokes in the output.";
        case InspectorTab::cursor:
            return "Control cursor appearance, movement, and click effects.";
        case InspectorTab::privacy:
            return "Find, redact, and replace sensitive on-screen text.";
        case InspectorTab::media:
            return "Import, append, and insert media on the timeline.";
        case InspectorTab::audio:
            return "Mix audio and apply audio processing.";
        case InspectorTab::subtitles:
            return "Generate, edit, and style subtitle cues.";
        case InspectorTab::annotations:
            return "Add and edit overlay graphics and annotations.";
        case InspectorTab::animation:
            return "Add transitions, 3D punch, and emphasis effects.";
        case InspectorTab::ide:
            return "Review editor and browser activity from the recording.";
        case InspectorTab::info:
            return "Review project and selected-item details.";
    }
    return {};
}

// These strings name pictures and are not text to show, so they must be spelled exactly as the
// picture is named.
std::string_view inspectorTabSymbolName(InspectorTab tab) {
    switch (tab) {
        case InspectorTab::background:
            return "photo.on.rectangle";
        case InspectorTab::media:
            return "rectangle.stack";
        case InspectorTab::info:
            return "info.circle";
        case InspectorTab::zoom:
            return "plus.magnifyingglass";
        case InspectorTab::camera:
            return "camera";
        case InspectorTab::audio:
            return "speaker.wave.2";
        case InspectorTab::subtitles:
            return "captions.bubble";
        case InspectorTab::cursor:
            return "cursorarrow";
        case InspectorTab::privacy:
            return "hand.raised.circle";
        case InspectorTab::annotations:
            return "square.on.square";
        case InspectorTab::keyboardOverlay:
            return "keyboard";
        case InspectorTab::animation:
            return "point.topleft.down.curvedto.point.bottomright.up";
        case InspectorTab::ide:
            return "puzzlepiece.extension";
    }
    return {};
}

// One event in any of the three lists is enough. TimelineEditorObservers uses the same test to
// move a selection of ide on to info when there is nothing to show.
bool isInspectorTabAvailable(const TimelineProject& project, InspectorTab tab) {
    if (tab != InspectorTab::ide) return true;
    return !project.ideEvents.empty() || !project.browserEvents.empty() ||
           !project.agentEvents.empty();
}

}  // namespace vexelo

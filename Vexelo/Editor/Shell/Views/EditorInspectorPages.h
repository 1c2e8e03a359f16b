#pragma once

// The inspector's page of each tab, made when the tab is first shown.

#include <functional>
#include <optional>
#include <string>

#include "Vexelo/Editor/Inspector/InspectorDisclosureSectionID.h"
#include "Vexelo/Editor/Session/EditorContext.h"

class QMimeData;
class QWidget;

namespace vexelo {

class PrivacyInspector;
class SubtitlesTab;
class VisualAssetEditorActions;
struct ActivityTabState;
struct BackgroundTabState;
struct CameraInspectorState;
struct SubtitleScriptCardState;
struct TimelineClipTransition;

// What the pages are built over, beside the context; the editor view owns them and they outlive
// the pages.
struct EditorInspectorPageModels {
    VisualAssetEditorActions& assetActions;
    CameraInspectorState& cameraTab;
    // The open disclosure sections, which every card shares.
    InspectorDisclosureSectionSet& expandedSections;
    // Present only with the store's analyses.
    PrivacyInspector* privacy = nullptr;
    SubtitlesTab* subtitles = nullptr;
    SubtitleScriptCardState& subtitleScript;
    // A picture dropped on the Background page.
    std::function<bool(const QMimeData&)> dropBackgroundImage;
    // The Background tab's fields beside the project.
    BackgroundTabState* backgroundTab = nullptr;
    // The time the preview shows.
    std::function<double()> previewTime;
    // Plays the project's click sound once, and the last failed sound preview's message.
    std::function<void()> previewClickSound;
    // Plays a transition's sound once.
    std::function<void(const TimelineClipTransition&)> previewTransitionSound;
    std::function<std::optional<std::string>()> soundPreviewError;
    // The Media tab's buttons: the window's movie import and segment recording, and the seek
    // of the preview's players.
    std::function<void()> importMedia;
    std::function<void()> recordSegment;
    std::function<void(double time, bool playing)> seekPlayers;
    // The Extensions tab's collapsed sections and selected rows.
    ActivityTabState* activityTab = nullptr;
};

// The page `tab` shows: the tab's cards, or a placeholder that says what is missing.
QWidget* makeInspectorPage(InspectorTab tab, EditorContext& context,
                           EditorInspectorPageModels& models);

// Tells the page of `tab` made by makeInspectorPage that the preview shows another time; the
// pages that show the preview time read it again.
void showPreviewTimeOnPage(InspectorTab tab, QWidget& page);

}  // namespace vexelo

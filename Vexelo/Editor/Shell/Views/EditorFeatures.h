#pragma once

// The editor's features, each made over the editor's context and answering for its own parts,
// and the three dispatchers that ask them by kind: a lane kind's view, a tab's page, a layer over
// the preview. The editor view owns one; the features outlive every view they make.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Vexelo/Editor/Session/EditorContext.h"

class QWidget;

namespace vexelo {

class PreviewCanvasView;
class TimelineAssistantController;
class TimelineAssistantPanel;
class TimelineCanvasView;
struct EditorKeyContext;
struct PerformanceOverlayFigures;
struct PostRecordingJob;
struct PreviewFeatureOptions;
struct TimelineEditorState;

class EditorFeatures {
public:
    explicit EditorFeatures(EditorContext& context);
    ~EditorFeatures();

    EditorFeatures(const EditorFeatures&) = delete;
    EditorFeatures& operator=(const EditorFeatures&) = delete;

    // Gives `canvas` the view of each lane kind that has one; the canvas paints the others.
    void placeLaneViews(TimelineCanvasView& canvas);
    // The page `tab` shows: the tab's cards, or a placeholder that says what is missing.
    QWidget* makePage(InspectorTab tab);
    // Lays the layers over the preview's picture in their stacking order, under the webcam's
    // picture, and again where the picture is shown after each new picture and each resize of
    // the preview, at the picture's time (`previewTime` before the first picture).
    void makeCanvasLayers(PreviewCanvasView& preview, std::function<double()> previewTime);

    // What the features add to the preview, the keys and the performance badge.
    void addPreviewOptions(PreviewFeatureOptions& options);
    void addKeys(EditorKeyContext& keys);
    void addPerformanceFigures(PerformanceOverlayFigures& figures) const;
    // The preview shows another time; the editor is on screen for the first time; the editor
    // left the screen.
    void previewTimeShown();
    void editorAppeared();
    void editorDisappeared();

    // The editor's assistant, which starts the transcription and the secret scan of their tabs
    // and shows their state. `updateState` changes the session state and lets the editor catch
    // up; `sendUsageEvent` (may be empty) sends an event with its "reason".
    void makeAssistant(
        std::function<void(const std::function<void(TimelineEditorState&)>&)> updateState,
        std::function<void(const std::string& event, const std::string& reason)> sendUsageEvent);
    TimelineAssistantController& assistant();
    // The assistant's panel, after makeAssistant, for a recording made by `job` when given.
    TimelineAssistantPanel* makeAssistantPanel(QWidget* parent,
                                               const std::optional<PostRecordingJob>& job);

private:
    void placeCanvasLayers(PreviewCanvasView& preview, double previewTime);

    struct List;
    std::unique_ptr<List> m;
};

}  // namespace vexelo

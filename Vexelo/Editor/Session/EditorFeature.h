#pragma once

// What every feature of the editor answers beside its lanes, its page and its layers (which the
// editor's dispatchers ask of the feature by kind): its part of the preview's options, of the
// editor's keys and of the performance badge, and what it does when the preview shows another
// time or the editor first appears. Each answer does nothing unless the feature has one.

#include <functional>
#include <memory>

class QImage;
class QMimeData;

namespace vexelo {

class PrivacyInspector;
class PrivacyRegionAnalysis;
class SharedTimelinePreviewCache;
struct EditorKeyContext;
struct PerformanceOverlayFigures;

// What the features give the preview.
struct PreviewFeatureOptions {
    // Shows the camera inspector when a drag selects the layout segment it moves.
    std::function<void()> focusCameraInspector;
    // A drop of files on the preview: whether it was taken. None: the preview takes no drops.
    std::function<bool(const QMimeData&)> dropFiles;
    // The privacy tab, when the editor has one; removals then go through it.
    PrivacyInspector* privacy = nullptr;
    // Follows the text under a freshly drawn rectangle, when given.
    PrivacyRegionAnalysis* regionAnalysis = nullptr;
    // The window's processed camera frames, which the picture's camera goes through.
    std::shared_ptr<SharedTimelinePreviewCache> cameraFrames;
};

class EditorFeature {
public:
    virtual ~EditorFeature() = default;

    virtual void addPreviewOptions(PreviewFeatureOptions&) {}
    virtual void addKeys(EditorKeyContext&) {}
    virtual void addPerformanceFigures(PerformanceOverlayFigures&) const {}
    // The preview shows another time.
    virtual void previewTimeShown() {}
    // The preview shows a new picture (or the first).
    virtual void previewPictureShown(const QImage&) {}
    // The editor is on screen for the first time.
    virtual void editorAppeared() {}
};

}  // namespace vexelo

#pragma once

#include <QWidget>
#include <functional>

#include "Vexelo/Editor/Features/Annotations/Views/AnimationEditorPalette.h"
#include "Vexelo/Model/TimelineAnnotation.h"

namespace vexelo {

class AnimationPreviewRow;
class OverlayAnimationEditor;

// The animation part of the annotation inspector: "Entrance" and "Exit" editors offering all
// eight kinds, then the "In"/"Out" previews. A change hands back the annotation as shown with
// only that one animation replaced, for the owner to apply as one `updateAnnotation` edit.
class AnnotationAnimationSection : public QWidget {
    Q_OBJECT

public:
    using UpdateHandler = std::function<void(const TimelineAnnotation&)>;

    AnnotationAnimationSection(
        const TimelineAnnotation& annotation, UpdateHandler onUpdate,
        const AnimationEditorPalette& theme = AnimationEditorPalette::current(),
        QWidget* parent = nullptr);

    // The owner shows the stored annotation again after each applied edit.
    void setAnnotation(const TimelineAnnotation& annotation);
    void setTheme(const AnimationEditorPalette& theme);

    OverlayAnimationEditor* entranceEditor() const { return m_entrance; }
    OverlayAnimationEditor* exitEditor() const { return m_exit; }
    AnimationPreviewRow* previewRow() const { return m_previews; }

private:
    TimelineAnnotation m_annotation;
    UpdateHandler m_onUpdate;
    OverlayAnimationEditor* m_entrance = nullptr;
    OverlayAnimationEditor* m_exit = nullptr;
    AnimationPreviewRow* m_previews = nullptr;
};

}  // namespace vexelo

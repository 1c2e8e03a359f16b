/*
 * Joins two animation editors and a preview row around one stored copy of an annotation. An
 * editor's change goes out through the update handler as a whole annotation; the copy, the editors
 * and the previews change only when setAnnotation is called with the result.
 */
#include "Vexelo/Editor/Features/Annotations/Views/AnnotationAnimationSection.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <vector>

#include "Vexelo/Editor/Features/Annotations/Views/AnimationPreviewRow.h"
#include "Vexelo/Editor/Features/Annotations/Views/OverlayAnimationEditor.h"

namespace vexelo {

AnnotationAnimationSection::AnnotationAnimationSection(const TimelineAnnotation& annotation,
                                                       UpdateHandler onUpdate,
                                                       const AnimationEditorPalette& theme,
                                                       QWidget* parent)
    : QWidget(parent), m_annotation(annotation), m_onUpdate(std::move(onUpdate)) {
    // Both editors are given the same list, in the order of the shared constant.
    const std::vector<TimelineAnnotationAnimationKind> kinds(
        allTimelineAnnotationAnimationKinds.begin(), allTimelineAnnotationAnimationKinds.end());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_entrance = new OverlayAnimationEditor(
        "Entrance", annotation.entranceAnimation, kinds,
        [this](const TimelineAnnotationAnimation& animation) {
            // Copied when the edit happens, not when the editor is made, so the other fields are
            // those last passed to setAnnotation. If the exit was changed and shown since, this
            // entrance edit carries the new exit along.
            TimelineAnnotation updated = m_annotation;
            updated.entranceAnimation = animation;
            // The handler may be empty, and calling an empty std::function would throw.
            if (m_onUpdate) m_onUpdate(updated);
        },
        theme, this);
    m_exit = new OverlayAnimationEditor(
        "Exit", annotation.exitAnimation, kinds,
        [this](const TimelineAnnotationAnimation& animation) {
            TimelineAnnotation updated = m_annotation;
            updated.exitAnimation = animation;
            if (m_onUpdate) m_onUpdate(updated);
        },
        theme, this);
    m_previews = new AnimationPreviewRow(annotation.entranceAnimation, annotation.exitAnimation,
                                         theme, this);
    layout->addWidget(m_entrance);
    layout->addWidget(m_exit);
    layout->addWidget(m_previews, 0, Qt::AlignHCenter);
}

void AnnotationAnimationSection::setAnnotation(const TimelineAnnotation& annotation) {
    // The copy has to follow each shown annotation, because the next edit is built on it; a stale
    // copy would write old values back over newer ones.
    m_annotation = annotation;
    m_entrance->setAnimation(annotation.entranceAnimation);
    m_exit->setAnimation(annotation.exitAnimation);
    m_previews->setAnimations(annotation.entranceAnimation, annotation.exitAnimation);
}

void AnnotationAnimationSection::setTheme(const AnimationEditorPalette& theme) {
    m_entrance->setTheme(theme);
    m_exit->setTheme(theme);
    m_previews->setTheme(theme);
}

}  // namespace vexelo

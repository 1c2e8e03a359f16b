/*
 * Builds the widgets the asset cards need, asking the factory in the shared views first and
 * falling back to a local choice when that std::function is empty. Each call returns one widget
 * made for the given parent.
 */
#include "Vexelo/TimelineEditor/Views/AssetInspector/AssetInspectorSharedViews.h"

#include <QWidget>
#include <vector>

#include "Vexelo/TimelineEditor/Views/AnnotationAnimation/OverlayAnimationEditor.h"

namespace vexelo {

QWidget* makeSVGImageView(const AssetInspectorSharedViews& sharedViews,
                          const std::filesystem::path& file, QSize targetSize, SVGContentMode mode,
                          QWidget* placeholder, QWidget* parent) {
    if (sharedViews.svgImageView)
        return sharedViews.svgImageView(file, targetSize, mode, placeholder, parent);
    // Without a factory the file, size and mode go unused. The placeholder moves under `parent`,
    // which then owns it as Qt parents own their children.
    placeholder->setParent(parent);
    return placeholder;
}

QWidget* makeAnimationEditor(const AssetInspectorSharedViews& sharedViews, const QString& title,
                             const TimelineAnnotationAnimation& animation,
                             std::function<void(const TimelineAnnotationAnimation&)> onChange,
                             QWidget* parent) {
    if (sharedViews.animationEditor)
        return sharedViews.animationEditor(title, animation, std::move(onChange), parent);
    // The fallback editor is handed its animation kinds explicitly, so a new kind has to be added
    // here to be offered by it.
    std::vector<TimelineAnnotationAnimationKind> kinds = {
        TimelineAnnotationAnimationKind::none,   TimelineAnnotationAnimationKind::fade,
        TimelineAnnotationAnimationKind::slide,  TimelineAnnotationAnimationKind::slideFade,
        TimelineAnnotationAnimationKind::scale,  TimelineAnnotationAnimationKind::pop,
        TimelineAnnotationAnimationKind::bounce, TimelineAnnotationAnimationKind::blur};
    return new OverlayAnimationEditor(title, animation, std::move(kinds), std::move(onChange),
                                      AnimationEditorPalette::current(), parent);
}

}  // namespace vexelo

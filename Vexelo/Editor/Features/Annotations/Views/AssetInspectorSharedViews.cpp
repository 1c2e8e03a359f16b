/*
 * Chooses, for each shared piece, between the factory held in AssetInspectorSharedViews and the
 * built-in widget. Each factory is tested on its own, so replacing one leaves the other at its
 * default.
 */
#include "Vexelo/Editor/Features/Annotations/Views/AssetInspectorSharedViews.h"

#include <QWidget>

#include "Vexelo/Editor/Features/Annotations/Views/CanvasAssetAnimationEditor.h"
#include "Vexelo/Editor/Features/Annotations/Views/TimelineSVGImageView.h"

namespace vexelo {

QWidget* makeSVGImageView(const AssetInspectorSharedViews& sharedViews,
                          const std::filesystem::path& file, QSize targetSize,
                          TimelineSVGContentMode mode, QWidget* placeholder, QWidget* parent) {
    if (sharedViews.svgImageView)
        return sharedViews.svgImageView(file, targetSize, mode, placeholder, parent);
    return new TimelineSVGImageView(
        file, QSizeF(targetSize), mode,
        [placeholder](QWidget* view) {
            // The placeholder gets its parent only when the view asks for it, and it must not be
            // null by then. The function hands back the same widget each time, so it can serve one
            // view only.
            placeholder->setParent(view);
            return placeholder;
        },
        parent);
}

QWidget* makeAnimationEditor(const AssetInspectorSharedViews& sharedViews, const QString& title,
                             const TimelineAnnotationAnimation& animation,
                             std::function<void(const TimelineAnnotationAnimation&)> onChange,
                             QWidget* parent) {
    if (sharedViews.animationEditor)
        return sharedViews.animationEditor(title, animation, std::move(onChange), parent);
    return new CanvasAssetAnimationEditor(title, animation, std::move(onChange), parent);
}

}  // namespace vexelo

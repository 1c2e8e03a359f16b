#pragma once

// The pieces the asset cards take from the shared overlay views: the SVG picture view and the
// animation settings editor. A factory given here replaces the shared view (a test's stand-in);
// without one the cards use TimelineSVGImageView and CanvasAssetAnimationEditor.

#include <QSize>
#include <QString>
#include <filesystem>
#include <functional>

#include "Vexelo/Editor/Features/Annotations/Views/TimelineSVGImageView.h"
#include "Vexelo/Model/TimelineAnnotationAnimation.h"

class QWidget;

namespace vexelo {

struct AssetInspectorSharedViews {
    // A view of the SVG file rendered at `targetSize`, showing `placeholder` (which it takes
    // over) until the picture is ready.
    std::function<QWidget*(const std::filesystem::path& file, QSize targetSize,
                           TimelineSVGContentMode mode, QWidget* placeholder, QWidget* parent)>
        svgImageView;
    // The editor of one entrance or exit animation; each change hands the whole new animation
    // to `onChange`.
    std::function<QWidget*(const QString& title, const TimelineAnnotationAnimation& animation,
                           std::function<void(const TimelineAnnotationAnimation&)> onChange,
                           QWidget* parent)>
        animationEditor;
};

// The SVG view and the animation editor of the shared views, or the overlay views'.
QWidget* makeSVGImageView(const AssetInspectorSharedViews& sharedViews,
                          const std::filesystem::path& file, QSize targetSize,
                          TimelineSVGContentMode mode, QWidget* placeholder, QWidget* parent);
QWidget* makeAnimationEditor(const AssetInspectorSharedViews& sharedViews, const QString& title,
                             const TimelineAnnotationAnimation& animation,
                             std::function<void(const TimelineAnnotationAnimation&)> onChange,
                             QWidget* parent);

}  // namespace vexelo

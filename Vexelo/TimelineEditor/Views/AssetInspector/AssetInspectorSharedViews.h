#pragma once

// The pieces the asset cards take from the shared overlay views: the SVG picture view and the
// animation settings editor. The cards ask these factories for them, so the editor can hand in
// the views it uses everywhere; without one the cards fall back to what is said below.

#include <QSize>
#include <QString>
#include <filesystem>
#include <functional>

#include "Vexelo/Model/TimelineAnnotationAnimation.h"

class QWidget;

namespace vexelo {

enum class SVGContentMode { fit, fill };

struct AssetInspectorSharedViews {
    // A view of the SVG file rendered at `targetSize`, showing `placeholder` (which it takes
    // over) until the picture is ready. Without a factory the placeholder itself is shown.
    std::function<QWidget*(const std::filesystem::path& file, QSize targetSize, SVGContentMode mode,
                           QWidget* placeholder, QWidget* parent)>
        svgImageView;
    // The editor of one entrance or exit animation; each change hands the whole new animation
    // to `onChange`. Without a factory the annotation animation editor is used.
    std::function<QWidget*(const QString& title, const TimelineAnnotationAnimation& animation,
                           std::function<void(const TimelineAnnotationAnimation&)> onChange,
                           QWidget* parent)>
        animationEditor;
};

// The SVG view of the shared views, or the placeholder.
QWidget* makeSVGImageView(const AssetInspectorSharedViews& sharedViews,
                          const std::filesystem::path& file, QSize targetSize, SVGContentMode mode,
                          QWidget* placeholder, QWidget* parent);
QWidget* makeAnimationEditor(const AssetInspectorSharedViews& sharedViews, const QString& title,
                             const TimelineAnnotationAnimation& animation,
                             std::function<void(const TimelineAnnotationAnimation&)> onChange,
                             QWidget* parent);

}  // namespace vexelo

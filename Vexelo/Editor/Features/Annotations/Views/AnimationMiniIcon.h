#pragma once

#include "Vexelo/Editor/Features/Annotations/Views/AnimationDotPreview.h"

namespace vexelo {

// The tiny looping preview of one overlay animation under the animation editor: a 6-point dot
// in the theme's clip label colour, centred in whatever frame the caller gives it.
class AnimationMiniIcon : public AnimationDotPreview {
    Q_OBJECT

public:
    explicit AnimationMiniIcon(
        const TimelineAnnotationAnimation& animation,
        const AnimationEditorPalette& theme = AnimationEditorPalette::current(),
        QWidget* parent = nullptr);

    static constexpr double dotDiameter = 6;
    static constexpr double dotOpacity = 0.95;

protected:
    AnimationDotPose pose(bool phase) const override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vexelo

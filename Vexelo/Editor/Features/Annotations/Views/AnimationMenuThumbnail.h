#pragma once

#include "Vexelo/Editor/Features/Annotations/Views/AnimationDotPreview.h"

namespace vexelo {

// The looping thumbnail in a row of the kind selector's list: a 4-point dot on a small rounded
// tile, with a widening ring behind it for `pop`.
class AnimationMenuThumbnail : public AnimationDotPreview {
    Q_OBJECT

public:
    explicit AnimationMenuThumbnail(
        const TimelineAnnotationAnimation& animation,
        const AnimationEditorPalette& theme = AnimationEditorPalette::current(),
        QWidget* parent = nullptr);

    static constexpr double dotDiameter = 4;

protected:
    AnimationDotPose pose(bool phase) const override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vexelo

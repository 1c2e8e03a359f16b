#pragma once

#include <QWidget>

#include "Vexelo/Editor/Features/Annotations/Views/AnimationDotPose.h"
#include "Vexelo/Editor/Features/Annotations/Views/AnimationEditorPalette.h"
#include "Vexelo/Model/TimelineAnnotationAnimation.h"

class QAbstractAnimation;
class QPainter;

namespace vexelo {

// A dot that loops from its start pose to its rest pose and back while it is on screen.
// The loop is a repeating Qt animation whose time is the time since the preview appeared.
class AnimationDotPreview : public QWidget {
    Q_OBJECT

public:
    ~AnimationDotPreview() override;

    const TimelineAnnotationAnimation& animation() const { return m_animation; }
    void setAnimation(const TimelineAnnotationAnimation& animation);

    const AnimationEditorPalette& theme() const { return m_theme; }
    void setTheme(const AnimationEditorPalette& theme);

    // False until the preview first comes on screen; from then on the loop runs.
    bool phase() const { return m_phase; }
    QAbstractAnimation* loop() const { return m_loop; }

    // How far the dot is from its start pose towards its rest pose right now.
    double currentProgress() const;
    AnimationDotPose currentPose() const;

protected:
    AnimationDotPreview(const TimelineAnnotationAnimation& animation,
                        const AnimationEditorPalette& theme, QWidget* parent);

    virtual AnimationDotPose pose(bool phase) const = 0;

    // A filled circle of `diameter` centred in the widget, moved, scaled, faded and softened
    // as `pose` says.
    void paintDot(QPainter& painter, double diameter, const QColor& color,
                  const AnimationDotPose& pose) const;

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    TimelineAnnotationAnimation m_animation;
    AnimationEditorPalette m_theme;
    bool m_phase = false;
    QAbstractAnimation* m_loop = nullptr;
};

}  // namespace vexelo

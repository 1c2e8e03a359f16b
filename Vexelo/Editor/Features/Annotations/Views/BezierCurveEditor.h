#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

#include "Vexelo/Editor/Features/Annotations/Views/AnimationEditorPalette.h"
#include "Vexelo/Editor/Features/Annotations/Views/OverlayAnimationEditorValues.h"
#include "Vexelo/Model/TimelineAnnotationAnimation.h"

class QLabel;

namespace vexelo {

class AnimationValueField;

// The live plot of an animation's eased progress over a quarter grid. It takes no input.
class BezierCurvePlot : public QWidget {
    Q_OBJECT

public:
    BezierCurvePlot(const TimelineAnnotationAnimation& animation,
                    const AnimationEditorPalette& theme, QWidget* parent);

    const TimelineAnnotationAnimation& animation() const { return m_animation; }
    void setAnimation(const TimelineAnnotationAnimation& animation);
    void setTheme(const AnimationEditorPalette& theme);

    // The curve as drawn at the plot's current size.
    std::vector<AnimationCurvePlotPoint> curvePoints() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TimelineAnnotationAnimation m_animation;
    AnimationEditorPalette m_theme;
};

// A small rounded button of a curve preset.
class BezierPresetChip : public QAbstractButton {
    Q_OBJECT

public:
    BezierPresetChip(const QString& name, const AnimationEditorPalette& theme, QWidget* parent);

    void setTheme(const AnimationEditorPalette& theme);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AnimationEditorPalette m_theme;
};

// The custom curve of an animation: the plot, the four control-point fields and the preset
// chips. Every edit hands the whole new animation to the change callback.
class BezierCurveEditor : public QWidget {
    Q_OBJECT

public:
    using ChangeHandler = std::function<void(const TimelineAnnotationAnimation&)>;

    BezierCurveEditor(const TimelineAnnotationAnimation& animation, ChangeHandler onChange,
                      const AnimationEditorPalette& theme = AnimationEditorPalette::current(),
                      QWidget* parent = nullptr);

    const TimelineAnnotationAnimation& animation() const { return m_animation; }
    void setAnimation(const TimelineAnnotationAnimation& animation);
    void setTheme(const AnimationEditorPalette& theme);

    BezierCurvePlot* plot() const { return m_plot; }
    AnimationValueField* field(BezierControlField field) const;
    // "ease", "spring", "snap", "slow", in that order.
    const std::vector<BezierPresetChip*>& presetChips() const { return m_chips; }

private:
    TimelineAnnotationAnimation m_animation;
    ChangeHandler m_onChange;
    BezierCurvePlot* m_plot = nullptr;
    std::array<AnimationValueField*, 4> m_fields{};
    std::vector<QLabel*> m_fieldLabels;
    std::vector<BezierPresetChip*> m_chips;
};

}  // namespace vexelo

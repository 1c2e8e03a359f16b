#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "Vexelo/Editor/Features/Annotations/Views/AnimationEditorPalette.h"
#include "Vexelo/Model/TimelineAnnotationAnimation.h"

class QComboBox;
class QLabel;

namespace vexelo {

class AnimationKindSelector;
class AnimationStepper;
class AnimationValueField;
class BezierCurveEditor;

// A labelled number of the animation editor: label, framed field with its unit, stepper.
class AnimationNumberRow : public QWidget {
    Q_OBJECT

public:
    AnimationNumberRow(const QString& label, const QString& unit,
                       const AnimationEditorPalette& theme, QWidget* parent);

    QLabel* label() const { return m_label; }
    AnimationValueField* field() const { return m_field; }
    AnimationStepper* stepper() const { return m_stepper; }

    void setTheme(const AnimationEditorPalette& theme);

private:
    QLabel* m_label = nullptr;
    AnimationValueField* m_field = nullptr;
    AnimationStepper* m_stepper = nullptr;
};

// A titled menu of the animation editor ("Direction", "Easing").
class AnimationMenuRow : public QWidget {
    Q_OBJECT

public:
    AnimationMenuRow(const QString& title, const AnimationEditorPalette& theme, QWidget* parent);

    QLabel* label() const { return m_label; }
    QComboBox* menu() const { return m_menu; }

    void setTheme(const AnimationEditorPalette& theme);

private:
    QLabel* m_label = nullptr;
    QComboBox* m_menu = nullptr;
};

// One animation of an overlay ("Entrance" or "Exit"): its kind and, for every kind but `none`,
// duration and easing; direction and distance for slides; the curve editor for the custom
// curve. It keeps no value of its own: each edit builds the whole new animation from the shown
// one and hands it to the change callback, and the owner shows the stored result again with
// setAnimation. Its rows are 6 apart.
class OverlayAnimationEditor : public QWidget {
    Q_OBJECT

public:
    using ChangeHandler = std::function<void(const TimelineAnnotationAnimation&)>;

    OverlayAnimationEditor(QString title, const TimelineAnnotationAnimation& animation,
                           std::vector<TimelineAnnotationAnimationKind> availableKinds,
                           ChangeHandler onChange,
                           const AnimationEditorPalette& theme = AnimationEditorPalette::current(),
                           QWidget* parent = nullptr);

    const QString& title() const { return m_title; }
    const TimelineAnnotationAnimation& animation() const { return m_animation; }
    void setAnimation(const TimelineAnnotationAnimation& animation);
    void setTheme(const AnimationEditorPalette& theme);

    QLabel* titleLabel() const { return m_titleLabel; }
    AnimationKindSelector* kindSelector() const { return m_kindSelector; }
    AnimationNumberRow* durationRow() const { return m_durationRow; }
    AnimationMenuRow* directionRow() const { return m_directionRow; }
    AnimationNumberRow* distanceRow() const { return m_distanceRow; }
    AnimationMenuRow* easingRow() const { return m_easingRow; }
    BezierCurveEditor* curveEditor() const { return m_curveEditor; }

private:
    void send(const TimelineAnnotationAnimation& animation);

    QString m_title;
    TimelineAnnotationAnimation m_animation;
    ChangeHandler m_onChange;
    QLabel* m_titleLabel = nullptr;
    AnimationKindSelector* m_kindSelector = nullptr;
    AnimationNumberRow* m_durationRow = nullptr;
    AnimationMenuRow* m_directionRow = nullptr;
    AnimationNumberRow* m_distanceRow = nullptr;
    AnimationMenuRow* m_easingRow = nullptr;
    BezierCurveEditor* m_curveEditor = nullptr;
};

}  // namespace vexelo

#pragma once

// One entrance or exit animation of a canvas visual asset: its kind, its duration and, for the
// sliding kinds, direction and distance. It never changes the project: every change builds the
// whole new animation from the one it shows and hands it to the change action; easing and curve
// values pass through unchanged. The owner shows the stored result again with setAnimation.

#include <QString>
#include <QWidget>
#include <functional>
#include <string>

#include "Vexelo/Model/TimelineAnnotationAnimation.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace vexelo {

class AnimationKindSelector;
class InspectorSliderRow;

// The values behind the editor's controls, without Qt.
namespace CanvasAssetAnimation {

inline constexpr double minimumDuration = 0.1;
inline constexpr double maximumDuration = 2.0;
inline constexpr double resetDuration = 0.5;
inline constexpr double maximumDistancePercent = 200;
inline constexpr double resetDistancePercent = 100;

// "%.2fs" of the duration as stored ("1.23s").
std::string durationText(const TimelineAnnotationAnimation& animation);
// The distance in per cent, "%.0f%%" ("40%").
std::string distanceText(const TimelineAnnotationAnimation& animation);
// A duration slider value, stored as at least 0.1 s.
TimelineAnnotationAnimation withDuration(const TimelineAnnotationAnimation& animation,
                                         double seconds);
// A distance slider value in per cent, stored as a fraction; 0 when it is not above 0.
TimelineAnnotationAnimation withDistancePercent(const TimelineAnnotationAnimation& animation,
                                                double percent);

}  // namespace CanvasAssetAnimation

// A slider row of the editor with its reset button to the right, 6 apart.
class CanvasAssetAnimationSliderRow : public QWidget {
    Q_OBJECT

public:
    CanvasAssetAnimationSliderRow(const QString& label, double minimum, double maximum,
                                  QWidget* parent);

    InspectorSliderRow* sliderRow() const { return m_sliderRow; }
    QPushButton* resetButton() const { return m_reset; }

private:
    InspectorSliderRow* m_sliderRow;
    QPushButton* m_reset;
};

class CanvasAssetAnimationEditor : public QWidget {
    Q_OBJECT

public:
    using ChangeHandler = std::function<void(const TimelineAnnotationAnimation&)>;

    // title is "Entrance" or "Exit": the first word of every label.
    CanvasAssetAnimationEditor(QString title, const TimelineAnnotationAnimation& animation,
                               ChangeHandler onChange, QWidget* parent = nullptr);

    const QString& title() const { return m_title; }
    const TimelineAnnotationAnimation& animation() const { return m_animation; }
    void setAnimation(const TimelineAnnotationAnimation& animation);

    AnimationKindSelector* kindSelector() const { return m_kindSelector; }
    CanvasAssetAnimationSliderRow* durationRow() const { return m_durationRow; }
    QWidget* directionRow() const { return m_directionRow; }
    QLabel* directionLabel() const { return m_directionLabel; }
    QComboBox* directionMenu() const { return m_directionMenu; }
    CanvasAssetAnimationSliderRow* distanceRow() const { return m_distanceRow; }

private:
    void send(const TimelineAnnotationAnimation& animation);
    void showAnimation();

    QString m_title;
    TimelineAnnotationAnimation m_animation;
    ChangeHandler m_onChange;
    AnimationKindSelector* m_kindSelector = nullptr;
    CanvasAssetAnimationSliderRow* m_durationRow = nullptr;
    QWidget* m_directionRow = nullptr;
    QLabel* m_directionLabel = nullptr;
    QComboBox* m_directionMenu = nullptr;
    CanvasAssetAnimationSliderRow* m_distanceRow = nullptr;
};

}  // namespace vexelo

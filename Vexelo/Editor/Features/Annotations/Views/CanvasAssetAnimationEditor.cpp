/*
 * Builds a column of controls for one animation value and turns each user action into a complete
 * new value. A control's signal is combined with m_animation by one of the value functions, and
 * send() hands the result to the owner's handler while m_animation stays as it was. After
 * construction only setAnimation() replaces m_animation, and showAnimation() then writes it into
 * the controls. Until the owner calls it, later edits still start from the old value.
 */
#include "Vexelo/Editor/Features/Annotations/Views/CanvasAssetAnimationEditor.h"

#include <fmt/format.h>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <vector>

#include "Vexelo/Editor/Features/Annotations/Views/AnimationKindSelector.h"
#include "Vexelo/Editor/Features/Annotations/Views/OverlayAnimationEditorValues.h"
#include "Vexelo/Editor/Inspector/InspectorValueText.h"
#include "Vexelo/Editor/Inspector/Views/InspectorSliderRow.h"
#include "Vexelo/UI/Kit/KelvarPhysicalButtonModifier.h"
#include "Vexelo/UI/Kit/QtText.h"

namespace vexelo {

namespace CanvasAssetAnimation {

std::string durationText(const TimelineAnnotationAnimation& animation) {
    return inspectorSecondsText(animation.duration, 2);
}

std::string distanceText(const TimelineAnnotationAnimation& animation) {
    // Only the text is rounded: an offset of 0.376 reads "38%" while showAnimation() gives the
    // slider 37.6.
    return fmt::format("{:.0f}%", animation.slideOffset * 100);
}

TimelineAnnotationAnimation withDuration(const TimelineAnnotationAnimation& animation,
                                         double seconds) {
    TimelineAnnotationAnimation out = animation;
    // NaN fails this comparison and so ends up at the minimum, as 0.05 does. There is no upper
    // limit here: 5 stays 5, because maximumDuration only bounds the slider.
    out.duration = seconds >= minimumDuration ? seconds : minimumDuration;  // NaN too
    return out;
}

TimelineAnnotationAnimation withDistancePercent(const TimelineAnnotationAnimation& animation,
                                                double percent) {
    TimelineAnnotationAnimation out = animation;
    const double fraction = percent / 100;
    // Written as a test for "above 0" so that NaN gives 0 just as -10 does, while 40 per cent
    // becomes 0.4. Values over 200 per cent pass, since that limit belongs to the slider.
    out.slideOffset = fraction > 0 ? fraction : 0;
    return out;
}

}  // namespace CanvasAssetAnimation

namespace {

// The position in this array is also the index in the direction menu, in both directions: index 2
// is left. The menu must therefore be filled in this order and never sorted.
constexpr TimelineAnimationSlideDirection directions[] = {
    TimelineAnimationSlideDirection::up, TimelineAnimationSlideDirection::down,
    TimelineAnimationSlideDirection::left, TimelineAnimationSlideDirection::right};

}  // namespace

// Connects nothing itself: whoever creates the row attaches handlers through sliderRow() and
// resetButton().
CanvasAssetAnimationSliderRow::CanvasAssetAnimationSliderRow(const QString& label, double minimum,
                                                             double maximum, QWidget* parent)
    : QWidget(parent),
      m_sliderRow(new InspectorSliderRow(
          label, minimum, maximum, qText(inspectorSliderHelpText(label.toStdString())), this)),
      m_reset(new QPushButton(QStringLiteral("↺"), this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // The stretch of 1 against 0 gives spare width to the slider, while the button keeps its fixed
    // 24 by 24.
    row->addWidget(m_sliderRow, 1, Qt::AlignVCenter);
    row->addWidget(m_reset, 0, Qt::AlignVCenter);
    m_reset->setProperty("systemImage", QStringLiteral("arrow.counterclockwise"));
    m_reset->setFixedSize(24, 24);
    m_reset->setToolTip(QStringLiteral("Reset ") + label);
    m_reset->setAccessibleName(QStringLiteral("Reset ") + label);
    applyKelvarPhysicalButtonLook(m_reset, KelvarPhysicalControlSize::small, false);
    setObjectName(label);
}

CanvasAssetAnimationEditor::CanvasAssetAnimationEditor(QString title,
                                                       const TimelineAnnotationAnimation& animation,
                                                       ChangeHandler onChange, QWidget* parent)
    : QWidget(parent),
      m_title(std::move(title)),
      m_animation(animation),
      m_onChange(std::move(onChange)) {
    using namespace CanvasAssetAnimation;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    const std::vector<TimelineAnnotationAnimationKind> kinds(
        allTimelineAnnotationAnimationKinds.begin(), allTimelineAnnotationAnimationKinds.end());
    // The title parameter has been moved from by now, so the labels are built from m_title.
    m_kindSelector = new AnimationKindSelector(
        m_title, m_animation, kinds,
        [this](TimelineAnnotationAnimationKind kind) {
            // Like the handlers below, this reads m_animation when it fires, so a change starts
            // from the value last given to setAnimation().
            send(animationSwitchingKind(m_animation, kind));
        },
        AnimationEditorPalette::of(this), this);
    column->addWidget(m_kindSelector, 0, Qt::AlignLeft);

    m_durationRow = new CanvasAssetAnimationSliderRow(m_title + QStringLiteral(" Duration"),
                                                      minimumDuration, maximumDuration, this);
    connect(m_durationRow->sliderRow(), &InspectorSliderRow::valueChanged, this,
            [this](double value) { send(withDuration(m_animation, value)); });
    // A reset is an ordinary edit to 0.5 s. It does not move the slider itself; that follows when
    // the owner calls setAnimation().
    connect(m_durationRow->resetButton(), &QPushButton::clicked, this,
            [this] { send(withDuration(m_animation, resetDuration)); });
    column->addWidget(m_durationRow);

    m_directionRow = new QWidget(this);
    auto* directionLine = new QHBoxLayout(m_directionRow);
    directionLine->setContentsMargins(0, 0, 0, 0);
    m_directionLabel = new QLabel(m_title + QStringLiteral(" Direction"), m_directionRow);
    m_directionMenu = new QComboBox(m_directionRow);
    m_directionMenu->setAccessibleName(m_directionLabel->text());
    for (TimelineAnimationSlideDirection direction : directions) {
        m_directionMenu->addItem(qText(animationSlideDirectionTitle(direction)));
    }
    directionLine->addWidget(m_directionLabel);
    directionLine->addWidget(m_directionMenu, 1);
    // activated comes from a choice by the user and not from setCurrentIndex(), so showing a
    // stored direction sends nothing back. The range check protects the array lookup from -1.
    connect(m_directionMenu, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= int(std::size(directions))) return;
        send(animationWithSlideDirection(m_animation, directions[index]));
    });
    column->addWidget(m_directionRow);

    m_distanceRow = new CanvasAssetAnimationSliderRow(m_title + QStringLiteral(" Distance"), 0,
                                                      maximumDistancePercent, this);
    connect(m_distanceRow->sliderRow(), &InspectorSliderRow::valueChanged, this,
            [this](double value) { send(withDistancePercent(m_animation, value)); });
    connect(m_distanceRow->resetButton(), &QPushButton::clicked, this,
            [this] { send(withDistancePercent(m_animation, resetDistancePercent)); });
    column->addWidget(m_distanceRow);

    // Has to come last, because it uses the three rows and the menu without null checks.
    showAnimation();
}

void CanvasAssetAnimationEditor::setAnimation(const TimelineAnnotationAnimation& animation) {
    m_animation = animation;
    // showAnimation() does not touch the kind selector, so it is updated here; at construction it
    // received the animation directly.
    m_kindSelector->setAnimation(animation);
    showAnimation();
}

void CanvasAssetAnimationEditor::send(const TimelineAnnotationAnimation& animation) {
    // Calling an empty std::function throws, so without a handler changes are dropped.
    if (m_onChange) m_onChange(animation);
}

// Values are written to hidden rows too, so a row is already up to date when another kind makes it
// visible.
void CanvasAssetAnimationEditor::showAnimation() {
    using namespace CanvasAssetAnimation;
    const bool timed = animationKindHasTiming(m_animation.kind);
    const bool slides = animationKindSlides(m_animation.kind);
    m_durationRow->setVisible(timed);
    m_directionRow->setVisible(slides);
    m_distanceRow->setVisible(slides);
    m_durationRow->sliderRow()->setDisplayedValue(m_animation.duration,
                                                  qText(durationText(m_animation)));
    m_distanceRow->sliderRow()->setDisplayedValue(m_animation.slideOffset * 100,
                                                  qText(distanceText(m_animation)));
    // Keeps the menu silent until the function returns, so listeners do not take the stored
    // direction for a new choice.
    const QSignalBlocker blocker(m_directionMenu);
    for (std::size_t i = 0; i < std::size(directions); ++i) {
        // A direction that is not in the array leaves the menu on its current entry.
        if (directions[i] == m_animation.slideDirection) m_directionMenu->setCurrentIndex(int(i));
    }
}

}  // namespace vexelo

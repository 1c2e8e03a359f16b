/*
 * Shows one overlay animation as a column of controls and turns each edit into a complete new
 * animation. Controls never change m_animation: their handlers derive a new value from it and pass
 * that to send, which calls the owner's callback. Only setAnimation replaces the shown value,
 * updating every control and hiding the rows that don't apply to the kind. Until the owner calls
 * it after an edit, the next edit still starts from the old value.
 */
#include "Vexelo/Editor/Features/Annotations/Views/OverlayAnimationEditor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "Vexelo/Editor/Features/Annotations/Views/AnimationKindSelector.h"
#include "Vexelo/Editor/Features/Annotations/Views/AnimationStepper.h"
#include "Vexelo/Editor/Features/Annotations/Views/AnimationValueField.h"
#include "Vexelo/Editor/Features/Annotations/Views/OverlayAnimationEditorValues.h"
#include "Vexelo/Editor/Features/Annotations/Views/OverlayFieldHelpText.h"
#include "Vexelo/Editor/Inspector/Views/BezierCurveEditor.h"
#include "Vexelo/UI/Kit/QtText.h"

namespace vexelo {

namespace {

// Shared by number and menu rows so their controls line up: with no margins and a spacing of 4,
// the field or menu starts 64 from the row's left edge in both.
constexpr int labelWidth = 60;

QLabel* makeCaptionLabel(const QString& text, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(animationEditorCaptionFont());
    setLabelColor(label, color);
    return label;
}

// Selects by stored data instead of position, so the order of the menu's items doesn't matter.
// Signals are blocked so that showing a value is not announced as a change. If no item carries the
// data, findData gives -1 and the menu shows no selection.
void selectItemWithData(QComboBox* menu, int data) {
    const QSignalBlocker blocker(menu);
    menu->setCurrentIndex(menu->findData(data));
}

}  // namespace

// The label text also serves as accessible name for the field and the stepper, whose buttons
// become, for example, "Duration up" and "Duration down".
AnimationNumberRow::AnimationNumberRow(const QString& label, const QString& unit,
                                       const AnimationEditorPalette& theme, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_label = makeCaptionLabel(label, theme.textSecondary, this);
    m_label->setFixedWidth(labelWidth);
    m_field = new AnimationValueField(label, unit, 42, QMargins(6, 3, 6, 3), theme, this);
    m_stepper = new AnimationStepper(this);
    m_field->lineEdit()->setAccessibleName(label);
    m_stepper->setAccessibleName(label);
    m_stepper->incrementButton()->setAccessibleName(label + QStringLiteral(" up"));
    m_stepper->decrementButton()->setAccessibleName(label + QStringLiteral(" down"));
    layout->addWidget(m_label, 0, Qt::AlignVCenter);
    layout->addWidget(m_field, 0, Qt::AlignVCenter);
    layout->addWidget(m_stepper, 0, Qt::AlignVCenter);
    layout->addStretch();
}

void AnimationNumberRow::setTheme(const AnimationEditorPalette& theme) {
    setLabelColor(m_label, theme.textSecondary);
    m_field->setTheme(theme);
}

AnimationMenuRow::AnimationMenuRow(const QString& title, const AnimationEditorPalette& theme,
                                   QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_label = makeCaptionLabel(title, theme.textSecondary, this);
    m_label->setFixedWidth(labelWidth);
    m_menu = new QComboBox(this);
    m_menu->setAccessibleName(title);
    m_menu->setFont(animationEditorCaptionFont());
    m_menu->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    layout->addWidget(m_label, 0, Qt::AlignVCenter);
    layout->addWidget(m_menu, 0, Qt::AlignVCenter);
    layout->addStretch();
}

// Recolours the label only; the menu keeps the look it was built with.
void AnimationMenuRow::setTheme(const AnimationEditorPalette& theme) {
    setLabelColor(m_label, theme.textSecondary);
}

OverlayAnimationEditor::OverlayAnimationEditor(
    QString title, const TimelineAnnotationAnimation& animation,
    std::vector<TimelineAnnotationAnimationKind> availableKinds, ChangeHandler onChange,
    const AnimationEditorPalette& theme, QWidget* parent)
    : QWidget(parent),
      m_title(std::move(title)),
      m_animation(animation),
      m_onChange(std::move(onChange)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    m_titleLabel = makeCaptionLabel(m_title, theme.textSecondary, this);
    layout->addWidget(m_titleLabel);

    // The title parameter has been moved from by now, so the member is used from here on.
    m_kindSelector = new AnimationKindSelector(
        m_title, animation, std::move(availableKinds),
        [this](TimelineAnnotationAnimationKind kind) {
            send(animationSwitchingKind(m_animation, kind));
        },
        theme, this);
    layout->addWidget(m_kindSelector);

    m_durationRow = new AnimationNumberRow("Duration", "s", theme, this);
    layout->addWidget(m_durationRow);
    // Text that yields no animation sends nothing, and the shown value stays as it was while the
    // user goes on typing.
    connect(m_durationRow->field(), &AnimationValueField::textEdited, this,
            [this](const QString& text) {
                if (auto changed = animationWithDurationText(m_animation, text.toStdString()))
                    send(*changed);
            });
    // The step starts from m_animation, not from the text in the field. Typing is ended before
    // sending, because the owner may answer at once with setAnimation, which shows the new value
    // in this same field.
    connect(m_durationRow->stepper(), &AnimationStepper::stepped, this, [this](int direction) {
        m_durationRow->field()->endTyping();
        send(animationSteppingDuration(m_animation, direction));
    });

    m_directionRow = new AnimationMenuRow("Direction", theme, this);
    // Each item stores its enum value as an int, which the handler below casts back and
    // setAnimation looks up.
    for (TimelineAnimationSlideDirection direction : allCases<TimelineAnimationSlideDirection>())
        m_directionRow->menu()->addItem(
            QString::fromStdString(animationSlideDirectionTitle(direction)), int(direction));
    layout->addWidget(m_directionRow);
    // activated comes from the user's choice only, so selecting an item in code does not send an
    // edit. It also comes when the current item is chosen again, and the unchanged direction is
    // then sent.
    connect(m_directionRow->menu(), &QComboBox::activated, this, [this](int index) {
        auto direction =
            TimelineAnimationSlideDirection(m_directionRow->menu()->itemData(index).toInt());
        send(animationWithSlideDirection(m_animation, direction));
    });

    m_distanceRow = new AnimationNumberRow("Distance", "%", theme, this);
    layout->addWidget(m_distanceRow);
    connect(m_distanceRow->field(), &AnimationValueField::textEdited, this,
            [this](const QString& text) {
                if (auto changed = animationWithDistanceText(m_animation, text.toStdString()))
                    send(*changed);
            });
    // Same order as for the duration: end typing first, then send.
    connect(m_distanceRow->stepper(), &AnimationStepper::stepped, this, [this](int direction) {
        m_distanceRow->field()->endTyping();
        send(animationSteppingDistance(m_animation, direction));
    });

    m_easingRow = new AnimationMenuRow("Easing", theme, this);
    for (TimelineAnnotationEasing easing : allCases<TimelineAnnotationEasing>())
        m_easingRow->menu()->addItem(qText(animationEasingTitle(easing)), int(easing));
    layout->addWidget(m_easingRow);
    connect(m_easingRow->menu(), &QComboBox::activated, this, [this](int index) {
        auto easing = TimelineAnnotationEasing(m_easingRow->menu()->itemData(index).toInt());
        send(animationWithEasing(m_animation, easing));
    });

    // The curve editor always exists, whatever the easing; setAnimation decides whether it is
    // seen.
    m_curveEditor = new BezierCurveEditor(
        animationBezierCurve(animation),
        [this](const CubicBezierCurve& curve) {
            send(animationWithBezierCurve(m_animation, curve));
        },
        [](const QString& label) {
            return QString::fromStdString(overlayFieldHelpText(label.toStdString()));
        },
        animationFieldPalette(theme), this);
    layout->addWidget(m_curveEditor);

    // Sets the first visibility, field texts and menu selections, which the construction above
    // leaves open.
    setAnimation(animation);
}

// Stores the value before updating the controls, so that handlers running afterwards start from
// it. Calls no callback itself.
void OverlayAnimationEditor::setAnimation(const TimelineAnnotationAnimation& animation) {
    m_animation = animation;
    m_kindSelector->setAnimation(animation);

    const bool timed = animationKindHasTiming(animation.kind);
    const bool slides = animationKindSlides(animation.kind);
    // A kind without timing hides every row below the kind selector. A sliding kind with timing
    // shows duration, direction, distance and easing, and the curve editor as well if its easing
    // is cubicBezier.
    m_durationRow->setVisible(timed);
    m_directionRow->setVisible(timed && slides);
    m_distanceRow->setVisible(timed && slides);
    m_easingRow->setVisible(timed);
    m_curveEditor->setVisible(timed && animation.easing == TimelineAnnotationEasing::cubicBezier);

    // Hidden controls are filled too, so a row that appears after a change of kind already holds
    // the right value.
    m_durationRow->field()->showValue(
        QString::fromStdString(animationDurationFieldText(animation)));
    m_distanceRow->field()->showValue(QString::fromStdString(slideDistanceFieldText(animation)));
    selectItemWithData(m_directionRow->menu(), int(animation.slideDirection));
    selectItemWithData(m_easingRow->menu(), int(animation.easing));
    m_curveEditor->setCurve(animationBezierCurve(animation));
}

// Passes the colours on without touching values or visibility. The curve editor takes its own
// palette type, converted here as in the constructor.
void OverlayAnimationEditor::setTheme(const AnimationEditorPalette& theme) {
    setLabelColor(m_titleLabel, theme.textSecondary);
    m_kindSelector->setTheme(theme);
    m_durationRow->setTheme(theme);
    m_directionRow->setTheme(theme);
    m_distanceRow->setTheme(theme);
    m_easingRow->setTheme(theme);
    m_curveEditor->setFieldPalette(animationFieldPalette(theme));
}

// An empty callback is allowed: the edit is then dropped and the stored animation stays.
void OverlayAnimationEditor::send(const TimelineAnnotationAnimation& animation) {
    if (m_onChange) m_onChange(animation);
}

}  // namespace vexelo

/*
 * Stacks two small arrow buttons without a gap and turns their clicks into one signal carrying +1
 * or −1; step size and limits are left to the receiver.
 */
#include "Vexelo/Editor/Features/Annotations/Views/AnimationStepper.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace vexelo {

namespace {

QToolButton* makeArrowButton(Qt::ArrowType arrow, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRaise(true);
    button->setFixedSize(16, 10);
    // A click on an arrow must not take the keyboard focus, or a number field being typed in would
    // lose it and finish its edit.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

AnimationStepper::AnimationStepper(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_increment = makeArrowButton(Qt::UpArrow, this);
    m_decrement = makeArrowButton(Qt::DownArrow, this);
    layout->addWidget(m_increment);
    layout->addWidget(m_decrement);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_increment, &QToolButton::clicked, this, [this] { emit stepped(1); });
    connect(m_decrement, &QToolButton::clicked, this, [this] { emit stepped(-1); });
}

}  // namespace vexelo

#pragma once

#include <QWidget>

class QToolButton;

namespace vexelo {

// A small up/down stepper without a label; each click reports one step up (+1) or down (−1).
class AnimationStepper : public QWidget {
    Q_OBJECT

public:
    explicit AnimationStepper(QWidget* parent = nullptr);

    QToolButton* incrementButton() const { return m_increment; }
    QToolButton* decrementButton() const { return m_decrement; }

signals:
    void stepped(int direction);

private:
    QToolButton* m_increment = nullptr;
    QToolButton* m_decrement = nullptr;
};

}  // namespace vexelo

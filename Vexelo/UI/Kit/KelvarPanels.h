#pragma once

// The kit's plain controls: the themed panel behind a group of controls, status chips, the
// switch-style toggle and the small reset-to-default button.

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

namespace vexelo {

class KelvarAnimatedValue;

// A rounded panel of the theme's surfaces with a faint outline and a soft shadow; its children
// are laid out inside it by the caller. The shadow is drawn within the widget, below the panel.
class KelvarPanel : public QWidget {
    Q_OBJECT
public:
    explicit KelvarPanel(double cornerRadius = 12, QWidget* parent = nullptr);
    double cornerRadius() const { return m_cornerRadius; }
    // The panel's own rectangle inside the widget (the rest is room for its shadow).
    QRectF panelRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_cornerRadius;
};

// A small capsule around a text; an active chip is lit with the soft active colour.
class KelvarChip : public QLabel {
    Q_OBJECT
public:
    explicit KelvarChip(const QString& text, bool active = false, QWidget* parent = nullptr);
    bool isActive() const { return m_active; }
    void setActive(bool active);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_active;
};

// An on/off switch with its label beside it. Only a click on the switch flips it (and the
// keyboard's space bar while it has focus); the label takes no click.
class KelvarSwitchToggle : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double trackWidth = 32;
    static constexpr double trackHeight = 18;
    static constexpr double knobDiameter = 14;
    static constexpr double knobPadding = 2;

    explicit KelvarSwitchToggle(const QString& label, QWidget* parent = nullptr);
    bool isOn() const { return isChecked(); }
    void setOn(bool on);
    // The switch's track, in the widget's coordinates.
    QRectF trackRect() const;
    // The knob's leading edge, following the animation.
    double knobX() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    KelvarAnimatedValue* m_on;
};

// The small counter-clockwise arrow beside an inspector value that puts it back to its default.
class ResetButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ResetButton(QWidget* parent = nullptr);
    bool isHovered() const { return m_isHovered; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_isHovered = false;
};

}  // namespace vexelo

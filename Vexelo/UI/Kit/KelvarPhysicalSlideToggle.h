#pragma once

// The on/off slide switch of settings and inspector rows: a metal knob with an indicator dot on
// a thin groove, resting left when off and right when on. A click flips it and reports the new
// state through toggled(bool); setOn shows the model's state without reporting it. The knob
// moves only between its two rests, animated, whoever changes the value.

#include <QAbstractButton>
#include <QSizeF>

namespace vexelo {

class KelvarAnimatedValue;

class KelvarPhysicalSlideToggle : public QAbstractButton {
    Q_OBJECT
public:
    enum class Size { small, regular, large };

    // The drawing's inner lengths were designed at this height.
    static constexpr double baseHeight = 18.44;

    explicit KelvarPhysicalSlideToggle(Size size = Size::regular, QWidget* parent = nullptr);

    Size size() const { return m_size; }
    bool isOn() const { return isChecked(); }
    void setOn(bool on);
    // The frame W × H of a size (W is twice H).
    static QSizeF frameSize(Size size);
    // The knob's centre relative to the frame's centre: −(W − H) / 2 off, +(W − H) / 2 on,
    // following the animation.
    double knobOffset() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    void followState();

    Size m_size;
    KelvarAnimatedValue* m_on;
    KelvarAnimatedValue* m_hover;
    KelvarAnimatedValue* m_pressed;
};

}  // namespace vexelo

#pragma once

// The application's slider over a closed range of doubles. It shows the model's value (set with
// setValue, which reports nothing) and reports every value the user presses, drags or keys it
// to, always inside the range; there are no steps while dragging.

#include <QWidget>

#include "Vexelo/UI/Kit/VexelSliderStyle.h"

namespace vexelo {

enum class KelvarControlSize { mini, small, regular, large, extraLarge };

// The height of the slider's slot at a control size: 16, 18, 20, 22 and 22 points.
int kelvarSliderHeight(KelvarControlSize size);

class KelvarSlider : public QWidget {
    Q_OBJECT
public:
    KelvarSlider(double minimum, double maximum, KelvarControlSize size = KelvarControlSize::small,
                 QWidget* parent = nullptr);

    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    // The value the model holds; the thumb shows it clamped into the range.
    double value() const { return m_value; }
    void setValue(double value);
    // Sets a value as the user would (from assistive technology): held inside the range and
    // reported.
    void setValueAsUser(double value);
    void setRange(double minimum, double maximum);

    KelvarControlSize controlSize() const { return m_controlSize; }
    const VexelSliderGeometry& sliderGeometry() const { return m_geometry; }
    bool isDragging() const { return m_isDragging; }
    // Ends a drag in progress: further pointer moves change nothing until the next press.
    void endDrag();
    // The thumb's leading edge, in the widget's coordinates.
    double thumbX() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void valueChanged(double value);
    // A press starts a drag and its release (or endDrag) ends it: the values between are one
    // gesture.
    void dragStarted();
    void dragEnded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // A slider hidden or disabled under the pointer gets no release: its drag ends there.
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void dragTo(double x);
    void userSet(double value);

    double m_minimum;
    double m_maximum;
    double m_value;
    KelvarControlSize m_controlSize;
    VexelSliderGeometry m_geometry;
    bool m_isDragging = false;
};

}  // namespace vexelo

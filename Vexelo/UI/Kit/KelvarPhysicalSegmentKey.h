#pragma once

// One key of the segmented controls (the button group and the segmented picker): a plain button
// drawn as a segment face with its label. Its control decides whether it is active (lit) and
// hovered; the key animates both and reports the pointer entering and leaving.

#include <QAbstractButton>

namespace vexelo {

class KelvarAnimatedValue;

class KelvarPhysicalSegmentKey : public QAbstractButton {
    Q_OBJECT
public:
    KelvarPhysicalSegmentKey(const QString& title, const QString& systemImage, int controlHeight,
                             QWidget* parent = nullptr);

    QString systemImage() const { return m_systemImage; }
    bool isActive() const { return m_isActive; }
    bool isHovered() const { return m_isHovered; }
    void setActive(bool active);
    void setHovered(bool hovered);
    void setSeamShadows(bool leading, bool trailing);
    void setHorizontalContentPadding(double padding);
    double horizontalContentPadding() const { return m_horizontalContentPadding; }
    // In a filling row a label that does not fit shrinks to 0.8 of its size, then is cut.
    void setShrinksLabel(bool shrinks);
    double activeAmount() const;
    double hoverAmount() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void pointerEntered();
    void pointerLeft();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QFont labelFont() const;

    QString m_systemImage;
    int m_controlHeight;
    double m_horizontalContentPadding = 0;
    bool m_shrinksLabel = false;
    bool m_isActive = false;
    bool m_isHovered = false;
    bool m_leadingSeam = false;
    bool m_trailingSeam = false;
    KelvarAnimatedValue* m_active;
    KelvarAnimatedValue* m_hover;
};

// The height of a segmented key's label area: max(controlHeight − 14, 18) + 4.
double kelvarSegmentKeyHeight(double controlHeight);

}  // namespace vexelo

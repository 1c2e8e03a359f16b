#pragma once

// The latching physical key of the inspectors: a bevelled key with a symbol and an optional
// one-line title, sunk and lit while on. A click flips it and reports the new state through
// clicked(bool) and toggled(bool); setOn shows the model's state without reporting it. A key
// narrower than its title cuts the title with an ellipsis and shows it whole in its tooltip.

#include <QAbstractButton>

#include "Vexelo/UI/Kit/KelvarPhysicalControlBody.h"

namespace vexelo {

class KelvarAnimatedValue;

class KelvarPhysicalToggle : public QAbstractButton {
    Q_OBJECT
public:
    using Size = KelvarPhysicalControlSize;
    using Metrics = KelvarPhysicalControlMetrics;

    KelvarPhysicalToggle(const QString& title, const QString& systemImage, Size size,
                         bool fillWidth, QWidget* parent = nullptr);

    QString title() const { return text(); }
    QString systemImage() const { return m_systemImage; }
    Size size() const { return m_size; }
    bool fillWidth() const { return m_fillWidth; }
    Metrics metrics() const { return kelvarPhysicalControlMetrics(m_size); }
    bool isOn() const { return isChecked(); }
    void setOn(bool on);
    // The key's state as it is drawn now (on, hover and press follow their animations).
    KelvarPhysicalControlBodyState bodyState() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Whether the title is drawn cut at the key's width.
    bool isTitleCut() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    void followState();
    QSizeF labelSize() const;

    QString m_systemImage;
    Size m_size;
    bool m_fillWidth;
    KelvarAnimatedValue* m_on;
    KelvarAnimatedValue* m_hover;
    KelvarAnimatedValue* m_pressed;
    // The tooltip is the title shown whole, set here while the title is cut.
    bool m_titleTip = false;
};

// The control height of a kit key at a size: 30, 34 or 40.
int kelvarPhysicalControlHeight(KelvarPhysicalToggle::Size size);

// The label of a physical key: the symbol (bold, `iconFrame` square) leading and the title in
// the semibold system font of `fontSize`, centred in `rect`. Shared by the kit's keys.
void paintKelvarPhysicalKeyLabel(QPainter& painter, const QRectF& rect, const QString& title,
                                 const QString& systemImage, const KelvarPhysicalControlMetrics& m,
                                 const QColor& color);
QSizeF kelvarPhysicalKeyLabelSize(const QString& title, const QString& systemImage,
                                  const KelvarPhysicalControlMetrics& m);
QFont kelvarPhysicalKeyFont(const KelvarPhysicalControlMetrics& m);

}  // namespace vexelo

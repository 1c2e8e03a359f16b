#pragma once

// The keystroke overlay over the preview canvas: a translucent dark container of light key caps,
// centred near the top or bottom edge, drawn at the project's overlay opacity. It takes no
// pointer events, so the canvas beneath stays fully usable. Nothing hosts it yet: the Keyboard
// tab will lay it over the preview.

#include <QRect>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <vector>

#include "Vexelo/Rendering/States/TimelineKeyboardOverlayPresentation.h"

class QGraphicsOpacityEffect;
class QHBoxLayout;

namespace vexelo {

// One key of the overlay: its label on a light rounded cap, at least a square of 34 × `scale`.
class TimelineKeyboardKeyCap : public QWidget {
    Q_OBJECT

public:
    TimelineKeyboardKeyCap(QString label, double scale, QWidget* parent = nullptr);

    const QString& label() const { return m_label; }
    double scale() const { return m_scale; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont labelFont() const;

    QString m_label;
    double m_scale;
};

class TimelineKeyboardOverlayView : public QWidget {
    Q_OBJECT

public:
    // `canvasSize` is the canvas in points; its height sets the distance from the edge.
    TimelineKeyboardOverlayView(TimelineKeyboardOverlayPresentation presentation, QSizeF canvasSize,
                                bool subtitleVisible, QWidget* parent = nullptr);

    const TimelineKeyboardOverlayPresentation& presentation() const { return m_presentation; }
    QSizeF canvasSize() const { return m_canvasSize; }
    bool subtitleVisible() const { return m_subtitleVisible; }
    // The caps are rebuilt only when the labels or the scale change.
    void setPresentation(TimelineKeyboardOverlayPresentation presentation);
    void setCanvasSize(QSizeF canvasSize);
    void setSubtitleVisible(bool subtitleVisible);

    // Where the container sits in the view, and its caps in label order.
    QRect containerGeometry() const;
    std::vector<TimelineKeyboardKeyCap*> keyCaps() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildCaps();
    void placeContainer();
    void applyOpacity();

    TimelineKeyboardOverlayPresentation m_presentation;
    QSizeF m_canvasSize;
    bool m_subtitleVisible;
    QWidget* m_container = nullptr;
    QHBoxLayout* m_row = nullptr;
    QGraphicsOpacityEffect* m_fade = nullptr;
};

}  // namespace vexelo

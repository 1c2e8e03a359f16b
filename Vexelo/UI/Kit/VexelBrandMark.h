#pragma once

// The application's logo, a dot between a left- and a right-pointing chevron, drawn from vector
// data at any size and in any colour; and the toolbar capsule that shows it beside the title.

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QWidget>

namespace vexelo {

// The logo's design canvas.
inline constexpr double vexelLogoDesignWidth = 213.34;
inline constexpr double vexelLogoDesignHeight = 123.61;

// The logo fitted into `rect`, keeping its aspect ratio and centred: the dot, then the left and
// the right chevron.
QPainterPath vexelLogoPath(const QRectF& rect);

// The logo filled in one colour, `width` wide and width × 123.61 / 213.34 high.
class VexelLogoMark : public QWidget {
    Q_OBJECT
public:
    VexelLogoMark(double width, const QColor& color, QWidget* parent = nullptr);
    double markWidth() const { return m_width; }
    QSizeF markSize() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_width;
    QColor m_color;
};

// A capsule holding the mark and the product title in the theme's colours; screen readers read
// it as one element named by the title.
class VexelToolbarBrand : public QWidget {
    Q_OBJECT
public:
    VexelToolbarBrand(const QString& title, double markWidth, QWidget* parent = nullptr);
    QString title() const { return m_title; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont titleFont() const;

    QString m_title;
    double m_markWidth;
};

}  // namespace vexelo

#pragma once

// A compact colour well: shows an optional colour as a swatch and opens the colour dialog on a
// click. Each pick is reported once; closing the dialog without a colour reports nothing.

#include <QColor>
#include <QToolButton>
#include <optional>

#include "Vexelo/Model/TimelineGeometryPrimitives.h"

namespace vexelo {

class KelvarColorWell : public QToolButton {
    Q_OBJECT
public:
    explicit KelvarColorWell(QWidget* parent = nullptr);

    std::optional<QColor> color() const { return m_color; }
    // Shows the model's colour; sends nothing.
    void setColor(std::optional<QColor> color);

signals:
    void colorPicked(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openDialog();

    std::optional<QColor> m_color;
};

// A view colour's red, green, blue and alpha in sRGB; a colour that cannot be converted gives
// opaque black.
TimelineRGBAColor colorSRGBComponents(const QColor& color);
// The view colour of a stored sRGB colour, its alpha as opacity.
QColor qColorFromRGBA(const TimelineRGBAColor& color);

}  // namespace vexelo

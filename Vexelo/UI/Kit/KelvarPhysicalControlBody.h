#pragma once

// The bevelled key of the physical buttons: a dark well, a raised face that lights up and sinks
// when the key is on, and the label on the face. The toggle, the physical button look and the
// kit's other keys all draw their face with paintKelvarPhysicalControlBody.

#include <QBrush>
#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <functional>

class QPainter;
class QWidget;

namespace vexelo {

struct KelvarPalette;

enum class KelvarPhysicalControlSize { small, regular, large };

enum class KelvarPhysicalControlShape { roundedRectangle, circle };

// The lengths of one physical control, in points.
struct KelvarPhysicalControlMetrics {
    double fontSize;
    double iconSize;
    double iconFrame;
    double horizontalPadding;
    double verticalPadding;
    double controlHeight;
    double minWidth;
    double iconOnlyWidth;
    double outerCornerRadius;
    double innerCornerRadius;

    bool operator==(const KelvarPhysicalControlMetrics&) const = default;
};

KelvarPhysicalControlMetrics kelvarPhysicalControlMetrics(KelvarPhysicalControlSize size);

// The three corner radii of a key: the well's, the bezel rim's and the face's.
struct KelvarPhysicalControlRadii {
    double well;
    double rim;
    double face;
};
KelvarPhysicalControlRadii kelvarPhysicalControlRadii(const KelvarPhysicalControlMetrics& metrics,
                                                      KelvarPhysicalControlShape shape);

// What the key shows. `on`, `hover` and `pressed` run from 0 to 1 with their animations (the
// toggle curve, the hover curve and the press curve).
struct KelvarPhysicalControlBodyState {
    double on = 0;
    double hover = 0;
    double pressed = 0;
    bool isEnabled = true;
};

// Where the face lies within a key of `keyRect`: inset 6 and, as the key turns on, lowered by
// 0.1925 with the whole key and 0.55 more on its own.
QRectF kelvarPhysicalControlFaceRect(const QRectF& keyRect, double on);

// The label colour: black at 0.88 hovered, 0.64 otherwise, 0.45 disabled.
QColor kelvarPhysicalControlLabelColor(const KelvarPhysicalControlBodyState& state);

// Draws the whole key into `keyRect` with its shadow, pressed scale and latched offset, and the
// label, which `label` draws in the colour it is given inside the padded label rectangle.
void paintKelvarPhysicalControlBody(
    QPainter& painter, const QRectF& keyRect, const KelvarPalette& theme,
    const KelvarPhysicalControlMetrics& metrics, KelvarPhysicalControlShape shape,
    const KelvarPhysicalControlBodyState& state,
    const std::function<void(QPainter&, const QRectF& labelRect, const QColor& color)>& label);

// The size of a key around a label of `labelSize`: the label padded, at least controlHeight tall.
QSizeF kelvarPhysicalControlKeySize(const KelvarPhysicalControlMetrics& metrics, QSizeF labelSize);

// The rim gradient of the physical controls' unlit surfaces at factor f, running from the bottom
// of `shape` to its top (the palette's physicalControlStrokeGradient).
QLinearGradient kelvarPhysicalInactiveGradient(const KelvarPalette& theme, double f,
                                               const QRectF& shape);

// Whether `widget` shows its focus ring: it has the focus and its window was last moved through
// from the keyboard, as Qt's own styles decide.
bool kelvarShowsFocusRing(const QWidget* widget);
// The keyboard-focus ring the kit's controls draw inside their outline.
void paintKelvarFocusRing(QPainter& painter, const QRectF& rect, double radius,
                          const KelvarPalette& theme);

}  // namespace vexelo

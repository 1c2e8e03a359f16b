#pragma once

// The looks the kit gives a plain Qt button (QPushButton, QToolButton): the bevelled physical
// look in three sizes, optionally active (the accented look of a primary action), and the flat
// primary, secondary and icon looks. A look paints the button in its place, follows hover and
// press with the kit's animations and shows the pointing-hand cursor; the button keeps its own
// behaviour (clicks, shortcuts, focus, accessibility).

#include <QColor>
#include <optional>

#include "Vexelo/UI/Kit/KelvarPhysicalControlBody.h"

class QAbstractButton;
class QFont;
class QString;
class QWidget;

namespace vexelo {

struct KelvarPalette;

// The physical look: the button's label (its symbol, named by its "systemImage" property, or its
// icon, then its text) on a KelvarPhysicalControlBody of `size`; `controlHeight` replaces the
// size's height when given. A "kelvarMinimumScale" property (0…1) lets the label's text shrink
// that far to fit the button before it is cut; a true "kelvarElidesLabel" property drops the
// label's width from the button's minimum, so a narrow row elides the label instead of widening.
void applyKelvarPhysicalButtonLook(QAbstractButton* button, KelvarPhysicalControlSize size,
                                   bool active, std::optional<double> controlHeight = std::nullopt);
// Whether the button is drawn in its active state.
bool isKelvarButtonActive(const QAbstractButton* button);
// The metrics the physical look draws a button of `size` with.
KelvarPhysicalControlMetrics kelvarPhysicalButtonMetrics(KelvarPhysicalControlSize size,
                                                         std::optional<double> controlHeight);

enum class KelvarFlatButtonKind { primary, secondary, icon };

// The look of a flat button in one state.
struct KelvarFlatButtonAppearance {
    QColor foreground;
    QColor background;
    QColor stroke;
    double strokeWidth;
    QColor shadowColor;
    double shadowRadius;
    double shadowY;
    double horizontalPadding;
    double verticalPadding;
    double cornerRadius;

    bool operator==(const KelvarFlatButtonAppearance&) const = default;
};

// `fill` is the primary kind's colour (none: the palette's controlActive).
KelvarFlatButtonAppearance kelvarFlatButtonAppearance(const KelvarPalette& theme,
                                                      KelvarFlatButtonKind kind, bool isPressed,
                                                      bool isHovered,
                                                      std::optional<QColor> fill = std::nullopt);

void applyKelvarPrimaryButtonLook(QAbstractButton* button,
                                  std::optional<QColor> fill = std::nullopt);
void applyKelvarSecondaryButtonLook(QAbstractButton* button);
void applyKelvarIconButtonLook(QAbstractButton* button);

// The font a button's label is drawn in so that its symbol (`symbolWidth`, 0 without one, with
// its gap) and text fit `room`: the natural font, else one shrunk by no more than `minimumScale`.
QFont kelvarFittedLabelFont(const QFont& natural, const QString& text, double symbolWidth,
                            double room, double minimumScale);
// The text as drawn in `room`: whole when it fits (within half a pixel of rounding), else cut.
QString kelvarFittedLabelText(const QFont& font, const QString& text, double room);

// Draws the widget, with all it holds, at an opacity (1 removes the effect).
void setKelvarOpacity(QWidget* widget, double opacity);
double kelvarOpacity(const QWidget* widget);

}  // namespace vexelo

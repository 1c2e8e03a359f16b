#pragma once

// The status icon of the menu bar extra and the menus' item icons, drawn from the kit's symbols
// ("record.circle", "gearshape", …) and the resources' image assets. A template image is drawn in
// the colour of the text around it.

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

namespace vexelo {

struct KelvarMenuBarImage {
    QImage image;  // sized in points through its device pixel ratio
    bool isTemplate = false;
    QString accessibilityDescription;
    // The size in points when it differs from the image's (an image with a side of 0 is null).
    std::optional<QSizeF> points;

    QSizeF pointSize() const;
};

// The application's image asset of that name (resources/Images), or a null image.
QImage kelvarImageAsset(const QString& name, QSize points, qreal devicePixelRatio);

inline constexpr QSize menuBarIconPointSize{18, 18};
inline constexpr qreal menuBarIconPixelRatio = 2;

// The idle icon: the asset "MenuBarIcon" as a template, else the "record.circle" symbol
// described "Vexelo", else an empty image.
KelvarMenuBarImage makeMenuBarIcon();
// The same picture in one colour, every drawn pixel keeping its alpha; not a template.
KelvarMenuBarImage makeTintedMenuBarIcon(const QColor& color);
// `base` with `overlay` drawn over it at `opacity`, at the overlay's size (18 × 18 points when
// the overlay has none).
KelvarMenuBarImage makeRecordingMenuBarIcon(const KelvarMenuBarImage& base,
                                            const KelvarMenuBarImage& overlay, double opacity);

// Every pixel of `image` in `color`, alpha kept (source-atop).
QImage kelvarTintedImage(const QImage& image, const QColor& color);

// A menu item's icon: the symbol in the menu's text colour when enabled, else a copy pre-dimmed
// to the tertiary label colour.
QIcon makeMenuItemIcon(const QString& symbol, bool enabled, const QColor& textColor,
                       const QColor& tertiaryLabelColor);

// The system red of the recording icon.
QColor kelvarSystemRed();

}  // namespace vexelo

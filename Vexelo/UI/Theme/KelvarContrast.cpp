/*
 * Measures how readable one colour is on another and picks black or white for a label. Channels
 * are made linear, weighted into a luminance and compared as a ratio. That ratio ignores alpha, so
 * a translucent colour has to be flattened with kelvarComposited first.
 */
#include "Vexelo/UI/Theme/KelvarContrast.h"

#include <algorithm>
#include <cmath>

namespace vexelo {

namespace {

double linear(double channel) {
    // Undoes the sRGB curve, which is a straight line near black and a power above it: 0.5 becomes
    // about 0.214.
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double relativeLuminance(const QColor& c) {
    const QColor rgb = c.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

}  // namespace

double kelvarContrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor kelvarComposited(const QColor& top, const QColor& bottom) {
    const QColor t = top.toRgb();
    const QColor b = bottom.toRgb();
    const double alpha = t.alphaF();
    const auto mix = [alpha](double over, double under) {
        return over * alpha + under * (1 - alpha);
    };
    // No alpha is passed, so the result is opaque. White at 0.14 over black gives 0.14 in each
    // channel.
    return QColor::fromRgbF(float(mix(t.redF(), b.redF())), float(mix(t.greenF(), b.greenF())),
                            float(mix(t.blueF(), b.blueF())));
}

QColor kelvarLabelColorOn(const QColor& background) {
    const QColor white(Qt::white);
    const QColor black(Qt::black);
    // Equal ratios go to white. Grey 128 gives white about 3.9 and black about 5.3, so it takes
    // black.
    return kelvarContrastRatio(white, background) >= kelvarContrastRatio(black, background) ? white
                                                                                            : black;
}

}  // namespace vexelo

#pragma once

// The colour effect behind the liquid-ripple wallpaper: a colour for every position of a layer
// from its size, seed, phase and four colours.

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <array>

namespace vexelo {

struct LiquidRippleColor {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;
};

// The colour at `position` (points) of a layer of `size` points. The phase is used as given,
// so the ripple keeps moving past whole phases.
LiquidRippleColor liquidRippleEffect(double x, double y, std::array<float, 2> size, float seed,
                                     float phase, const std::array<LiquidRippleColor, 4>& colors);

// The effect over a whole layer of `size` points, sampled on an opaque grid of `gridSize`
// pixels (each pixel's centre).
QImage liquidRippleImage(const QSize& gridSize, const QSizeF& size, float seed, float phase,
                         const std::array<LiquidRippleColor, 4>& colors);

}  // namespace vexelo

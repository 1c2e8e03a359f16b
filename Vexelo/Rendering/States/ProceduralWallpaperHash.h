#pragma once

// The two sources of every value a procedural wallpaper varies: a fixed hash of an offset and
// the seed for its layout, and one smooth periodic drift of the phase for its motion. The
// preview's drawing and the compositor's kernel share them, so both show the same picture.

#include <cmath>
#include <numbers>

namespace vexelo {

// fract(sin((n + seed) × 12.9898) × 43758.5453), in 0 ≤ hash < 1.
inline double proceduralWallpaperHash(double n, double seed) {
    const double x = std::sin((n + seed) * 12.9898) * 43758.5453;
    return x - std::floor(x);
}

// (hash(n) − 0.5) × 2 × r, in −r…r.
inline double proceduralWallpaperJitter(double n, double r, double seed) {
    return (proceduralWallpaperHash(n, seed) - 0.5) * 2 * r;
}

// A smooth loop of `phase` with period 1, 0 at every whole phase, within −2.18…2.18; `a` and
// `b` give each moving quantity its own path.
inline double proceduralWallpaperDrift(double a, double b, double phase) {
    const double w = 2 * std::numbers::pi * phase;
    const double t1 = 1.11 * a + 1.73 * b;
    const double t2 = 0.61 * b - 0.83 * a;
    const double t3 = 0.37 * a + b;
    const double t4 = 1.17 * b - 1.91 * a;
    const double t5 = 2.41 * b + 0.29 * a;
    return 0.28 * (std::sin(2 * w + t1) - std::sin(t1)) +
           0.17 * (std::sin(3 * w + t2) - std::sin(t2)) + 0.46 * (std::sin(w + t3) - std::sin(t3)) +
           0.07 * (std::sin(7 * w + t4) - std::sin(t4)) +
           0.11 * (std::sin(5 * w + t5) - std::sin(t5));
}

}  // namespace vexelo

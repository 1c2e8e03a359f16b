#pragma once

// A soft band across the whole width whose two edges ripple as sums of sines; the wavy-bands
// wallpaper stacks three of them.

#include <QPainterPath>
#include <QRectF>

namespace vexelo {

struct WaveBand {
    double seed = 0;
    // Centre line, as a fraction of the height.
    double y = 0;
    // Wave height, as a fraction of the height.
    double amplitude = 0;
    // From the centre line to each edge, as a fraction of the height.
    double thickness = 0;
    // The main sine advances by π × frequency from one end of the band to the other.
    double frequency = 0;
    // This band's own fixed phase offset.
    double phase = 0;
    // The wallpaper's phase; only its drift moves the band.
    double animationPhase = 0;

    bool operator==(const WaveBand&) const = default;

    // A closed outline of 51 points: the start, 25 along the upper edge left to right and 25
    // along the lower edge back. It overhangs `rect` by a tenth of its width on both sides.
    QPainterPath path(const QRectF& rect) const;
};

}  // namespace vexelo

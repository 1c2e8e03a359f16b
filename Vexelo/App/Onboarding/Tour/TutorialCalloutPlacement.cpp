#include "Vexelo/App/Onboarding/Tour/TutorialCalloutPlacement.h"

#include <algorithm>
#include <cmath>

namespace vexelo {

namespace {

double finiteOrZero(double value) {
    return std::isfinite(value) ? value : 0;
}

bool isFiniteRect(const QRectF& r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) &&
           std::isfinite(r.height());
}

bool isToolbarAnchor(TutorialAnchorID anchor) {
    return anchor == TutorialAnchorID::recordButton || anchor == TutorialAnchorID::exportButton;
}

// The anchor as the cut-out takes it: grown (except the chooser's key, which is highlighted
// exactly) and clipped to the content; none when nothing usable is left.
std::optional<QRectF> spotlightRect(TutorialAnchorID anchor, const std::optional<QRectF>& rect,
                                    double w, double h) {
    if (isToolbarAnchor(anchor) || !rect || !isFiniteRect(*rect)) return std::nullopt;
    if (rect->width() <= 1 || rect->height() <= 1) return std::nullopt;
    QRectF grown = *rect;
    if (anchor != TutorialAnchorID::chooserNewRecording)
        grown.adjust(-tutorialSpotlightOutset, -tutorialSpotlightOutset, tutorialSpotlightOutset,
                     tutorialSpotlightOutset);
    const QRectF clipped = grown.intersected(QRectF(0, 0, w, h));
    // Wholly outside the content (a lane scrolled out of view): the intersection has no place.
    if (clipped.isEmpty()) return std::nullopt;
    return clipped;
}

}  // namespace

double tutorialCalloutWidth(double width) {
    return std::min(std::max(finiteOrZero(width) - 32, 260.0), 340.0);
}

TutorialCalloutPlacement tutorialCalloutPlacement(TutorialAnchorID anchor,
                                                  std::optional<QRectF> anchorRect,
                                                  QSizeF container, double calloutHeight) {
    const double w = std::max(finiteOrZero(container.width()), 0.0);
    const double h = std::max(finiteOrZero(container.height()), 0.0);
    const double m = tutorialScreenMargin;
    const double g = tutorialEdgeGap;
    TutorialCalloutPlacement placement;
    placement.cardWidth = tutorialCalloutWidth(w);
    placement.cornerRadius = anchor == TutorialAnchorID::chooserNewRecording ? 2 : 14;
    const double hw = placement.cardWidth / 2;
    const double hh =
        (std::isfinite(calloutHeight) && calloutHeight > 0 ? calloutHeight
                                                           : tutorialInitialCalloutHeight) /
        2;
    // The upper bound comes last: a content too small for the card keeps it at the right and
    // bottom margins.
    auto clampX = [&](double v) { return std::min(std::max(v, m + hw), w - m - hw); };
    auto clampY = [&](double v) { return std::min(std::max(v, m + hh), h - m - hh); };

    if (anchor == TutorialAnchorID::recordButton)
        placement.arrowCenter = QPointF(std::min(w - m, std::max(w - m - 36, m)), 12);
    if (isToolbarAnchor(anchor)) {
        placement.cardCenter = QPointF(clampX(w - m - hw), tutorialToolbarCalloutTop + hh);
        return placement;
    }
    placement.spotlight = spotlightRect(anchor, anchorRect, w, h);
    if (!placement.spotlight) {
        placement.cardCenter = QPointF(w / 2, h / 2);
        return placement;
    }
    const QRectF s = *placement.spotlight;
    if (const double x = s.right() + g + hw; x + hw + m <= w)
        placement.cardCenter = QPointF(x, clampY(s.center().y()));
    else if (const double x = s.left() - g - hw; x - hw - m >= 0)
        placement.cardCenter = QPointF(x, clampY(s.center().y()));
    else if (const double y = s.bottom() + g + hh; y + hh + m <= h)
        placement.cardCenter = QPointF(clampX(s.center().x()), y);
    else if (const double y = s.top() - g - hh; y - hh - m >= 0)
        placement.cardCenter = QPointF(clampX(s.center().x()), y);
    else
        placement.cardCenter = QPointF(clampX(s.center().x()), clampY(s.center().y()));
    return placement;
}

}  // namespace vexelo

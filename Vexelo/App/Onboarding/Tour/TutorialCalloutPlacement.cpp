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
                                                  QSizeF container, double calloutHeight,
                                                  const std::vector<QRectF>& keepClear) {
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
    // The four sides in their order, each where the card would sit and whether it fits there.
    struct Side {
        QPointF center;
        bool fits;
    };
    const double right = s.right() + g + hw, left = s.left() - g - hw;
    const double below = s.bottom() + g + hh, above = s.top() - g - hh;
    const Side sides[] = {{{right, clampY(s.center().y())}, right + hw + m <= w},
                          {{left, clampY(s.center().y())}, left - hw - m >= 0},
                          {{clampX(s.center().x()), below}, below + hh + m <= h},
                          {{clampX(s.center().x()), above}, above - hh - m >= 0}};
    const auto card = [&](QPointF center) {
        return QRectF(center.x() - hw, center.y() - hh, 2 * hw, 2 * hh);
    };
    const auto clear = [&](QPointF center) {
        return std::none_of(keepClear.begin(), keepClear.end(),
                            [&](const QRectF& r) { return card(center).intersects(r); });
    };
    const auto place = [&]() -> QPointF {
        for (const Side& side : sides)
            if (side.fits && clear(side.center)) return side.center;
        if (!keepClear.empty()) {
            // A spotlight that leaves no clear side but holds the card: its bottom-right corner.
            const QPointF inside(s.right() - m - hw, s.bottom() - m - hh);
            if (s.width() >= 2 * (hw + m) && s.height() >= 2 * (hh + m) && clear(inside))
                return inside;
            // Above or below, past what must stay clear on that side.
            for (const bool up : {true, false}) {
                double y = up ? above : below;
                for (const QRectF& r : keepClear)
                    if (card(QPointF(clampX(s.center().x()), y)).intersects(r))
                        y = up ? std::min(y, r.top() - g - hh) : std::max(y, r.bottom() + g + hh);
                const QPointF pushed(clampX(s.center().x()), y);
                if (y - hh - m >= 0 && y + hh + m <= h && clear(pushed)) return pushed;
            }
        }
        for (const Side& side : sides)
            if (side.fits) return side.center;
        return QPointF(clampX(s.center().x()), clampY(s.center().y()));
    };
    placement.cardCenter = place();
    return placement;
}

}  // namespace vexelo

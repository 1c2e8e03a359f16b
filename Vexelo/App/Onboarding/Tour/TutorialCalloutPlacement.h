#pragma once

// Where a step's coach mark goes over a window's content: the cut-out around the highlighted
// control, the arrow of the record step and the centre of the callout card, beside the control
// where it fits and kept inside the content's margins. Every result is finite: an anchor that is
// missing, too thin, not finite or wholly outside the content gives no cut-out, and the card
// sits in the middle.

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>
#include <vector>

#include "Vexelo/App/Onboarding/Tour/TutorialStep.h"

namespace vexelo {

inline constexpr double tutorialScreenMargin = 16;
inline constexpr double tutorialEdgeGap = 16;
inline constexpr double tutorialToolbarCalloutTop = 0;
inline constexpr double tutorialSpotlightOutset = 10;
inline constexpr double tutorialInitialCalloutHeight = 210;

struct TutorialCalloutPlacement {
    // The cut-out and the ring on it; none: the scrim covers everything.
    std::optional<QRectF> spotlight;
    double cornerRadius = 14;
    double cardWidth = 0;
    QPointF cardCenter;
    // The record step's arrow pointing up at the toolbar.
    std::optional<QPointF> arrowCenter;

    bool operator==(const TutorialCalloutPlacement&) const = default;
};

// The card's width in a content `width` wide: min(max(width - 32, 260), 340).
double tutorialCalloutWidth(double width);

// `anchorRect` in the content's coordinates (none when no control published it);
// `calloutHeight` the card's laid-out height. `keepClear`: controls the step's user may need
// (the editor's inspector and playback bar); a side the card would cover one of them with is
// passed over, then the card goes inside a spotlight large enough to hold it, then above or
// below past them, and only then on the first side that fits. None: the sides in their order.
TutorialCalloutPlacement tutorialCalloutPlacement(TutorialAnchorID anchor,
                                                  std::optional<QRectF> anchorRect,
                                                  QSizeF container, double calloutHeight,
                                                  const std::vector<QRectF>& keepClear = {});

}  // namespace vexelo

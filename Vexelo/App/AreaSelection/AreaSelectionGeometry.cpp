/*
 * Computes the geometry of choosing a capture area on a display, from pointer input to the final
 * capture rectangle, along with its labels, handles and cursors. The overlay model keeps one
 * rectangle in panel coordinates, with y growing downward, and adds the panel origin only when the
 * selection is applied. A gesture runs press, drag, release, and each new rectangle passes through
 * clampedToDisplay. The pointer surface state classifies points from its own copy of the
 * selection, so it must be given fresh inputs for the cursor to follow. The free functions at the
 * end decide whether selecting may start and clip the stored area to its display.
 */
#include "Vexelo/App/AreaSelection/AreaSelectionGeometry.h"

#include <algorithm>
#include <cmath>

namespace vexelo {

namespace {

double maxX(const AreaRect& r) {
    return r.x + r.width;
}
double maxY(const AreaRect& r) {
    return r.y + r.height;
}
double midX(const AreaRect& r) {
    return r.x + r.width * 0.5;
}
double midY(const AreaRect& r) {
    return r.y + r.height * 0.5;
}

AreaRect centredRect(AreaPoint centre, double width, double height) {
    return {centre.x - width * 0.5, centre.y - height * 0.5, width, height};
}

// Whole points toward zero, as sizes are shown; a value that is no number shows as 0.
std::string truncatedText(double value) {
    // The bound lies just under 2^63, about 9.223e18, so the cast below stays defined. For example
    // 99.9 shows as 99 and -3.7 as -3.
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18) return "0";
    return std::to_string(static_cast<long long>(std::trunc(value)));
}

// Grows on all four sides around the same centre: a width of 10 grown by 8 becomes 26.
AreaRect grown(const AreaRect& r, double by) {
    return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by};
}

}  // namespace

// All four borders count as inside, so a rectangle of zero size still contains its own corner
// point.
bool areaRectContains(const AreaRect& rect, AreaPoint point) {
    return point.x >= rect.x && point.x <= maxX(rect) && point.y >= rect.y && point.y <= maxY(rect);
}

std::string_view rawValue(AreaSelectionPreset preset) {
    switch (preset) {
        case AreaSelectionPreset::custom:
            return "custom";
        case AreaSelectionPreset::hd720:
            return "hd720";
        case AreaSelectionPreset::hd1080:
            return "hd1080";
        case AreaSelectionPreset::square1080:
            return "square1080";
        case AreaSelectionPreset::halfDisplay:
            return "halfDisplay";
    }
    // Reached only by a value outside the enumerators, which then reads as custom.
    return "custom";
}

std::string areaSelectionPresetTitle(AreaSelectionPreset preset) {
    switch (preset) {
        case AreaSelectionPreset::custom:
            return "Custom";
        case AreaSelectionPreset::hd720:
            return "1280\u00D7720";
        case AreaSelectionPreset::hd1080:
            return "1920\u00D71080";
        case AreaSelectionPreset::square1080:
            return "1080\u00D71080";
        case AreaSelectionPreset::halfDisplay:
            return "Half Display";
    }
    return "Custom";
}

// The match is exact and case-sensitive: "hd720" is found, "HD720" gives nothing. Going through
// rawValue keeps the two directions in step.
std::optional<AreaSelectionPreset> areaSelectionPresetFromRawValue(std::string_view text) {
    for (AreaSelectionPreset preset : allAreaSelectionPresets)
        if (rawValue(preset) == text) return preset;
    return std::nullopt;
}

// Only the origin moves; there is no scaling. With a panel at (1920, 0), global (2000, 100)
// becomes local (80, 100), and areaLocalToGlobal undoes it.
AreaRect areaGlobalToLocal(const AreaRect& global, const AreaRect& panelFrame) {
    return {global.x - panelFrame.x, global.y - panelFrame.y, global.width, global.height};
}

AreaRect areaLocalToGlobal(const AreaRect& local, const AreaRect& panelFrame) {
    return {panelFrame.x + local.x, panelFrame.y + local.y, local.width, local.height};
}

AreaSelectionOverlayModel::AreaSelectionOverlayModel(AreaRect panelFrame,
                                                     std::optional<AreaRect> initialGlobalRect)
    : m_panelFrame(panelFrame), m_initialGlobalRect(initialGlobalRect) {}

void AreaSelectionOverlayModel::prepareInitialSelection() {
    const double W = m_panelFrame.width;
    const double H = m_panelFrame.height;
    if (!m_initialGlobalRect) {
        const double w = std::min(W, W * areaHalfDisplayFactor);
        const double h = std::min(H, H * areaHalfDisplayFactor);
        // The rectangle is set here as well as through the preset, because setPreset returns early
        // when halfDisplay is already current and would then leave no selection.
        m_localRect = clampedToDisplay({(W - w) * 0.5, (H - h) * 0.5, w, h});
        setPreset(AreaSelectionPreset::halfDisplay);
        return;
    }
    // A restored area is clamped too, so one saved for a larger display still ends up within the
    // usual limits. The preset is left as it was.
    m_localRect = clampedToDisplay(areaGlobalToLocal(*m_initialGlobalRect, m_panelFrame));
}

void AreaSelectionOverlayModel::handleMouseDown(AreaPoint point) {
    m_interactionStartPoint = point;
    // The toolbar is tested first because it may lie over the selection. A press on it blocks the
    // drags that follow, until the release.
    if (m_controlsFrame && areaRectContains(*m_controlsFrame, point)) {
        m_interactionBlockedByToolbar = true;
        return;
    }
    m_interactionBlockedByToolbar = false;
    if (!m_localRect) {
        m_interactionMode = AreaInteractionMode{AreaInteractionKind::create};
        return;
    }
    // Edges are tested before the interior, since the grab distance also reaches inward. In the
    // other order a press just inside a border would move the area instead of resizing it.
    if (const auto edge = hitEdge(point, *m_localRect)) {
        m_interactionMode = AreaInteractionMode{AreaInteractionKind::resize, *edge};
        m_interactionSeedRect = m_localRect;
    } else if (areaRectContains(*m_localRect, point)) {
        m_interactionMode = AreaInteractionMode{AreaInteractionKind::move};
        m_interactionSeedRect = m_localRect;
    } else {
        // The old rectangle stays until the first drag replaces it, so a press alone outside the
        // area does not discard it.
        m_interactionMode = AreaInteractionMode{AreaInteractionKind::create};
    }
}

void AreaSelectionOverlayModel::handleMouseDragged(AreaPoint point) {
    if (m_interactionBlockedByToolbar || !m_interactionMode) return;
    // Offsets are measured from the press and applied to the rectangle saved then, not to the last
    // result. Dragging 50 points past a border and back again therefore returns the area to where
    // it began.
    const AreaPoint start = m_interactionStartPoint.value_or(point);
    const double dx = point.x - start.x;
    const double dy = point.y - start.y;
    switch (m_interactionMode->kind) {
        case AreaInteractionKind::move:
            if (!m_interactionSeedRect) return;
            m_localRect =
                clampedToDisplay({m_interactionSeedRect->x + dx, m_interactionSeedRect->y + dy,
                                  m_interactionSeedRect->width, m_interactionSeedRect->height});
            return;
        case AreaInteractionKind::create:
            // The minimum of the two points lets the drag go in any direction: from (300, 200) to
            // (250, 260) gives origin (250, 200) and size 50 by 60, before clamping.
            m_localRect =
                clampedToDisplay({std::min(point.x, start.x), std::min(point.y, start.y),
                                  std::abs(start.x - point.x), std::abs(start.y - point.y)});
            return;
        case AreaInteractionKind::resize:
            if (!m_interactionSeedRect) return;
            m_localRect = clampedToDisplay(
                resizedRect(m_interactionMode->edge, *m_interactionSeedRect, dx, dy));
            return;
    }
}

void AreaSelectionOverlayModel::handleMouseUp(AreaPoint) {
    m_interactionMode.reset();
    m_interactionSeedRect.reset();
    m_interactionStartPoint.reset();
    m_interactionBlockedByToolbar = false;
    setPreset(AreaSelectionPreset::custom);
}

// The sides are tested before top and bottom, so a corner resizes horizontally. If the area is so
// narrow that both sides are in reach, left wins. A point beyond a corner in both directions hits
// nothing.
std::optional<AreaSelectionEdge> AreaSelectionOverlayModel::hitEdge(AreaPoint p,
                                                                    const AreaRect& r) {
    const double d = areaEdgeGrabDistance;
    const bool withinY = r.y <= p.y && p.y <= maxY(r);
    const bool withinX = r.x <= p.x && p.x <= maxX(r);
    if (std::abs(p.x - r.x) <= d && withinY) return AreaSelectionEdge::left;
    if (std::abs(p.x - maxX(r)) <= d && withinY) return AreaSelectionEdge::right;
    if (std::abs(p.y - r.y) <= d && withinX) return AreaSelectionEdge::top;
    if (std::abs(p.y - maxY(r)) <= d && withinX) return AreaSelectionEdge::bottom;
    return std::nullopt;
}

AreaRect AreaSelectionOverlayModel::resizedRect(AreaSelectionEdge edge, const AreaRect& s,
                                                double dx, double dy) {
    AreaRect r = s;
    switch (edge) {
        case AreaSelectionEdge::left:
            // The right edge stays fixed. With x 100 and width 200, a dx of 30 gives x 130 and
            // width 170; further on, x stops at 300 less the minimum side, so the area cannot turn
            // inside out.
            r.x = std::min(s.x + dx, maxX(s) - areaMinimumSide);
            r.width = maxX(s) - r.x;
            break;
        case AreaSelectionEdge::right:
            r.width = std::max(s.width + dx, areaMinimumSide);
            break;
        case AreaSelectionEdge::top:
            r.y = std::min(s.y + dy, maxY(s) - areaMinimumSide);
            r.height = maxY(s) - r.y;
            break;
        case AreaSelectionEdge::bottom:
            r.height = std::max(s.height + dy, areaMinimumSide);
            break;
    }
    return r;
}

// Size is settled before position, because the largest allowed origin depends on the final size.
// On a display 1000 wide, x 900 with width 300 moves to x 700. If the display is smaller than the
// minimum side, the minimum wins and the origin becomes 0.
AreaRect AreaSelectionOverlayModel::clampedToDisplay(const AreaRect& rect) const {
    const double W = m_panelFrame.width;
    const double H = m_panelFrame.height;
    const double w = std::min(std::max(rect.width, areaMinimumSide), std::max(W, areaMinimumSide));
    const double h = std::min(std::max(rect.height, areaMinimumSide), std::max(H, areaMinimumSide));
    const double x = std::min(std::max(rect.x, 0.0), std::max(W - w, 0.0));
    const double y = std::min(std::max(rect.y, 0.0), std::max(H - h, 0.0));
    return {x, y, w, h};
}

void AreaSelectionOverlayModel::setPreset(AreaSelectionPreset preset) {
    // Choosing the current preset again does nothing, so it does not centre the area anew.
    if (m_preset == preset) return;
    m_preset = preset;
    presetChanged(preset);
}

void AreaSelectionOverlayModel::presetChanged(AreaSelectionPreset preset) {
    // Custom has no size of its own, so switching to it leaves the rectangle as the drag or typed
    // value made it.
    if (preset == AreaSelectionPreset::custom) return;
    applyPreset(preset);
}

void AreaSelectionOverlayModel::applyPreset(AreaSelectionPreset preset) {
    const double W = m_panelFrame.width;
    const double H = m_panelFrame.height;
    double pw = 0;
    double ph = 0;
    switch (preset) {
        case AreaSelectionPreset::custom:
            return;
        case AreaSelectionPreset::hd720:
            pw = 1280, ph = 720;
            break;
        case AreaSelectionPreset::hd1080:
            pw = 1920, ph = 1080;
            break;
        case AreaSelectionPreset::square1080:
            pw = 1080, ph = 1080;
            break;
        case AreaSelectionPreset::halfDisplay:
            pw = W * areaHalfDisplayFactor;
            ph = H * areaHalfDisplayFactor;
            break;
    }
    // Each side is capped separately, so a preset can lose its proportions: 1920 by 1080 on a 1440
    // by 900 display becomes 1440 by 900. On 2560 by 1440 it fits and is centred at (320, 180).
    const double w = std::min(W, pw);
    const double h = std::min(H, ph);
    m_localRect = clampedToDisplay({(W - w) * 0.5, (H - h) * 0.5, w, h});
}

int AreaSelectionOverlayModel::rectFieldValue(AreaRectComponent component) const {
    if (!m_localRect) return 0;
    double value = 0;
    switch (component) {
        case AreaRectComponent::minX:
            value = m_localRect->x;
            break;
        case AreaRectComponent::minY:
            value = m_localRect->y;
            break;
        case AreaRectComponent::width:
            value = m_localRect->width;
            break;
        case AreaRectComponent::height:
            value = m_localRect->height;
            break;
    }
    // Rounds to the nearest whole number with halves away from zero, unlike the badge text, which
    // truncates: 10.5 reads 11 here and 10 there.
    return static_cast<int>(std::round(value));
}

void AreaSelectionOverlayModel::setRectX(int value) {
    if (!m_localRect) return;
    AreaRect r = *m_localRect;
    r.x = value;
    // The field may read back another number than was typed: x 5000 for an area 400 wide on a 1440
    // display becomes 1040.
    m_localRect = clampedToDisplay(r);
    setPreset(AreaSelectionPreset::custom);
}

void AreaSelectionOverlayModel::setRectY(int value) {
    if (!m_localRect) return;
    AreaRect r = *m_localRect;
    r.y = value;
    m_localRect = clampedToDisplay(r);
    setPreset(AreaSelectionPreset::custom);
}

void AreaSelectionOverlayModel::setRectWidth(int value) {
    if (!m_localRect) return;
    AreaRect r = *m_localRect;
    r.width = std::max(value, static_cast<int>(areaMinimumSide));
    // The origin is kept while the new width fits and moves left otherwise: x 800 with width 900
    // on a 1440 display ends at x 540.
    m_localRect = clampedToDisplay(r);
    setPreset(AreaSelectionPreset::custom);
}

void AreaSelectionOverlayModel::setRectHeight(int value) {
    if (!m_localRect) return;
    AreaRect r = *m_localRect;
    r.height = std::max(value, static_cast<int>(areaMinimumSide));
    m_localRect = clampedToDisplay(r);
    setPreset(AreaSelectionPreset::custom);
}

// Must be in the same coordinates as the points given to handleMouseDown. An empty value means no
// press is blocked.
void AreaSelectionOverlayModel::updateControlsFrame(std::optional<AreaRect> frame) {
    m_controlsFrame = frame;
}

std::optional<AreaRect> AreaSelectionOverlayModel::applySelection() const {
    if (!m_localRect) return std::nullopt;
    return areaLocalToGlobal(*m_localRect, m_panelFrame);
}

// An area at (10, 20) of 300 by 200 reads "x:10 y:20  300×200", with two spaces before the size.
std::string areaCoordinateBadgeText(const AreaRect& r) {
    return "x:" + truncatedText(r.x) + " y:" + truncatedText(r.y) + "  " + truncatedText(r.width) +
           "\u00D7" + truncatedText(r.height);
}

AreaPoint areaCoordinateBadgeOrigin(const AreaRect& r) {
    return {r.x + 6, r.y - 26};
}

// The strip straddles its edge, 11 points to either side, and covers 30 percent of the side but at
// least 90: a side of 200 gives 90, one of 400 gives 120. hitEdge does not use it and answers
// along the whole edge.
AreaRect areaEdgeHandleStrip(AreaSelectionEdge edge, const AreaRect& r) {
    switch (edge) {
        case AreaSelectionEdge::left:
            return centredRect({r.x, midY(r)}, 22, std::max(r.height * 0.3, 90.0));
        case AreaSelectionEdge::right:
            return centredRect({maxX(r), midY(r)}, 22, std::max(r.height * 0.3, 90.0));
        case AreaSelectionEdge::top:
            return centredRect({midX(r), r.y}, std::max(r.width * 0.3, 90.0), 22);
        case AreaSelectionEdge::bottom:
            return centredRect({midX(r), maxY(r)}, std::max(r.width * 0.3, 90.0), 22);
    }
    return {};
}

AreaRect areaEdgeHandleBar(AreaSelectionEdge edge, const AreaRect& r) {
    const AreaRect strip = areaEdgeHandleStrip(edge, r);
    const bool vertical = edge == AreaSelectionEdge::left || edge == AreaSelectionEdge::right;
    // The strip is at least 90 long and 22 across, so the bar of 38 by 3 always fits inside it.
    return centredRect({midX(strip), midY(strip)}, vertical ? 3 : 38, vertical ? 38 : 3);
}

double areaToolbarWidth(double panelWidth) {
    // A panel narrower than its two margins would give a negative width; the outer maximum turns
    // that into 0.
    return std::max(0.0, std::min(panelWidth - 2 * areaToolbarMargin, areaToolbarMaximumWidth));
}

bool areaPointerInExcludedZone(AreaPoint point, const std::optional<AreaRect>& excludedFrame,
                               double boundsHeight, bool withBottomStrip) {
    // An empty frame is skipped, since growing it by the outset would make a zone out of nothing.
    if (excludedFrame && excludedFrame->width > 0 && excludedFrame->height > 0) {
        if (areaRectContains(grown(*excludedFrame, areaExcludedFrameOutset), point)) return true;
        AreaRect mirrored = *excludedFrame;
        // The frame is also tested flipped vertically, so it matches whether its y was measured
        // from the top or the bottom. With bounds 900 high, a frame at y 20 and 60 high is tested
        // at y 820 too.
        mirrored.y = boundsHeight - maxY(*excludedFrame);
        if (areaRectContains(grown(mirrored, areaExcludedFrameOutset), point)) return true;
    }
    return withBottomStrip && point.y >= boundsHeight - areaPointerBottomStrip;
}

AreaPointerKind classifyAreaPointer(AreaPoint p, const std::optional<AreaRect>& selection,
                                    const std::optional<AreaRect>& excludedFrame,
                                    double boundsHeight) {
    // The excluded zone comes first and includes the bottom strip, so the arrow shows there even
    // over the selection.
    if (areaPointerInExcludedZone(p, excludedFrame, boundsHeight, true))
        return AreaPointerKind::arrow;
    if (!selection) return AreaPointerKind::create;
    const AreaRect& r = *selection;
    const double band = areaPointerEdgeBand;
    const bool withinY = p.y >= r.y && p.y <= maxY(r);
    const bool withinX = p.x >= r.x && p.x <= maxX(r);
    const bool nearSide =
        withinY && (std::abs(p.x - r.x) <= band || std::abs(p.x - maxX(r)) <= band);
    const bool nearTopOrBottom =
        withinX && (std::abs(p.y - r.y) <= band || std::abs(p.y - maxY(r)) <= band);
    // Sides win over top and bottom at a corner, in the same order as hitEdge, so the cursor
    // announces the resize a press would start there.
    if (nearSide) return AreaPointerKind::resizeHorizontal;
    if (nearTopOrBottom) return AreaPointerKind::resizeVertical;
    return areaRectContains(r, p) ? AreaPointerKind::move : AreaPointerKind::create;
}

AreaPointerCursor areaPointerCursor(AreaPointerKind kind, bool buttonDown) {
    switch (kind) {
        case AreaPointerKind::create:
            return AreaPointerCursor::crosshair;
        case AreaPointerKind::move:
            // Only the move cursor depends on the button; the other kinds look the same pressed or
            // not.
            return buttonDown ? AreaPointerCursor::closedHand : AreaPointerCursor::openHand;
        case AreaPointerKind::resizeHorizontal:
            return AreaPointerCursor::resizeLeftRight;
        case AreaPointerKind::resizeVertical:
            return AreaPointerCursor::resizeUpDown;
        case AreaPointerKind::arrow:
            return AreaPointerCursor::arrow;
    }
    return AreaPointerCursor::arrow;
}

// The kind of a running drag is not touched, so new inputs during the drag do not change its
// cursor.
void AreaPointerSurfaceState::setInputs(std::optional<AreaRect> excludedFrame,
                                        std::optional<AreaRect> selection, double boundsHeight) {
    m_excludedFrame = excludedFrame;
    m_selection = selection;
    m_boundsHeight = boundsHeight;
}

bool AreaPointerSurfaceState::takesHit(AreaPoint point) const {
    // The bottom strip is left out here: it shows the arrow but still takes presses, while the
    // excluded frame lets them through.
    return !areaPointerInExcludedZone(point, m_excludedFrame, m_boundsHeight, false);
}

AreaPointerCursor AreaPointerSurfaceState::cursorFor(AreaPoint point, bool buttonDown) const {
    // While the button is down, the kind found at the press holds, even if the pointer leaves the
    // edge or area it started on. Without a recorded press the point is classified afresh.
    const AreaPointerKind kind =
        buttonDown && m_activeDragKind
            ? *m_activeDragKind
            : classifyAreaPointer(point, m_selection, m_excludedFrame, m_boundsHeight);
    return areaPointerCursor(kind, buttonDown);
}

AreaPointerCursor AreaPointerSurfaceState::cursorForHover(AreaPoint point) const {
    if (areaPointerInExcludedZone(point, m_excludedFrame, m_boundsHeight, true))
        return AreaPointerCursor::arrow;
    return cursorFor(point, false);
}

AreaPointerCursor AreaPointerSurfaceState::press(AreaPoint point) {
    m_activeDragKind = classifyAreaPointer(point, m_selection, m_excludedFrame, m_boundsHeight);
    return cursorFor(point, true);
}

AreaPointerCursor AreaPointerSurfaceState::drag(AreaPoint point) const {
    return cursorFor(point, true);
}

AreaPointerCursor AreaPointerSurfaceState::release(AreaPoint point) {
    // The kind is dropped before the cursor is chosen, so the result fits what now lies under the
    // pointer.
    m_activeDragKind.reset();
    return cursorFor(point, false);
}

AreaSelectionStart decideAreaSelectionStart(
    bool isRecording, const std::vector<CaptureSourceItem>& displays,
    const std::optional<CaptureSourceItem>& selectedSource,
    const std::function<bool(std::uint32_t displayID)>& hasScreen) {
    AreaSelectionStart start;
    // The result then has neither a display nor a message, so the caller has to take that pair as
    // nothing to do.
    if (isRecording) return start;
    if (displays.empty()) {
        start.errorMessage = noDisplaysForAreaMessage;
        return start;
    }
    CaptureSourceItem display;
    if (displays.size() == 1) {
        display = displays.front();
        // With a single display no prior choice is needed. The preselection is set before the
        // checks below, so it is returned even along with an error message.
        start.preselect = display;
        if (display.id.isWindow()) {
            start.errorMessage = areaNeedsDisplayMessage;
            return start;
        }
    } else if (selectedSource && !selectedSource->id.isWindow()) {
        display = *selectedSource;
    } else {
        start.errorMessage = selectScreenFirstMessage;
        return start;
    }
    // An empty callback counts as no screen found, since calling an empty std::function would
    // throw.
    if (!hasScreen || !hasScreen(display.id.number)) {
        start.errorMessage = screenNotFoundForAreaMessage;
        return start;
    }
    start.display = display;
    return start;
}

std::optional<AreaRect> initialAreaRect(const std::optional<ContentAreaSelection>& selectedArea,
                                        std::uint32_t displayID) {
    // An area chosen on another display is not offered, and the overlay then starts from its
    // half-display default.
    if (selectedArea && selectedArea->displayID == displayID) return selectedArea->globalRect;
    return std::nullopt;
}

AreaRect sourceContentRect(const CaptureSourceItem& item,
                           const std::optional<CaptureSourceItem>& selectedSource,
                           const std::optional<AreaRect>& selectedSourceContentRect) {
    // The separate content rectangle belongs to the selected source alone; any other item falls
    // back on its own frame.
    if (selectedSource && selectedSource->id == item.id && selectedSourceContentRect)
        return *selectedSourceContentRect;
    return item.frame;
}

std::optional<AreaRect> areaCaptureRect(const CaptureSourceItem& item,
                                        const std::optional<ContentAreaSelection>& selectedArea,
                                        const AreaRect& displayBounds) {
    if (item.id.isWindow() || !selectedArea || selectedArea->displayID != item.id.number)
        return std::nullopt;
    // Clipping is done in display coordinates, so displayBounds must share the space of
    // globalRect. For a 1920 by 1080 display at (1920, 0), a global area at (3740, 100) of 300 by
    // 200 becomes x 1820 and is cut to 100 by 200.
    const AreaRect local = areaGlobalToLocal(selectedArea->globalRect, displayBounds);
    const double left = std::max(local.x, 0.0);
    const double top = std::max(local.y, 0.0);
    const double right = std::min(maxX(local), displayBounds.width);
    const double bottom = std::min(maxY(local), displayBounds.height);
    const AreaRect clipped{left, top, right - left, bottom - top};
    // An area wholly outside the display gives a negative width or height, which this test rejects
    // together with slivers of 2 points or less.
    if (clipped.width > 2 && clipped.height > 2) return clipped;
    return std::nullopt;
}

std::optional<std::string> areaSelectionSummary(
    const std::optional<ContentAreaSelection>& selectedArea,
    const std::vector<CaptureSourceItem>& displays) {
    if (!selectedArea) return std::nullopt;
    // The general name stays when no listed display has the area's ID. Windows are skipped in the
    // search because their numbers could equal a display's.
    std::string name = "selected screen";
    for (const auto& display : displays)
        if (!display.id.isWindow() && display.id.number == selectedArea->displayID) {
            name = display.title;
            break;
        }
    const AreaRect& r = selectedArea->globalRect;
    // The position is global, not relative to the display, and the numbers are truncated like
    // those of the badge.
    return "Area on " + name + ": x " + truncatedText(r.x) + " y " + truncatedText(r.y) +
           " \u2022 " + truncatedText(r.width) + " \u00D7 " + truncatedText(r.height);
}

}  // namespace vexelo

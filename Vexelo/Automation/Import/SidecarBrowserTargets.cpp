/*
 * Turns recorded browser events into regions, semantic targets and activity points in fractions of
 * the captured frame. browserEventRect is the common path: it refuses sensitive events, picks a
 * source rectangle, rejects tiny ones and page-level clicks, and maps the rest through the browser
 * window's placement on screen. browserSemanticTarget and browserActivityPoint both start from its
 * region, so an event refused there gives neither. The source names assigned here later decide the
 * framing through browserTargetKind.
 */
#include "Vexelo/Automation/Import/SidecarBrowserTargets.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "Vexelo/Automation/Import/GeneratedTargetKey.h"
#include "Vexelo/Automation/Import/ImportTextMatching.h"
#include "Vexelo/Automation/Import/SidecarActivityPoints.h"
#include "Vexelo/Model/NormalizedRegionClamp.h"

namespace vexelo::SidecarResolver {

namespace {

// Compared as whole words with the lowercased input type, so entries must be lowercase.
constexpr std::array<std::string_view, 10> sensitiveBrowserInputTypes = {
    "password",  "email",  "tel",    "number",       "credit-card",
    "cc-number", "cc-csc", "cc-exp", "cc-exp-month", "cc-exp-year"};
// Searched for inside the lowercased label, so "Work Email address" matches "email". Entries must
// be lowercase here too.
constexpr std::array<std::string_view, 5> sensitiveBrowserLabelWords = {
    "password", "email", "credit card", "verification", "security code"};

template <std::size_t N>
bool isOneOf(std::string_view text, const std::array<std::string_view, N>& words) {
    return std::find(words.begin(), words.end(), text) != words.end();
}

template <std::size_t N>
bool containsAnyOf(std::string_view text, const std::array<std::string_view, N>& words) {
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view w) { return text.find(w) != std::string_view::npos; });
}

// Absent text becomes empty, which equals no entry in the lists of this file, so callers need no
// separate test for presence.
std::string loweredOrEmpty(const std::optional<std::string>& text) {
    return text ? asciiLowercased(*text) : std::string();
}

bool isNonEmpty(const std::optional<std::string>& text) {
    return text && !text->empty();
}

// Returns a reference to one of its arguments without copying, so both must outlive its use. The
// result is still empty when both are absent.
const std::optional<RectPayload>& firstPresent(const std::optional<RectPayload>& first,
                                               const std::optional<RectPayload>& second) {
    return first ? first : second;
}

TimelineNormalizedRect normalizedRectOf(const RectPayload& r) {
    return {r.x, r.y, r.width, r.height};
}

// Prefers the block around a selection, then the block around an element that reads better in
// context, and only then the bounds of the thing itself. At each step the visible part goes before
// the full bounds.
std::optional<RectPayload> browserEventSourceRect(const BrowserRecordedEventPayload& event) {
    if (event.selection) {
        if (const auto& r =
                firstPresent(event.selection->contextVisibleBounds, event.selection->contextBounds))
            return r;
    }
    if (event.element && prefersContextBounds(event.element)) {
        if (const auto& r =
                firstPresent(event.element->contextVisibleBounds, event.element->contextBounds))
            return r;
    }
    // A selection event never falls back to the element's own bounds; without selection data it
    // has no rectangle at this point.
    if (parseBrowserEventType(event.eventType) == BrowserEventKind::selection) {
        if (event.selection)
            return firstPresent(event.selection->visibleBounds, event.selection->bounds);
        return std::nullopt;
    }
    if (event.element) return firstPresent(event.element->visibleBounds, event.element->bounds);
    return std::nullopt;
}

}  // namespace

std::optional<std::string_view> browserTargetSource(std::string_view eventType) {
    const auto kind = parseBrowserEventType(eventType);
    // Only "scrollStop" is refused; an event type that cannot be parsed still passes and is
    // treated as a page.
    if (kind == BrowserEventKind::scrollStop) return std::nullopt;
    return browserActivitySource(eventType);
}

// The views returned point at string literals and stay valid after the call.
std::string_view browserActivitySource(std::string_view eventType) {
    const auto kind = parseBrowserEventType(eventType);
    if (!kind) return "browserPage";
    switch (*kind) {
        case BrowserEventKind::click:
            return "browserElement";
        case BrowserEventKind::focus:
        case BrowserEventKind::input:
            return "browserInputFocus";
        case BrowserEventKind::selection:
            return "browserSelection";
        case BrowserEventKind::routeChange:
            return "browserRoute";
        case BrowserEventKind::scrollStop:
            return "browserScroll";
        case BrowserEventKind::modalOpen:
            return "browserModal";
        case BrowserEventKind::pageReady:
            return "browserPage";
    }
    return "browserPage";
}

double browserInteractionWeight(const BrowserRecordedEventPayload& event) {
    const double weight = event.interactionWeight.value_or(0.65);
    // A weight that is not a number counts as the default one.
    if (std::isnan(weight)) return 0.65;
    // std::clamp would hand a NaN straight through, because its comparisons are all false, so the
    // test above has to come first.
    return std::clamp(weight, 0.05, 1.0);
}

// Privacy flags decide for any event type, even without an element. After that the rule depends on
// the type: a focus on an "email" field is sensitive, a click into it is not.
bool isSensitiveBrowserEvent(const BrowserRecordedEventPayload& event) {
    if (event.hasSensitivePrivacyFlags()) return true;
    if (!event.element) return false;
    const auto kind = parseBrowserEventType(event.eventType);
    const std::string inputType = loweredOrEmpty(event.element->inputType);
    const std::string label = loweredOrEmpty(event.element->labelHint);
    if (kind == BrowserEventKind::focus || kind == BrowserEventKind::input)
        return isOneOf(inputType, sensitiveBrowserInputTypes) ||
               containsAnyOf(label, sensitiveBrowserLabelWords);
    // A click into a password field shows where the secret goes; it is never framed either.
    if (kind == BrowserEventKind::click)
        return inputType == "password" || label.find("password") != std::string::npos;
    return false;
}

bool prefersContextBounds(const std::optional<BrowserElementSnapshotPayload>& element) {
    if (!element) return false;
    const std::string tag = loweredOrEmpty(element->tagName);
    const std::string role = loweredOrEmpty(element->semanticRole);
    // The role is checked before the tag, so an "li" with the role "link" is framed by itself,
    // while a plain "li" is framed by its block.
    if (role == "button" || role == "link" || role == "textbox" || role == "select") return false;
    static constexpr std::array<std::string_view, 14> blockTags = {
        "p",  "li", "blockquote", "pre", "code",    "h1",   "h2",
        "h3", "h4", "h5",         "h6",  "article", "main", "section"};
    if (isOneOf(tag, blockTags)) return true;
    // An element with neither a listed tag nor a role says little about itself, so its block is
    // used; a "div" with the role "tab" is not.
    if (role.empty()) return true;
    return role == "article" || role == "main" || role == "document";
}

// A click on "body" or "html" counts at any size, and an element with a role or label never does,
// however large. What remains is judged by size on both axes: 0.95 by 0.92 is the page, 0.95 by
// 0.5 is not.
bool isPageLevelClick(const BrowserRecordedEventPayload& event, double width, double height) {
    if (parseBrowserEventType(event.eventType) != BrowserEventKind::click) return false;
    if (event.element) {
        const std::string tag = loweredOrEmpty(event.element->tagName);
        if (tag == "body" || tag == "html") return true;
        if (isNonEmpty(event.element->semanticRole) || isNonEmpty(event.element->labelHint))
            return false;
    }
    return width >= 0.9 && height >= 0.9;
}

std::optional<TimelineNormalizedRect> mapViewportRect(
    const std::optional<BrowserViewportPayload>& viewport,
    const std::optional<RectPayload>& captureFrame, const RectPayload& rect) {
    if (!viewport || !captureFrame) return std::nullopt;
    if (!viewport->width || !viewport->height || !viewport->screenX || !viewport->screenY ||
        !viewport->outerHeight)
        return std::nullopt;
    const double width = *viewport->width;
    const double height = *viewport->height;
    const RectPayload& c = *captureFrame;
    // Written as a negated condition so that a NaN size is refused as well. Sizes above 1 also
    // keep the divisions below well away from zero.
    if (!(width > 1 && height > 1 && c.width > 1 && c.height > 1)) return std::nullopt;
    if (!(*viewport->outerHeight >= height)) return std::nullopt;
    // The page content sits at the bottom of the browser window.
    const double cornerX = *viewport->screenX;
    // The height left over by the content is taken to lie above it. With screenY 100, outerHeight
    // 900 and a content height of 800, the page starts at 200.
    const double cornerY = *viewport->screenY + *viewport->outerHeight - height;

    const double ox = (cornerX - c.x) / c.width;
    const double oy = (cornerY - c.y) / c.height;
    const double sx = width / c.width;
    const double sy = height / c.height;
    // The overlap of the viewport with the frame along each axis, or 0 when they do not meet.
    const double visibleX = std::max(0.0, std::min(1.0, ox + sx) - std::max(0.0, ox));
    const double visibleY = std::max(0.0, std::min(1.0, oy + sy) - std::max(0.0, oy));
    const double visibleArea = visibleX * visibleY;
    const double area = sx * sy;
    // A viewport no larger than the frame must show a quarter of itself. A larger one needs to
    // fill only a quarter of the frame: at twice the frame's width and height its area is 4, and a
    // quarter of that would demand the entire frame.
    const double needed = area <= 1 ? 0.25 * area : 0.25;
    if (!std::isfinite(visibleArea) || visibleArea < needed) return std::nullopt;

    const double mappedWidth = rect.width * width / c.width;
    const double mappedHeight = rect.height * height / c.height;
    if (!(mappedWidth > 0 && mappedHeight > 0)) return std::nullopt;
    // Goes from viewport fractions to screen units to frame fractions. With x 0.5, width 1000,
    // cornerX 300 and a frame starting at 100 and 2000 wide, the result is (500 + 300 - 100) /
    // 2000 = 0.35. It may lie partly outside 0 to 1; browserEventRect clamps it.
    return TimelineNormalizedRect{(rect.x * width + cornerX - c.x) / c.width,
                                  (rect.y * height + cornerY - c.y) / c.height, mappedWidth,
                                  mappedHeight};
}

std::optional<TimelineNormalizedRect> browserEventRect(
    const BrowserRecordedEventPayload& event, const std::optional<RectPayload>& captureFrame) {
    // This comes before a rectangle is even looked up, so neither the mapped path nor the fallback
    // below can give away a sensitive field's place.
    if (isSensitiveBrowserEvent(event)) return std::nullopt;
    const auto rect = browserEventSourceRect(event);
    if (!rect) return std::nullopt;
    // Both sides are measured in fractions of the viewport here, before mapping, and both must
    // exceed the limit.
    if (!(rect->width > 0.015 && rect->height > 0.015)) return std::nullopt;
    if (isPageLevelClick(event, rect->width, rect->height)) return std::nullopt;
    if (const auto mapped = mapViewportRect(event.viewport, captureFrame, *rect))
        return clampNormalizedRegion(*mapped, 0.02, 1);
    // Without a placeable viewport the rectangle is read as a fraction of the frame, enlarged so
    // that a misplaced guess still shows a good part of the picture.
    return clampNormalizedRegion(normalizedRectOf(*rect), 0.65, 1);
}

// The result only controls whether a target may have a zoom of its own; a small target is still
// returned by browserSemanticTarget.
bool isSmallBrowserTarget(const BrowserRecordedEventPayload& event, double width, double height) {
    const auto kind = parseBrowserEventType(event.eventType);
    if (kind == BrowserEventKind::selection && event.selection &&
        event.selection->lineCountEstimate)
        return *event.selection->lineCountEstimate < 2;
    if (kind == BrowserEventKind::click && event.element) {
        const std::string role = loweredOrEmpty(event.element->semanticRole);
        const std::string tag = loweredOrEmpty(event.element->tagName);
        // Buttons and links are judged by the area of the final region: 0.3 by 0.1 is small, 0.3
        // by 0.2 is not.
        if (role == "button" || role == "link" || tag == "button" || tag == "a")
            return width * height <= 0.04;
        // Other elements use their own bounds, because the region passed in may be that of the
        // block around them. An element of 0.05 by 0.03 has an area of 0.0015 and is small.
        const auto& bounds = firstPresent(event.element->visibleBounds, event.element->bounds);
        if (!bounds) return false;
        return bounds->width * bounds->height <= 0.002;
    }
    return false;
}

std::optional<ZoomPlanner::SemanticTarget> browserSemanticTarget(
    const BrowserRecordedEventPayload& event, const std::optional<RectPayload>& captureFrame) {
    const auto region = browserEventRect(event, captureFrame);
    if (!region) return std::nullopt;
    const auto source = browserTargetSource(event.eventType);
    if (!source) return std::nullopt;
    ZoomPlanner::SemanticTarget target;
    // A missing time counts as 0 and still gives a target, unlike in browserActivityPoint.
    target.t = event.t.value_or(0);
    target.region = *region;
    target.source = std::string(*source);
    target.weight = browserInteractionWeight(event);
    // The key joins source, position and time but not size, so two targets that differ only in
    // size share one.
    target.targetKey = target.source + ":" +
                       generatedTargetKeyNumber(region->x, generatedTargetKeyCoordinateScale) +
                       ":" +
                       generatedTargetKeyNumber(region->y, generatedTargetKeyCoordinateScale) +
                       ":" + generatedTargetKeyNumber(target.t, generatedTargetKeyTimeScale);
    target.allowsStandaloneFocus = !isSmallBrowserTarget(event, region->width, region->height);
    return target;
}

std::vector<ZoomPlanner::SemanticTarget> browserSemanticTargets(
    const std::optional<std::vector<BrowserRecordedEventPayload>>& events,
    const std::optional<RectPayload>& captureFrame) {
    std::vector<ZoomPlanner::SemanticTarget> targets;
    if (!events) return targets;
    // Events without a target are skipped, so positions in the result do not match positions in
    // the event list.
    for (const auto& event : *events)
        if (auto target = browserSemanticTarget(event, captureFrame))
            targets.push_back(std::move(*target));
    return targets;
}

std::optional<TimelineActivityPoint> browserActivityPoint(
    const BrowserRecordedEventPayload& event, const std::optional<RectPayload>& captureFrame) {
    const double t = event.t.value_or(0);
    // A missing time has become 0 and fails this test, so an event without a time gives no point.
    if (!(t >= activityStartGuard)) return std::nullopt;
    const auto region = browserEventRect(event, captureFrame);
    if (!region) return std::nullopt;
    TimelineActivityPoint point;
    point.id = Uuid::random();
    point.t = t;
    point.x = region->x + region->width / 2;
    point.y = region->y + region->height / 2;
    point.weight = browserInteractionWeight(event);
    // Uses the activity name, not the target name, so a "scrollStop" with a region still counts as
    // activity although it is no zoom target.
    point.source = std::string(browserActivitySource(event.eventType));
    return point;
}

}  // namespace vexelo::SidecarResolver

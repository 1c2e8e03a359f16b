/*
 * Turns clicks on small browser targets into generated spotlight annotations. Each browser event
 * runs through a chain of tests that either drops it or yields a candidate with a rect, a key and
 * a confidence. The planner chooses among the candidates, given the zoom segments, scroll times
 * and duration. Each selection is then converted from fractions of the recorded picture to
 * fractions of the output canvas, padded, and styled by its size.
 */
#include "Vexelo/Automation/Import/SidecarAutomaticSpotlights.h"

#include <algorithm>
#include <cmath>

#include "Vexelo/Automation/Import/GeneratedTargetKey.h"
#include "Vexelo/Automation/Import/SidecarBrowserTargets.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"
#include "Vexelo/Model/NormalizedRegionClamp.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo::SidecarResolver {

namespace {

// A nominal height to lay out against: a 16:9 project gets a canvas 1920 wide. Results are divided
// by the canvas size again, so annotations hold fractions.
constexpr double spotlightCanvasHeight = 1080;

TimelineAnnotationAnimation spotlightFade(double duration) {
    TimelineAnnotationAnimation animation;
    animation.kind = TimelineAnnotationAnimationKind::fade;
    animation.duration = duration;
    animation.easing = TimelineAnnotationEasing::easeOut;
    animation.bezierX1 = 0.42;
    animation.bezierY1 = 0;
    animation.bezierX2 = 0.58;
    animation.bezierY2 = 1;
    animation.slideDirection = TimelineAnimationSlideDirection::right;
    animation.slideOffset = 1.0;
    return animation;
}

}  // namespace

SpotlightStyle spotlightStyle(double width, double height) {
    const SpotlightStyle& defaults = SpotlightStyle::defaultValue();
    // 0 for a tiny target, 1 from about 0.03 of the canvas on.
    const double d = std::clamp((width * height - 0.001) / 0.03, 0.0, 1.0);
    SpotlightStyle style;
    style.shape = defaults.shape;
    style.dimColor = defaults.dimColor;
    // Larger targets dim their surroundings less and get rounder corners. A target of 0.2 by 0.1
    // has an area of 0.02, so d is about 0.63, the dimming about 0.34 and the corner radius about
    // 0.10.
    style.dimOpacity = 0.42 - 0.12 * d;
    style.width = width;
    style.height = height;
    // The soft edge follows the shorter side, from 10% of it for tiny targets to 25% for large
    // ones. The limits take over at the extremes: a side of 0.01 at d = 0 would give 0.001 and is
    // raised to 0.0015.
    style.feather = std::clamp(std::min(width, height) * (0.1 + 0.15 * d), 0.0015, 0.04);
    style.cornerRadius = 0.04 + 0.09 * d;
    style.strokeEnabled = false;
    style.strokeColor = defaults.strokeColor;
    style.strokeWidth = defaults.strokeWidth;
    style.strokeOpacity = 0;
    return style;
}

std::optional<TimelineNormalizedRect> tightBrowserTargetRect(
    const BrowserRecordedEventPayload& event, const std::optional<RectPayload>& captureFrame) {
    // Tested before any bounds are read, so a sensitive event never yields a rect.
    if (isSensitiveBrowserEvent(event)) return std::nullopt;
    std::optional<RectPayload> rect;
    // A selection goes before the element, and within each the visible part goes before the full
    // bounds. The element is consulted only when the selection gave no rect.
    if (event.selection)
        rect = event.selection->visibleBounds ? event.selection->visibleBounds
                                              : event.selection->bounds;
    if (!rect && event.element)
        rect = event.element->visibleBounds ? event.element->visibleBounds : event.element->bounds;
    if (!rect) return std::nullopt;
    // Sizes are tested before the mapping to the capture. A rect of 0.4 by 0.3 (area 0.12) passes,
    // one of 0.5 by 0.4 (0.2) is too large. The negated form also rejects NaN sizes.
    if (!(rect->width > 0.001 && rect->height > 0.001 && rect->width * rect->height <= 0.15))
        return std::nullopt;
    if (isPageLevelClick(event, rect->width, rect->height)) return std::nullopt;
    const auto mapped = mapViewportRect(event.viewport, captureFrame, *rect);
    if (!mapped) return std::nullopt;
    return clampNormalizedRegion(*mapped, 0.012, 1);
}

std::optional<HighlightPlanner::Candidate> highlightCandidate(
    const BrowserRecordedEventPayload& event, const std::optional<RectPayload>& captureFrame) {
    if (parseBrowserEventType(event.eventType) != BrowserEventKind::click) return std::nullopt;
    // This rect only decides whether the target is small enough; the candidate itself gets the
    // tight rect computed below.
    const auto region = browserEventRect(event, captureFrame);
    if (!region) return std::nullopt;
    if (!isSmallBrowserTarget(event, region->width, region->height)) return std::nullopt;
    const auto tight = tightBrowserTargetRect(event, captureFrame);
    if (!tight) return std::nullopt;

    auto textOrEmpty = [](const std::optional<std::string>& text) {
        return text ? *text : std::string();
    };
    std::string roleOrTag;
    if (event.element)
        roleOrTag = event.element->semanticRole ? *event.element->semanticRole
                                                : textOrEmpty(event.element->tagName);
    const std::string origin = event.page ? textOrEmpty(event.page->origin) : std::string();
    const std::string path = event.page ? textOrEmpty(event.page->path) : std::string();
    const std::string label = event.element ? textOrEmpty(event.element->labelHint) : std::string();
    constexpr double scale = generatedTargetKeyCoordinateScale;

    HighlightPlanner::Candidate candidate;
    candidate.t = event.t.value_or(0);
    candidate.rect = *tight;
    // Missing parts stay as empty fields with their separators, so a click without an element
    // gives "origin|path|||x|y|width|height". The geometry helps to tell apart elements that share
    // a role and label.
    candidate.targetKey = origin + "|" + path + "|" + roleOrTag + "|" + label + "|" +
                          generatedTargetKeyNumber(tight->x, scale) + "|" +
                          generatedTargetKeyNumber(tight->y, scale) + "|" +
                          generatedTargetKeyNumber(tight->width, scale) + "|" +
                          generatedTargetKeyNumber(tight->height, scale);
    candidate.confidence = static_cast<float>(browserInteractionWeight(event));
    return candidate;
}

std::optional<TimelineAnnotation> spotlightAnnotation(const HighlightPlanner::Selection& selection,
                                                      const TimelineProject& project) {
    const double canvasWidth = project.outputAspectRatio() * spotlightCanvasHeight;
    // Every position below is divided by the canvas width.
    if (!(canvasWidth > 1) || !std::isfinite(canvasWidth)) return std::nullopt;
    const CanvasRect frame = project.backgroundSettings.contentFrame(
        canvasWidth, spotlightCanvasHeight, project.sourceAspectRatio);
    if (!(frame.width > 1 && frame.height > 1)) return std::nullopt;

    const TimelineNormalizedRect& r = selection.rect;
    // Padding is added on both sides, in fractions of the content frame. A rect 0.1 wide gets
    // 0.025 a side and becomes 0.15; in a frame 1536 wide on a 1920 canvas that is 0.12 of the
    // canvas. The 0.004 floor takes over for widths below 0.016.
    const double padX = std::max(0.004, 0.25 * r.width);
    const double padY = std::max(0.004, 0.35 * r.height);
    const double width = frame.width * (r.width + 2 * padX) / canvasWidth;
    const double height = frame.height * (r.height + 2 * padY) / spotlightCanvasHeight;
    if (!(width > 0.004 && height > 0.004)) return std::nullopt;

    TimelineAnnotation annotation;
    annotation.id = Uuid::random();
    // Padding can push a large target past the canvas, so both sides are capped at 1 before
    // styling.
    annotation.kind.value = spotlightStyle(std::min(width, 1.0), std::min(height, 1.0));
    annotation.startTime = selection.start;
    annotation.endTime = selection.end;
    // The padding is equal on both sides, so the unpadded centre serves. With x = 0.4, width 0.1
    // and a 1536-wide frame starting at 192, it is (192 + 1536 * 0.45) / 1920 = 0.46.
    annotation.position.x =
        std::clamp((frame.x + frame.width * (r.x + r.width / 2)) / canvasWidth, 0.0, 1.0);
    annotation.position.y = std::clamp(
        (frame.y + frame.height * (r.y + r.height / 2)) / spotlightCanvasHeight, 0.0, 1.0);
    annotation.position.anchor = TimelineAnnotationAnchor::center;
    annotation.entranceAnimation = spotlightFade(0.12);
    annotation.exitAnimation = spotlightFade(0.16);
    annotation.zOrder = 40;
    // Carries the click's target key into the annotation, together with the generation version.
    annotation.generationProvenance = TimelineAnnotationGenerationProvenance{
        automaticSpotlightGenerationVersion, selection.targetKey, false};
    return annotation;
}

std::vector<TimelineAnnotation> automaticSpotlights(
    const RecordingTelemetrySidecar& sidecar, const std::vector<TimelineZoomSegment>& zoomSegments,
    const TimelineProject& project, double duration) {
    std::vector<HighlightPlanner::Candidate> candidates;
    // Gathers raw scroll events first and the browser's scroll stops after them, so the list as a
    // whole is not sorted by time. It must be complete before the planner runs.
    std::vector<double> scrollTimes;
    if (sidecar.scrollEvents)
        for (const auto& scroll : *sidecar.scrollEvents) scrollTimes.push_back(scroll.t);
    if (sidecar.browserEvents) {
        for (const auto& event : *sidecar.browserEvents)
            if (auto candidate = highlightCandidate(event, sidecar.captureScreenFrame))
                candidates.push_back(std::move(*candidate));
        for (const auto& event : *sidecar.browserEvents)
            if (parseBrowserEventType(event.eventType) == BrowserEventKind::scrollStop)
                scrollTimes.push_back(event.t.value_or(0));
    }
    std::vector<TimelineAnnotation> annotations;
    for (const auto& selection :
         HighlightPlanner::plan(candidates, zoomSegments, scrollTimes, duration))
        if (auto annotation = spotlightAnnotation(selection, project))
            annotations.push_back(std::move(*annotation));
    return annotations;
}

}  // namespace vexelo::SidecarResolver

/*
 * Turns the normalized regions of redactions and text replacements into rectangles in points,
 * scaled by the screen frame size the caller passes. Each result is computed afresh from the
 * project and the time, with no state kept between calls. Both outline functions scale a region,
 * grow it to a minimum size and then set the fill or the corner radius. The redaction outline
 * first needs a sample accepted for the time, while the live regions and replacement outlines
 * start from the renderers' lists of active items.
 */
#include "Vexelo/Editor/Preview/PreviewPrivacyOverlays.h"

#include <algorithm>
#include <cmath>

#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Privacy/Rendering/TimelineRedactionRenderer.h"
#include "Vexelo/Privacy/Rendering/TimelineTextReplacementRenderer.h"

namespace vexelo {

namespace {

CanvasRect scaledRegion(const TimelineNormalizedRect& r, CanvasSize size) {
    return {r.x * size.width, r.y * size.height, r.width * size.width, r.height * size.height};
}

PreviewSelectionOutline outlineAt(const CanvasRect& r) {
    PreviewSelectionOutline outline;
    // A 10 × 10 region at (100, 100) becomes 22 × 18 at (94, 96), growing equally on opposite
    // sides.
    const double w = std::max(22.0, r.width);
    const double h = std::max(18.0, r.height);
    // Centred on the region's own frame, whose origin stays at the region's.
    outline.frame = {r.x + (r.width - w) / 2, r.y + (r.height - h) / 2, w, h};
    return outline;
}

}  // namespace

std::vector<LiveRedactionRegion> previewLiveRedactionRegions(const TimelineProject& project,
                                                             double t, CanvasSize screenFrame) {
    std::vector<LiveRedactionRegion> regions;
    if (!project.redactionSettings.isEnabled) return regions;
    for (const TimelineRedactionRenderer::ActiveRedaction& active :
         TimelineRedactionRenderer::activeRedactions(project, t)) {
        LiveRedactionRegion region{active.detectionID, scaledRegion(active.region, screenFrame)};
        // The origin is looked up in the project by id; without a match the region stays
        // non-manual.
        for (const TimelineRedactionDetection& d : project.redactionDetections)
            if (d.id == active.detectionID)
                region.isManual = d.origin == TimelineRedactionOrigin::manual;
        regions.push_back(region);
    }
    return regions;
}

std::optional<TimelineRedactionSample> selectedRedactionTrackedSample(
    const TimelineProject& project, double t) {
    if (!project.selectedRedactionDetectionID) return std::nullopt;
    const TimelineRedactionDetection* selected = nullptr;
    for (const TimelineRedactionDetection& d : project.redactionDetections)
        if (d.id == *project.selectedRedactionDetectionID) selected = &d;
    // The range is widened by 0.01 s at both ends, so a start of 2.0 still accepts 1.995. The
    // negated test also refuses a NaN time.
    if (!selected || !(selected->start - 0.01 <= t && t <= selected->end + 0.01))
        return std::nullopt;
    if (selected->samples.empty()) return std::nullopt;
    // Sorting a copy leaves the project untouched. The stable sort keeps the stored order of equal
    // times, so the later stored one wins below.
    std::vector<TimelineRedactionSample> sorted(selected->samples.begin(), selected->samples.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.t < b.t; });
    const TimelineRedactionSample* chosen = &sorted.front();
    for (const TimelineRedactionSample& sample : sorted)
        if (sample.t <= t + 0.002) chosen = &sample;
    const double distance = std::abs(chosen->t - t);
    // A tracked sample must pass both tests, any other just one: at 0.2 s away a tracked sample is
    // refused whatever its confidence, while an anchor is kept.
    const bool trusted = chosen->source == TimelineRedactionSampleSource::tracked
                             ? chosen->confidence >= 0.56 && distance <= 0.16
                             : distance <= 0.28 || chosen->confidence >= 0.65;
    if (!trusted) return std::nullopt;
    return *chosen;
}

std::optional<PreviewSelectionOutline> redactionSelectionOutline(const TimelineProject& project,
                                                                 double t, CanvasSize screenFrame) {
    const std::optional<TimelineRedactionSample> sample =
        selectedRedactionTrackedSample(project, t);
    if (!sample) return std::nullopt;
    // The bleed is added while the region is still normalized, so it scales with the frame.
    const TimelineNormalizedRect padded =
        TimelineRedactionRenderer::paddedRegion(sample->region, project.redactionSettings.bleed);
    PreviewSelectionOutline outline = outlineAt(scaledRegion(padded, screenFrame));
    outline.filled = !project.redactionSettings.isEnabled;
    return outline;
}

std::optional<PreviewSelectionOutline> textReplacementSelectionOutline(
    const TimelineProject& project, double t, CanvasSize screenFrame) {
    if (!project.selectedTextReplacementOverlayID) return std::nullopt;
    for (const TimelineTextReplacementRenderer::ActiveTextReplacement& active :
         TimelineTextReplacementRenderer::activeReplacements(project, t)) {
        if (active.id != *project.selectedTextReplacementOverlayID) continue;
        PreviewSelectionOutline outline = outlineAt(scaledRegion(active.region, screenFrame));
        // The style's radius is a fraction of the frame height: 0.01 of 600 points gives 6, while
        // 0.0005 gives 0.3 and is drawn square.
        const double radius = std::max(0.0, screenFrame.height * active.style.cornerRadius);
        outline.cornerRadius = radius > 0.5 ? radius : 0;
        return outline;
    }
    return std::nullopt;
}

}  // namespace vexelo

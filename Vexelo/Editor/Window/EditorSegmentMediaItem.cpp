/*
 * Builds the media item of a recorded segment by copying the sidecar's telemetry and capture
 * facts, and the opened movie's measurements, into one plain value. makeSegmentMediaItem does the
 * reading and hands the results to segmentMediaItem, which calls segmentTelemetry for the event
 * lists. Nothing is kept between calls, so the caller may run it on a worker thread with an asset
 * loader it holds there.
 */
#include "Vexelo/Editor/Window/EditorSegmentMediaItem.h"

#include <cmath>

#include "Vexelo/Automation/Import/SidecarResolver.h"
#include "Vexelo/Capture/Telemetry/RecordingTelemetrySidecar.h"
#include "Vexelo/TimelineEditor/Import/TimelineMediaImport.h"
#include "Vexelo/TimelineEditor/Store/TimelineMediaAssets.h"

namespace vexelo {

TimelineMediaTelemetry segmentTelemetry(const RecordingTelemetrySidecar& sidecar) {
    TimelineMediaTelemetry telemetry;
    telemetry.cursorSamples.assign(SidecarResolver::cursorSamples(sidecar));

    // Clicks are copied as time and position only. The scroll, key and context events below each
    // get a random id, so converting one sidecar twice gives telemetry that differs in those ids.
    std::vector<TimelineClickEvent> clicks;
    for (const ClickEventPayload& c : sidecar.clickEvents)
        clicks.push_back({c.t, c.position.x, c.position.y});
    telemetry.clickEvents.assign(std::move(clicks));

    std::vector<TimelineScrollEvent> scrolls;
    // This list is optional in the sidecar; without it the empty vector is still assigned below.
    if (sidecar.scrollEvents)
        for (const ScrollEventPayload& s : *sidecar.scrollEvents)
            scrolls.push_back({Uuid::random(), s.t, s.deltaXLines, s.deltaYLines, s.deltaXPoints,
                               s.deltaYPoints, s.isContinuous, s.phaseRaw, s.momentumPhaseRaw});
    telemetry.scrollEvents.assign(std::move(scrolls));

    std::vector<TimelineKeystrokeEvent> keys;
    for (const KeyEventPayload& k : sidecar.keyEvents)
        keys.push_back({Uuid::random(), k.t, k.keyCode, k.combo, k.hasModifiers});
    telemetry.keystrokeEvents.assign(std::move(keys));

    std::vector<TimelineContextEvent> contexts;
    for (const ContextEventPayload& c : sidecar.contextEvents) {
        TimelineContextEvent event;
        event.id = Uuid::random();
        event.t = c.t;
        event.appBundleID = c.appBundleID;
        event.appName = c.appName;
        event.appCategory = c.appCategory;
        event.windowTitle = c.windowTitle;
        contexts.push_back(std::move(event));
    }
    telemetry.contextEvents.assign(std::move(contexts));

    // These two lists are assigned as they are, with no conversion; an absent one leaves the
    // default of the new telemetry in place.
    if (sidecar.ideEvents) telemetry.ideEvents.assign(*sidecar.ideEvents);
    if (sidecar.browserEvents) telemetry.browserEvents.assign(*sidecar.browserEvents);
    return telemetry;
}

TimelineMediaItem segmentMediaItem(const RecordingCompletedSegment& segment,
                                   const RecordingTelemetrySidecar& sidecar,
                                   const TimelineMediaAsset& movie, Date importedAt) {
    TimelineMediaItem item;
    item.id = Uuid::random();
    item.relativePath = segment.relativePath;
    item.kind = TimelineMediaItemKind::segment;
    item.displayName = sidecar.displayTitle("Segment");
    item.originalFilename = segment.mediaURL.filename().string();
    // NaN, infinite and negative lengths all become 0, while 12.5 stays 12.5.
    item.duration = std::isfinite(movie.duration) && movie.duration > 0 ? movie.duration : 0;
    // The first video track alone gives the natural size; a movie without one leaves the item's
    // size at its default.
    if (!movie.videoTracks.empty()) {
        item.naturalWidth = roundedPixelCount(movie.videoTracks.front().naturalWidth);
        item.naturalHeight = roundedPixelCount(movie.videoTracks.front().naturalHeight);
    }
    // The captured size comes from the sidecar and the natural size from the movie, so the two may
    // differ.
    TimelineMediaCaptureMetadata metadata;
    metadata.width = sidecar.captureSize.width;
    metadata.height = sidecar.captureSize.height;
    metadata.frameRate = static_cast<double>(sidecar.frameRate);
    metadata.sourceType = sidecar.captureSourceType;
    item.captureMetadata = metadata;
    item.telemetry = segmentTelemetry(sidecar);
    item.importedAt = importedAt;
    return item;
}

TimelineMediaItem makeSegmentMediaItem(const RecordingCompletedSegment& segment,
                                       TimelineMediaAssets& assets, Date importedAt) {
    // The sidecar is read first, so a sidecar that throws ends the call before the movie is
    // opened.
    const RecordingTelemetrySidecar sidecar = RecordingTelemetrySidecar::read(segment.sidecarURL);
    const TimelineMediaAsset movie = assets.loadAsset(segment.mediaURL);
    return segmentMediaItem(segment, sidecar, movie, importedAt);
}

}  // namespace vexelo

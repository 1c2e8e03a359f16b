#pragma once

// The media library entry of a segment recorded into the open project: named after its capture
// source and start time, measured from its movie, carrying its sidecar's telemetry.

#include "Vexelo/Agent/Requests/RecordingCoordinator.h"
#include "Vexelo/Foundation/Date.h"
#include "Vexelo/Model/TimelineMediaItem.h"

namespace vexelo {

struct RecordingTelemetrySidecar;
struct TimelineMediaAsset;
class TimelineMediaAssets;

// The telemetry of a sidecar as a media item keeps it: lists in order, scroll, key and context
// events with new ids, pointer samples without a kind as arrows, missing lists empty.
TimelineMediaTelemetry segmentTelemetry(const RecordingTelemetrySidecar& sidecar);

TimelineMediaItem segmentMediaItem(const RecordingCompletedSegment& segment,
                                   const RecordingTelemetrySidecar& sidecar,
                                   const TimelineMediaAsset& movie, Date importedAt);

// Reads the sidecar and the movie, then builds the entry; throws the first error met (the
// sidecar's read or decoding error, TimelineMediaAssetError).
TimelineMediaItem makeSegmentMediaItem(const RecordingCompletedSegment& segment,
                                       TimelineMediaAssets& assets, Date importedAt);

}  // namespace vexelo

#pragma once

// What the export asks of the project at one output time: the clip of a track kind on screen,
// the subtitle shown, and whether the movie needs sound at all. Pure lookups: nothing is kept
// between calls.

#include <optional>
#include <string>
#include <unordered_map>

#include "Vexelo/Model/TimelineSubtitleSettings.h"
#include "Vexelo/Model/TimelineTrack.h"
#include "Vexelo/Model/TimelineTrackClip.h"

namespace vexelo {

struct TimelineProject;
struct TimelineBackgroundMusicCatalog;

namespace TimelineExporter {

// The clip of `kind` shown at t on a visible track: the earliest-starting clip covering t (both
// ends inclusive, so at a cut the clip that ends there wins). For the camera, a clip of the
// voice-over camera track comes first.
std::optional<TimelineTrackClip> activeClip(TimelineTrackKind kind, const TimelineProject& project,
                                            double t);

// The first segment, in stored order, with start ≤ t < end. Takes the project's subtitle lane
// or a plain list of segments.
template <class Segments>
std::optional<TimelineSubtitleSegment> activeSubtitle(const Segments& segments, double t) {
    for (const TimelineSubtitleSegment& segment : segments) {
        if (segment.start <= t && t < segment.end) return segment;
    }
    return std::nullopt;
}

// A chosen music track the catalogue knows, with an audio file, at a volume above 0.0001.
bool hasAudibleBackgroundMusic(const TimelineProject& project,
                               const TimelineBackgroundMusicCatalog& catalog);
// The same with the application's shared catalogue.
bool hasAudibleBackgroundMusic(const TimelineProject& project);

// A clip on a track of kind audio that names a media file (a path of white space counts).
bool isAudioClip(const TimelineTrackClip& clip, const TimelineProject& project);
bool isAudioTrack(const TimelineTrack& track, const TimelineTrackClip& clip);

}  // namespace TimelineExporter

}  // namespace vexelo

#pragma once

// The subtitle lane: the project's cues as items with their text inside, selected, moved and
// trimmed on the lane. Cues are made elsewhere (transcription, scripts, subtitle files, plans),
// never on the lane, and the blade does not cut them. A move stops at the end of the other
// content, so moving cues never lengthens the project. Lives on the store's thread.

#include <vector>

#include "Vexelo/Editor/Timeline/SegmentStripLane.h"

namespace vexelo {

const SegmentStripKind& subtitleLaneKind();

// Where the project would end without its cues: the latest end of its clips, segments, overlays,
// assets, privacy items and its out point, at most the recording's length, at least 0.08 s.
double subtitleMoveLimit(const TimelineProject& project);

// Cues wider than this show their text.
inline constexpr double subtitleLabelMinimumWidth = 52;

class SubtitleLane {
public:
    explicit SubtitleLane(TimelineEditorStore& store, SegmentLanePorts ports = {});

    SegmentStripLane& strip() { return m_strip; }
    // The one entry: "Set Project End to Segment End".
    std::vector<SegmentStripMenuEntry> menuEntries(const SegmentLaneSpan& item);
    // The cue's text as stored, for its label.
    std::string text(std::size_t index) const;

private:
    SegmentStripLane m_strip;
};

}  // namespace vexelo

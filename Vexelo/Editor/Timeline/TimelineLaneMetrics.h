#pragma once

// What every part of the timeline agrees on about a track's lane: whether it gets a row, how
// tall it is and what it is called; plus the small texts and orders the lanes share.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Vexelo/Model/TimelineProject.h"

namespace vexelo {

struct BrowserRecordedEventPayload;

// A visible track gets a row unless it is the browser track, a webcam layout track while
// layouts are off, or a 3D punch track without segments.
bool isLaneShown(const TimelineProject& project, const TimelineTrack& track);

// Screen, webcam, audio and unknown tracks hold clips.
bool laneHoldsClips(TimelineTrackKind kind);

// The height of a lane whose feature counts its rows (the overlays and the redactions grow with
// theirs unless collapsed): the editor's lane table answers for those kinds, and none for the
// others.
using TimelineLaneRowsHeight =
    std::function<std::optional<double>(const TimelineProject&, TimelineTrackKind)>;

// Rows of the screen, webcam and audio tracks are 40 pt, the editor events 28, the agent
// session the height its chips need (38); a lane `rows` answers for is as tall as it says;
// every other lane is 20.
double laneHeight(const TimelineProject& project, const TimelineTrack& track,
                  const TimelineLaneRowsHeight& rows = {});

std::string laneTitle(const TimelineTrack& track);

// "0.0s", "12s", "1:15", "1:02:05": the field is chosen by the exact length, the digits by the
// length rounded to whole seconds.
std::string formatSegmentDuration(double start, double end);

// Stable: presses at the same time keep their recorded order.
void sortKeystrokeEventsByTime(std::vector<TimelineKeystrokeEvent>& events);

// "Page", "Click", "Input" …; unknown types capitalised word by word, "Event" when empty.
std::string browserEventCategoryTitle(const BrowserRecordedEventPayload& event);

// The project's tracks top to bottom (a stable copy; the stored order is left alone).
std::vector<TimelineTrack> sortTracksInLaneOrder(std::span<const TimelineTrack> tracks);
bool precedesInLaneOrder(const TimelineTrack& a, const TimelineTrack& b);

}  // namespace vexelo

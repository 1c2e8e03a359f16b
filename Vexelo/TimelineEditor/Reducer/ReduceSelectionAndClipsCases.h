#pragma once

// The cases of the selection-and-clips handler, one overload per payload. Internal to the reducer:
// its entry picks the overload for the operation's payload and checks at compile time that every
// case of the group has exactly one.

#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/TimelineEditor/Reducer/TimelineEditReducer.h"

namespace vexelo::selection_and_clips {

using Op = TimelineEditOperation;

bool reduce(TimelineEditContext& context, const Op::SelectTimelineItem& payload);
bool reduce(TimelineEditContext& context, const Op::ToggleTimelineItemSelection& payload);
bool reduce(TimelineEditContext& context, const Op::SelectTimelineItems& payload);
bool reduce(TimelineEditContext& context, const Op::DeleteSelectedTimelineItems& payload);
bool reduce(TimelineEditContext& context, const Op::SelectClip& payload);
bool reduce(TimelineEditContext& context, const Op::SetClipRange& payload);
bool reduce(TimelineEditContext& context, const Op::SplitAllClips& payload);
bool reduce(TimelineEditContext& context, const Op::SplitClip& payload);
bool reduce(TimelineEditContext& context, const Op::MergeAdjacentClips& payload);
bool reduce(TimelineEditContext& context, const Op::DeleteSelectedClip& payload);
bool reduce(TimelineEditContext& context, const Op::DuplicateClip& payload);
bool reduce(TimelineEditContext& context, const Op::SetClipSpeed& payload);
bool reduce(TimelineEditContext& context, const Op::InsertFrameHold& payload);
bool reduce(TimelineEditContext& context, const Op::SetRippleOnSpeedChange& payload);
bool reduce(TimelineEditContext& context, const Op::ToggleTrackVisibility& payload);
bool reduce(TimelineEditContext& context, const Op::ClearTimelineSelection& payload);
bool reduce(TimelineEditContext& context, const Op::SplitSelectedClipAtPlayhead& payload);
bool reduce(TimelineEditContext& context, const Op::SplitAllClipsAtPlayhead& payload);

}  // namespace vexelo::selection_and_clips

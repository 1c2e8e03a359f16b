#pragma once

// The cases of the webcam-layout handler, one overload per payload. Internal to the reducer: its
// entry picks the overload for the operation's payload and checks at compile time that every case
// of the group has exactly one.

#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/TimelineEditor/Reducer/TimelineEditReducer.h"

namespace vexelo::webcam_layout {

using Op = TimelineEditOperation;

bool reduce(TimelineEditContext& context, const Op::SetWebcamLayoutEnabled& payload);
bool reduce(TimelineEditContext& context, const Op::AddWebcamLayoutSegment& payload);
bool reduce(TimelineEditContext& context, const Op::SetWebcamLayoutSegmentRange& payload);
bool reduce(TimelineEditContext& context, const Op::UpdateWebcamLayoutSegment& payload);
bool reduce(TimelineEditContext& context, const Op::SelectWebcamLayoutSegment& payload);
bool reduce(TimelineEditContext& context, const Op::DeleteWebcamLayoutSegment& payload);
bool reduce(TimelineEditContext& context, const Op::DuplicateWebcamLayoutSegment& payload);
bool reduce(TimelineEditContext& context, const Op::SplitWebcamLayoutSegment& payload);

}  // namespace vexelo::webcam_layout

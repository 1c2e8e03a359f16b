#pragma once

// The cases of the transitions handler, one overload per payload. Internal to the reducer: its
// entry picks the overload for the operation's payload and checks at compile time that every case
// of the group has exactly one.

#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/TimelineEditor/Reducer/TimelineEditReducer.h"

namespace vexelo::transitions {

using Op = TimelineEditOperation;

bool reduce(TimelineEditContext& context, const Op::AddClipTransition& payload);
bool reduce(TimelineEditContext& context, const Op::UpdateClipTransition& payload);
bool reduce(TimelineEditContext& context, const Op::SelectClipTransition& payload);
bool reduce(TimelineEditContext& context, const Op::DeleteClipTransition& payload);
bool reduce(TimelineEditContext& context, const Op::SetBoundaryTransition& payload);
bool reduce(TimelineEditContext& context, const Op::SelectBoundaryTransition& payload);
bool reduce(TimelineEditContext& context, const Op::DeleteBoundaryTransition& payload);

}  // namespace vexelo::transitions

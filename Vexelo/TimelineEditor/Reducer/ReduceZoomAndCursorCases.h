/*
 * Declares the zoom and cursor edits as free functions that share one name and differ in payload
 * type, so picking a case is plain overload resolution, without a table or switch. The reducer
 * calls them by qualified name from templates, and such names are looked up where the template is
 * written, so this header has to be included ahead of those templates. Each function edits the
 * project reached through the context and tells by its result whether the document changed.
 */
#pragma once

// The cases of the zoom-and-cursor handler, one overload per payload. Internal to the reducer: its
// entry picks the overload for the operation's payload and checks at compile time that every case
// of the group has exactly one.

#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/TimelineEditor/Reducer/TimelineEditReducer.h"

namespace vexelo::zoom_and_cursor {

using Op = TimelineEditOperation;

// The signature is part of the build check. The reducer probes with a non-const context and a
// const payload and wants exactly bool back, so an overload that returns int or takes its payload
// by non-const reference does not count, and its case stops the build as having no overload.
bool reduce(TimelineEditContext& context, const Op::AddZoomSegment& payload);
bool reduce(TimelineEditContext& context, const Op::SetZoomSegmentRange& payload);
bool reduce(TimelineEditContext& context, const Op::UpdateZoomSegmentRegion& payload);
bool reduce(TimelineEditContext& context, const Op::UpdateZoomSegmentInterpolation& payload);
bool reduce(TimelineEditContext& context, const Op::SetZoomSegmentManualCenter& payload);
bool reduce(TimelineEditContext& context, const Op::SetZoomSegmentRampStyle& payload);
bool reduce(TimelineEditContext& context, const Op::SetZoomSegmentCurve& payload);
bool reduce(TimelineEditContext& context, const Op::SetZoomSegmentTransitionDuration& payload);
bool reduce(TimelineEditContext& context, const Op::SetZoomSegmentTextClarity& payload);
bool reduce(TimelineEditContext& context, const Op::SelectZoomSegment& payload);
bool reduce(TimelineEditContext& context, const Op::DeleteZoomSegment& payload);
bool reduce(TimelineEditContext& context, const Op::DuplicateZoomSegment& payload);
bool reduce(TimelineEditContext& context, const Op::SplitZoomSegment& payload);
// Camera keyframes have payload types of their own, apart from the zoom keyframe payloads declared
// further down. The names are close and the context is the same, so the payload type alone keeps
// an edit from reaching the other set.
bool reduce(TimelineEditContext& context, const Op::AddZoomCameraKeyframe& payload);
bool reduce(TimelineEditContext& context, const Op::MoveZoomCameraKeyframe& payload);
bool reduce(TimelineEditContext& context, const Op::UpdateZoomCameraKeyframeRegion& payload);
bool reduce(TimelineEditContext& context, const Op::SetZoomCameraKeyframeEase& payload);
bool reduce(TimelineEditContext& context, const Op::SetZoomCameraKeyframeCurve& payload);
bool reduce(TimelineEditContext& context, const Op::DeleteZoomCameraKeyframe& payload);
// Unlike zoom and cursor visibility segments, these have no split overload here.
bool reduce(TimelineEditContext& context, const Op::AddPunch3DSegment& payload);
bool reduce(TimelineEditContext& context, const Op::SetPunch3DSegmentRange& payload);
bool reduce(TimelineEditContext& context, const Op::UpdatePunch3DSegmentStyle& payload);
bool reduce(TimelineEditContext& context, const Op::UpdatePunch3DSegmentIntensity& payload);
bool reduce(TimelineEditContext& context, const Op::UpdatePunch3DSegmentEntryDuration& payload);
bool reduce(TimelineEditContext& context, const Op::UpdatePunch3DSegmentExitDuration& payload);
bool reduce(TimelineEditContext& context, const Op::UpdatePunch3DSegmentPerspective& payload);
bool reduce(TimelineEditContext& context, const Op::UpdatePunch3DSegmentLateralOffset& payload);
bool reduce(TimelineEditContext& context, const Op::UpdatePunch3DSegmentInterpolation& payload);
bool reduce(TimelineEditContext& context, const Op::SelectPunch3DSegment& payload);
bool reduce(TimelineEditContext& context, const Op::DeletePunch3DSegment& payload);
bool reduce(TimelineEditContext& context, const Op::DuplicatePunch3DSegment& payload);
bool reduce(TimelineEditContext& context, const Op::AddZoomKeyframe& payload);
bool reduce(TimelineEditContext& context, const Op::MoveZoomKeyframe& payload);
bool reduce(TimelineEditContext& context, const Op::UpdateZoomKeyframeRegion& payload);
bool reduce(TimelineEditContext& context, const Op::UpdateZoomInterpolation& payload);
bool reduce(TimelineEditContext& context, const Op::SelectZoomKeyframe& payload);
bool reduce(TimelineEditContext& context, const Op::DeleteZoomKeyframe& payload);
bool reduce(TimelineEditContext& context, const Op::DuplicateZoomKeyframe& payload);
// The two settings payloads belong to this group, not to the project settings, so they receive the
// whole context where most settings there could do with the project alone.
bool reduce(TimelineEditContext& context, const Op::SetCursorSettings& payload);
bool reduce(TimelineEditContext& context, const Op::SetZoomSettings& payload);
bool reduce(TimelineEditContext& context, const Op::AddCursorVisibilitySegment& payload);
bool reduce(TimelineEditContext& context, const Op::SetCursorVisibilitySegmentRange& payload);
bool reduce(TimelineEditContext& context, const Op::UpdateCursorVisibilitySegment& payload);
bool reduce(TimelineEditContext& context, const Op::SelectCursorVisibilitySegment& payload);
bool reduce(TimelineEditContext& context, const Op::DeleteCursorVisibilitySegment& payload);
bool reduce(TimelineEditContext& context, const Op::SplitCursorVisibilitySegment& payload);

}  // namespace vexelo::zoom_and_cursor

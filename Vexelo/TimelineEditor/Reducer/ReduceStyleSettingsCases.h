/*
 * Declares free functions that each apply one style edit to a mutable context, covering the
 * watermark, the keyboard overlay, the shorts template and the subtitle look. They declare no
 * state of their own: the edit goes into the context, the payload is read through a const
 * reference and the outcome comes back as a bool. The namespace keeps these overloads apart from
 * the functions of the same name in the other groups.
 */
#pragma once

// The cases of the style-settings handler, one overload per payload. Internal to the reducer: its
// entry picks the overload for the operation's payload and checks at compile time that every case
// of the group has exactly one.

#include "Vexelo/Model/TimelineEditOperation.h"
#include "Vexelo/TimelineEditor/Reducer/TimelineEditReducer.h"

namespace vexelo::style_settings {

using Op = TimelineEditOperation;

// The payload type is all that tells these functions apart. If two payload names became aliases of
// one type, their declarations would silently merge into one and their definitions would clash.
bool reduce(TimelineEditContext& context, const Op::SetWatermarkSettings& payload);
bool reduce(TimelineEditContext& context, const Op::SetWatermarkEnabled& payload);
bool reduce(TimelineEditContext& context, const Op::SetWatermarkImageAssetPath& payload);
bool reduce(TimelineEditContext& context, const Op::SetWatermarkFrame& payload);
bool reduce(TimelineEditContext& context, const Op::SetWatermarkOpacity& payload);
bool reduce(TimelineEditContext& context, const Op::SetKeyboardOverlaySettings& payload);
bool reduce(TimelineEditContext& context, const Op::ApplyShortsTemplate& payload);
// A definition has to repeat these parameter types exactly. One that drops a const or a reference
// declares a further overload instead, and the function declared here stays undefined until the
// linker complains.
bool reduce(TimelineEditContext& context, const Op::SetSubtitleFontFamily& payload);
bool reduce(TimelineEditContext& context, const Op::SetSubtitleFontSize& payload);
bool reduce(TimelineEditContext& context, const Op::SetSubtitleFontWeight& payload);
bool reduce(TimelineEditContext& context, const Op::SetSubtitleTextColor& payload);
bool reduce(TimelineEditContext& context, const Op::SetSubtitleBackgroundEnabled& payload);
bool reduce(TimelineEditContext& context, const Op::SetSubtitleBackgroundColor& payload);
bool reduce(TimelineEditContext& context, const Op::SetSubtitleBackgroundOpacity& payload);
bool reduce(TimelineEditContext& context, const Op::SetSubtitlePosition& payload);
bool reduce(TimelineEditContext& context, const Op::SetSubtitleVerticalOffset& payload);
bool reduce(TimelineEditContext& context, const Op::SetSubtitleBackgroundPadding& payload);
bool reduce(TimelineEditContext& context, const Op::SetSubtitleCornerRadius& payload);
bool reduce(TimelineEditContext& context, const Op::SetSubtitleMaxWidth& payload);
bool reduce(TimelineEditContext& context, const Op::SetSubtitleStrokeEnabled& payload);
bool reduce(TimelineEditContext& context, const Op::SetSubtitleStrokeColor& payload);
bool reduce(TimelineEditContext& context, const Op::SetSubtitleStrokeWidth& payload);
bool reduce(TimelineEditContext& context, const Op::SetSubtitleShadowEnabled& payload);
bool reduce(TimelineEditContext& context, const Op::SetSubtitleShadowColor& payload);
bool reduce(TimelineEditContext& context, const Op::SetSubtitleShadowRadius& payload);
bool reduce(TimelineEditContext& context, const Op::SetSubtitleShadowOpacity& payload);
bool reduce(TimelineEditContext& context, const Op::SetSubtitleShadowOffset& payload);
bool reduce(TimelineEditContext& context, const Op::ApplySubtitleStylePreset& payload);

}  // namespace vexelo::style_settings

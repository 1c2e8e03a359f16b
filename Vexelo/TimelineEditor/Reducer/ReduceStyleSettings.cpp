/*
 * Writes watermark, keyboard-overlay and subtitle style values into the project, one reduce
 * overload per payload. Subtitle and overlay numbers are brought into a fixed range on the way in,
 * while flags, font family, weight and position are stored as they come. Each overload answers
 * true, even if the stored value ends up the same as before. Most touch a single field, but a
 * watermark record, an overlay record or a subtitle preset replaces its whole group, so single
 * settings made earlier in that group are lost.
 */
#include <algorithm>
#include <cmath>

#include "Vexelo/Foundation/NumericClamp.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineSettingsHelpers.h"
#include "Vexelo/TimelineEditor/Lanes/TimelineShortsTemplate.h"
#include "Vexelo/TimelineEditor/Reducer/ReduceStyleSettingsCases.h"

namespace vexelo {

namespace {

using Op = TimelineEditOperation;

// Into lo…hi. A value that is not finite has no nearest bound worth keeping, so it takes the
// setting's default (itself brought into lo…hi) instead.
double clampedOrDefault(double value, double lo, double hi, double defaultValue) {
    // The fallback is clamped first, with NaN in the default itself going to the lower bound, so
    // the result lies in the range whatever the inputs. For 12 to 96, a value of 120 gives 96 and
    // NaN gives the default.
    return clampedOr(value, lo, hi, clampedNaNTo(defaultValue, lo, hi, lo));
}

// Channels are treated one by one, and one that isn't finite becomes 1, so a broken alpha means
// opaque. Red 1.4, green NaN, blue -0.2 and alpha 0.5 turn into 1, 1, 0 and 0.5.
TimelineRGBAColor styleColor(const TimelineRGBAColor& color) {
    return {clampedOr(color.r, 0, 1, 1), clampedOr(color.g, 0, 1, 1), clampedOr(color.b, 0, 1, 1),
            clampedOr(color.a, 0, 1, 1)};
}

TimelineKeyboardOverlaySettings keyboardOverlaySettings(
    const TimelineKeyboardOverlaySettings& settings) {
    const auto& defaults = TimelineKeyboardOverlaySettings::defaultValue();
    // Starts from the request, so fields not corrected below pass through unchanged.
    TimelineKeyboardOverlaySettings result = settings;
    result.displayDuration =
        clampedOrDefault(settings.displayDuration, 0.25, 3, defaults.displayDuration);
    result.scale = clampedOrDefault(settings.scale, 0.7, 1.8, defaults.scale);
    // The fallback here is full opacity, not the value from the default record.
    result.opacity = clampedOr(settings.opacity, 0, 1, 1);
    return result;
}

void setWatermarkImageAssetPath(TimelineProject& project, const std::optional<std::string>& path) {
    // Trimmed like a whole watermark record; a path that remains turns the watermark on.
    TimelineWatermarkSettings request;
    // A throwaway record is used so that the path meets the same rules as in SetWatermarkSettings.
    // Just its path is taken back; the project's frame, opacity and other watermark fields stay as
    // they are.
    request.isEnabled = true;
    request.imageAssetPath = path;
    const TimelineWatermarkSettings sanitized = sanitizedWatermarkSettings(request);
    project.watermarkSettings.imageAssetPath = sanitized.imageAssetPath;
    // The switch follows the cleaned path and not the requested one: if no path remains, the
    // watermark is turned off.
    project.watermarkSettings.isEnabled = sanitized.imageAssetPath.has_value();
}

}  // namespace

namespace style_settings {

// The record is replaced as a whole, so a caller that wants to change one field has to send the
// others along.
bool reduce(TimelineEditContext& context, const Op::SetWatermarkSettings& payload) {
    TimelineWatermarkSettings& watermark = context.project.watermarkSettings;
    watermark = sanitizedWatermarkSettings(payload.value);
    return true;
}

// The image path is left alone, so switching off and on again brings back the same image.
bool reduce(TimelineEditContext& context, const Op::SetWatermarkEnabled& payload) {
    TimelineWatermarkSettings& watermark = context.project.watermarkSettings;
    watermark.isEnabled = payload.value;
    return true;
}

bool reduce(TimelineEditContext& context, const Op::SetWatermarkImageAssetPath& payload) {
    TimelineProject& project = context.project;
    setWatermarkImageAssetPath(project, payload.value);
    return true;
}

bool reduce(TimelineEditContext& context, const Op::SetWatermarkFrame& payload) {
    TimelineWatermarkSettings& watermark = context.project.watermarkSettings;
    const TimelineNormalizedRect& frame = payload.value;
    // The four numbers go to the helper together, and just the rectangle it returns is stored; the
    // raw request never reaches the project.
    watermark.frame = clampedWatermarkFrame(frame.x, frame.y, frame.width, frame.height);
    return true;
}

bool reduce(TimelineEditContext& context, const Op::SetWatermarkOpacity& payload) {
    TimelineWatermarkSettings& watermark = context.project.watermarkSettings;
    // 1.7 is stored as 1, and so is a value that isn't finite, which leaves the watermark fully
    // visible.
    watermark.opacity = clampedOr(payload.value, 0, 1, 1);
    return true;
}

bool reduce(TimelineEditContext& context, const Op::SetKeyboardOverlaySettings& payload) {
    TimelineProject& project = context.project;
    project.keyboardOverlaySettings = keyboardOverlaySettings(payload.value);
    return true;
}

// The payload carries no values. The helper gets the whole project, as the template isn't confined
// to one settings record by this signature.
bool reduce(TimelineEditContext& context, const Op::ApplyShortsTemplate&) {
    TimelineProject& project = context.project;
    applyShortsTemplate(project);
    return true;
}

bool reduce(TimelineEditContext& context, const Op::SetSubtitleFontFamily& payload) {
    SubtitleStyleSettings& style = context.project.subtitleSettings;
    // Stored as given: no check is made here that such a font is available.
    style.fontFamily = payload.value;
    return true;
}

bool reduce(TimelineEditContext& context, const Op::SetSubtitleFontSize& payload) {
    SubtitleStyleSettings& style = context.project.subtitleSettings;
    const SubtitleStyleSettings& defaults = SubtitleStyleSettings::defaultValue();
    // A size of 8 becomes 12 and 200 becomes 96; a value that isn't finite takes the default size.
    style.fontSize = clampedOrDefault(payload.value, 12, 96, defaults.fontSize);
    return true;
}

bool reduce(TimelineEditContext& context, const Op::SetSubtitleFontWeight& payload) {
    SubtitleStyleSettings& style = context.project.subtitleSettings;
    style.fontWeight = payload.value;
    return true;
}

bool reduce(TimelineEditContext& context, const Op::SetSubtitleTextColor& payload) {
    SubtitleStyleSettings& style = context.project.subtitleSettings;
    style.textColor = styleColor(payload.value);
    return true;
}

bool reduce(TimelineEditContext& context, const Op::SetSubtitleBackgroundEnabled& payload) {
    SubtitleStyleSettings& style = context.project.subtitleSettings;
    style.backgroundEnabled = payload.value;
    return true;
}

// The colour's own alpha and backgroundOpacity are separate fields, and setting one doesn't alter
// the other.
bool reduce(TimelineEditContext& context, const Op::SetSubtitleBackgroundColor& payload) {
    SubtitleStyleSettings& style = context.project.subtitleSettings;
    style.backgroundColor = styleColor(payload.value);
    return true;
}

bool reduce(TimelineEditContext& context, const Op::SetSubtitleBackgroundOpacity& payload) {
    SubtitleStyleSettings& style = context.project.subtitleSettings;
    style.backgroundOpacity = clampedOr(payload.value, 0, 1, 1);
    return true;
}

bool reduce(TimelineEditContext& context, const Op::SetSubtitlePosition& payload) {
    SubtitleStyleSettings& style = context.project.subtitleSettings;
    style.position = payload.value;
    return true;
}

bool reduce(TimelineEditContext& context, const Op::SetSubtitleVerticalOffset& payload) {
    SubtitleStyleSettings& style = context.project.subtitleSettings;
    const SubtitleStyleSettings& defaults = SubtitleStyleSettings::defaultValue();
    // The range is symmetric about zero, so the offset may go either way: -0.4 is stored as -0.25.
    style.verticalOffset = clampedOrDefault(payload.value, -0.25, 0.25, defaults.verticalOffset);
    return true;
}

bool reduce(TimelineEditContext& context, const Op::SetSubtitleBackgroundPadding& payload) {
    SubtitleStyleSettings& style = context.project.subtitleSettings;
    const SubtitleStyleSettings& defaults = SubtitleStyleSettings::defaultValue();
    // A negative padding ends at 0, so the background can't be drawn in from the text by this
    // setting.
    style.backgroundPadding = clampedOrDefault(payload.value, 0, 24, defaults.backgroundPadding);
    return true;
}

bool reduce(TimelineEditContext& context, const Op::SetSubtitleCornerRadius& payload) {
    SubtitleStyleSettings& style = context.project.subtitleSettings;
    const SubtitleStyleSettings& defaults = SubtitleStyleSettings::defaultValue();
    style.cornerRadius = clampedOrDefault(payload.value, 0, 20, defaults.cornerRadius);
    return true;
}

bool reduce(TimelineEditContext& context, const Op::SetSubtitleMaxWidth& payload) {
    SubtitleStyleSettings& style = context.project.subtitleSettings;
    // The fallback is 0 here, where the opacities fall back to 1. A NaN width is therefore stored
    // as the lower bound.
    style.maxWidth = clampedOr(payload.value, 0, 1, 0);
    return true;
}

bool reduce(TimelineEditContext& context, const Op::SetSubtitleStrokeEnabled& payload) {
    SubtitleStyleSettings& style = context.project.subtitleSettings;
    style.strokeEnabled = payload.value;
    return true;
}

bool reduce(TimelineEditContext& context, const Op::SetSubtitleStrokeColor& payload) {
    SubtitleStyleSettings& style = context.project.subtitleSettings;
    style.strokeColor = styleColor(payload.value);
    return true;
}

bool reduce(TimelineEditContext& context, const Op::SetSubtitleStrokeWidth& payload) {
    SubtitleStyleSettings& style = context.project.subtitleSettings;
    const SubtitleStyleSettings& defaults = SubtitleStyleSettings::defaultValue();
    // The width is kept apart from strokeEnabled, so it can be set while the stroke is off and is
    // still there when it is turned on.
    style.strokeWidth = clampedOrDefault(payload.value, 0, 8, defaults.strokeWidth);
    return true;
}

bool reduce(TimelineEditContext& context, const Op::SetSubtitleShadowEnabled& payload) {
    SubtitleStyleSettings& style = context.project.subtitleSettings;
    style.shadowEnabled = payload.value;
    return true;
}

bool reduce(TimelineEditContext& context, const Op::SetSubtitleShadowColor& payload) {
    SubtitleStyleSettings& style = context.project.subtitleSettings;
    style.shadowColor = styleColor(payload.value);
    return true;
}

bool reduce(TimelineEditContext& context, const Op::SetSubtitleShadowRadius& payload) {
    SubtitleStyleSettings& style = context.project.subtitleSettings;
    const SubtitleStyleSettings& defaults = SubtitleStyleSettings::defaultValue();
    style.shadowRadius = clampedOrDefault(payload.value, 0, 30, defaults.shadowRadius);
    return true;
}

bool reduce(TimelineEditContext& context, const Op::SetSubtitleShadowOpacity& payload) {
    SubtitleStyleSettings& style = context.project.subtitleSettings;
    // Falls back to 1 and not to the preset default, like the background opacity.
    style.shadowOpacity = clampedOr(payload.value, 0, 1, 1);
    return true;
}

// The axes are corrected independently, so one bad value doesn't discard the other: x 55 with y
// NaN stores 40 and the default vertical offset.
bool reduce(TimelineEditContext& context, const Op::SetSubtitleShadowOffset& offset) {
    SubtitleStyleSettings& style = context.project.subtitleSettings;
    const SubtitleStyleSettings& defaults = SubtitleStyleSettings::defaultValue();
    style.shadowOffsetX = clampedOrDefault(offset.x, -40, 40, defaults.shadowOffsetX);
    style.shadowOffsetY = clampedOrDefault(offset.y, -40, 40, defaults.shadowOffsetY);
    return true;
}

bool reduce(TimelineEditContext& context, const Op::ApplySubtitleStylePreset& payload) {
    SubtitleStyleSettings& style = context.project.subtitleSettings;
    // Overwrites the complete style, including colours and switches, so adjustments to a preset
    // have to be sent after it.
    style = styleSettings(payload.value);
    return true;
}

}  // namespace style_settings

}  // namespace vexelo

#include <algorithm>
#include <cmath>

#include "Vexelo/Foundation/NumericClamp.h"
#include "Vexelo/TimelineEditor/TimelineEditReducer.h"
#include "Vexelo/TimelineEditor/TimelineSettingsHelpers.h"
#include "Vexelo/TimelineEditor/TimelineShortsTemplate.h"

namespace vexelo {

namespace {

using Op = TimelineEditOperation;
using C = TimelineEditOperationCase;

// Into lo…hi. A value that is not finite has no nearest bound worth keeping, so it takes the
// setting's default (itself brought into lo…hi) instead.
double clampedOrDefault(double value, double lo, double hi, double defaultValue) {
    return clampedOr(value, lo, hi, clampedNaNTo(defaultValue, lo, hi, lo));
}

TimelineRGBAColor styleColor(const TimelineRGBAColor& color) {
    return {clampedOr(color.r, 0, 1, 1), clampedOr(color.g, 0, 1, 1), clampedOr(color.b, 0, 1, 1),
            clampedOr(color.a, 0, 1, 1)};
}

TimelineKeyboardOverlaySettings keyboardOverlaySettings(
    const TimelineKeyboardOverlaySettings& settings) {
    const auto& defaults = TimelineKeyboardOverlaySettings::defaultValue();
    TimelineKeyboardOverlaySettings result = settings;
    result.displayDuration =
        clampedOrDefault(settings.displayDuration, 0.25, 3, defaults.displayDuration);
    result.scale = clampedOrDefault(settings.scale, 0.7, 1.8, defaults.scale);
    result.opacity = clampedOr(settings.opacity, 0, 1, 1);
    return result;
}

void setWatermarkImageAssetPath(TimelineProject& project, const std::optional<std::string>& path) {
    // Trimmed like a whole watermark record; a path that remains turns the watermark on.
    TimelineWatermarkSettings request;
    request.isEnabled = true;
    request.imageAssetPath = path;
    const TimelineWatermarkSettings sanitized = sanitizedWatermarkSettings(request);
    project.watermarkSettings.imageAssetPath = sanitized.imageAssetPath;
    project.watermarkSettings.isEnabled = sanitized.imageAssetPath.has_value();
}

bool reduceSubtitleStyle(SubtitleStyleSettings& style, const TimelineEditOperation& operation) {
    const SubtitleStyleSettings& defaults = SubtitleStyleSettings::defaultValue();
    switch (operation.operationCase()) {
        case C::setSubtitleFontFamily:
            style.fontFamily = operation.payloadIf<Op::SetSubtitleFontFamily>()->value;
            return true;
        case C::setSubtitleFontSize:
            style.fontSize = clampedOrDefault(operation.payloadIf<Op::SetSubtitleFontSize>()->value,
                                              12, 96, defaults.fontSize);
            return true;
        case C::setSubtitleFontWeight:
            style.fontWeight = operation.payloadIf<Op::SetSubtitleFontWeight>()->value;
            return true;
        case C::setSubtitleTextColor:
            style.textColor = styleColor(operation.payloadIf<Op::SetSubtitleTextColor>()->value);
            return true;
        case C::setSubtitleBackgroundEnabled:
            style.backgroundEnabled =
                operation.payloadIf<Op::SetSubtitleBackgroundEnabled>()->value;
            return true;
        case C::setSubtitleBackgroundColor:
            style.backgroundColor =
                styleColor(operation.payloadIf<Op::SetSubtitleBackgroundColor>()->value);
            return true;
        case C::setSubtitleBackgroundOpacity:
            style.backgroundOpacity =
                clampedOr(operation.payloadIf<Op::SetSubtitleBackgroundOpacity>()->value, 0, 1, 1);
            return true;
        case C::setSubtitlePosition:
            style.position = operation.payloadIf<Op::SetSubtitlePosition>()->value;
            return true;
        case C::setSubtitleVerticalOffset:
            style.verticalOffset =
                clampedOrDefault(operation.payloadIf<Op::SetSubtitleVerticalOffset>()->value, -0.25,
                                 0.25, defaults.verticalOffset);
            return true;
        case C::setSubtitleBackgroundPadding:
            style.backgroundPadding =
                clampedOrDefault(operation.payloadIf<Op::SetSubtitleBackgroundPadding>()->value, 0,
                                 24, defaults.backgroundPadding);
            return true;
        case C::setSubtitleCornerRadius:
            style.cornerRadius =
                clampedOrDefault(operation.payloadIf<Op::SetSubtitleCornerRadius>()->value, 0, 20,
                                 defaults.cornerRadius);
            return true;
        case C::setSubtitleMaxWidth:
            style.maxWidth =
                clampedOr(operation.payloadIf<Op::SetSubtitleMaxWidth>()->value, 0, 1, 0);
            return true;
        case C::setSubtitleStrokeEnabled:
            style.strokeEnabled = operation.payloadIf<Op::SetSubtitleStrokeEnabled>()->value;
            return true;
        case C::setSubtitleStrokeColor:
            style.strokeColor =
                styleColor(operation.payloadIf<Op::SetSubtitleStrokeColor>()->value);
            return true;
        case C::setSubtitleStrokeWidth:
            style.strokeWidth =
                clampedOrDefault(operation.payloadIf<Op::SetSubtitleStrokeWidth>()->value, 0, 8,
                                 defaults.strokeWidth);
            return true;
        case C::setSubtitleShadowEnabled:
            style.shadowEnabled = operation.payloadIf<Op::SetSubtitleShadowEnabled>()->value;
            return true;
        case C::setSubtitleShadowColor:
            style.shadowColor =
                styleColor(operation.payloadIf<Op::SetSubtitleShadowColor>()->value);
            return true;
        case C::setSubtitleShadowRadius:
            style.shadowRadius =
                clampedOrDefault(operation.payloadIf<Op::SetSubtitleShadowRadius>()->value, 0, 30,
                                 defaults.shadowRadius);
            return true;
        case C::setSubtitleShadowOpacity:
            style.shadowOpacity =
                clampedOr(operation.payloadIf<Op::SetSubtitleShadowOpacity>()->value, 0, 1, 1);
            return true;
        case C::setSubtitleShadowOffset: {
            const auto& offset = *operation.payloadIf<Op::SetSubtitleShadowOffset>();
            style.shadowOffsetX = clampedOrDefault(offset.x, -40, 40, defaults.shadowOffsetX);
            style.shadowOffsetY = clampedOrDefault(offset.y, -40, 40, defaults.shadowOffsetY);
            return true;
        }
        case C::applySubtitleStylePreset:
            style = styleSettings(operation.payloadIf<Op::ApplySubtitleStylePreset>()->value);
            return true;
        default:
            return false;
    }
}

}  // namespace

bool reduceStyleSettings(TimelineEditContext& context, const TimelineEditOperation& operation) {
    TimelineProject& project = context.project;
    TimelineWatermarkSettings& watermark = project.watermarkSettings;
    switch (operation.operationCase()) {
        case C::setWatermarkSettings:
            watermark =
                sanitizedWatermarkSettings(operation.payloadIf<Op::SetWatermarkSettings>()->value);
            return true;
        case C::setWatermarkEnabled:
            watermark.isEnabled = operation.payloadIf<Op::SetWatermarkEnabled>()->value;
            return true;
        case C::setWatermarkImageAssetPath:
            setWatermarkImageAssetPath(
                project, operation.payloadIf<Op::SetWatermarkImageAssetPath>()->value);
            return true;
        case C::setWatermarkFrame: {
            const TimelineNormalizedRect& frame =
                operation.payloadIf<Op::SetWatermarkFrame>()->value;
            watermark.frame = clampedWatermarkFrame(frame.x, frame.y, frame.width, frame.height);
            return true;
        }
        case C::setWatermarkOpacity:
            watermark.opacity =
                clampedOr(operation.payloadIf<Op::SetWatermarkOpacity>()->value, 0, 1, 1);
            return true;
        case C::setKeyboardOverlaySettings:
            project.keyboardOverlaySettings = keyboardOverlaySettings(
                operation.payloadIf<Op::SetKeyboardOverlaySettings>()->value);
            return true;
        case C::applyShortsTemplate:
            applyShortsTemplate(project);
            return true;
        default:
            // Every other case of this handler sets the subtitle style.
            return reduceSubtitleStyle(project.subtitleSettings, operation);
    }
}

}  // namespace vexelo

// The project-wide look of the webcam picture-in-picture and the camera processing settings.
// Every case stores its clamped value and reports a change, also when the value was already
// stored.

#include "Vexelo/TimelineEditor/Reducer/ReduceProjectSettingsCases.h"

namespace vexelo::project_settings {

namespace {

// The result is filled by position, so its order must follow the fields of the settings type. The
// single-field cases below repeat these limits and fallbacks; a limit changed here has to be
// changed there as well, or the stored value would depend on which operation set it.
TimelineGreenScreenSettings sanitizedGreenScreen(const TimelineGreenScreenSettings& settings) {
    const auto& defaults = TimelineGreenScreenSettings::defaultValue();
    // A tolerance of 0 is raised to 0.02, 0.9 is lowered to 0.8, and NaN takes the default
    // tolerance. Strength and spill reduction fall back to 0 instead.
    return {unitColor(settings.keyColor), clampedOr(settings.strength, 0, 1, 0),
            clampedOr(settings.tolerance, 0.02, 0.8, defaults.tolerance),
            clampedOr(settings.edgeSoftness, 0, 0.3, defaults.edgeSoftness),
            clampedOr(settings.spillReduction, 0, 1, 0)};
}

// At most 45 % off each side, so a tenth of the frame always remains in each direction.
TimelineWebcamCropInsets sanitizedCrop(const TimelineWebcamCropInsets& crop) {
    // Each side is limited by itself, with no need to look at the opposite one: left 0.6 and right
    // 0.2 are stored as 0.45 and 0.2, which leaves 0.35 of the width. A side that is not finite
    // crops nothing.
    return {clampedOr(crop.left, 0, 0.45, 0), clampedOr(crop.top, 0, 0.45, 0),
            clampedOr(crop.right, 0, 0.45, 0), clampedOr(crop.bottom, 0, 0.45, 0)};
}

// Stores one changed component; the others pass the same rule again.
template <class Change>
bool changeColorCorrection(TimelineProject& project, Change change) {
    // The change is made on a copy, so the project never holds the raw payload value, not even for
    // a moment.
    TimelineWebcamColorCorrectionSettings settings = project.webcamColorCorrectionSettings;
    change(settings);
    // Normalising has to come after the change, since the callers' lambdas assign payload values
    // unchecked.
    project.webcamColorCorrectionSettings = settings.normalized();
    return true;
}

}  // namespace

bool reduce(TimelineProject& project, const Op::SetWebcamPipSize& payload) {
    // A size of 0.05 is stored as 0.08 and 1.5 as 1; NaN gives 0.28.
    project.webcamPipSizeOverride = clampedOr(payload.value, 0.08, 1, 0.28);
    return true;
}

bool reduce(TimelineProject& project, const Op::SetWebcamPipShape& payload) {
    project.webcamPipShapeOverride = payload.value;
    return true;
}

bool reduce(TimelineProject& project, const Op::SetWebcamPipCornerRadius& payload) {
    project.webcamPipCornerRadiusOverride = clampedOr(payload.value, 0, 100, 10);
    return true;
}

bool reduce(TimelineProject& project, const Op::SetWebcamPipPosition& payload) {
    // The range reaches past 0…1 on both sides, so a position of -0.3 or 1.2 is kept as given. The
    // axes are handled separately: x NaN with y 1.2 stores 0.5 and 1.2.
    project.webcamPipPositionX = clampedOr(payload.x, -1, 2, 0.5);
    project.webcamPipPositionY = clampedOr(payload.y, -1, 2, 0.5);
    return true;
}

bool reduce(TimelineProject& project, const Op::SetWebcamPipStrokeEnabled& payload) {
    project.webcamPipStrokeEnabled = payload.value;
    return true;
}

bool reduce(TimelineProject& project, const Op::SetWebcamPipStrokeWidth& payload) {
    // The fallback is about 0.0045, well inside the range, whose upper end turns 0.2 into 0.12.
    project.webcamPipStrokeWidth = clampedOr(payload.value, 0, 0.12, 1.0 / 220);
    return true;
}

bool reduce(TimelineProject& project, const Op::SetWebcamPipStrokeOpacity& payload) {
    project.webcamPipStrokeOpacity = clampedOr(payload.value, 0, 1, 1);
    return true;
}

bool reduce(TimelineProject& project, const Op::SetWebcamPipStrokeColor& payload) {
    project.webcamPipStrokeColor = unitColor(payload.value);
    return true;
}

bool reduce(TimelineProject& project, const Op::SetWebcamPipShadowEnabled& payload) {
    project.webcamPipShadowEnabled = payload.value;
    return true;
}

bool reduce(TimelineProject& project, const Op::SetWebcamPipShadowRadius& payload) {
    // The upper limit is about 0.0455 and the fallback about 0.0364. The decimal points are
    // needed, because 8 / 220 in integers would be 0.
    project.webcamPipShadowRadius = clampedOr(payload.value, 0, 1.0 / 22, 8.0 / 220);
    return true;
}

bool reduce(TimelineProject& project, const Op::SetWebcamPipShadowOpacity& payload) {
    project.webcamPipShadowOpacity = clampedOr(payload.value, 0, 1, 1);
    return true;
}

bool reduce(TimelineProject& project, const Op::SetWebcamPipShadowOffset& payload) {
    // Offsets may be negative, and one that is not finite becomes 0, leaving the shadow unshifted
    // on that axis only.
    project.webcamPipShadowOffsetX = clampedOr(payload.x, -0.5, 0.5, 0);
    project.webcamPipShadowOffsetY = clampedOr(payload.y, -0.5, 0.5, 0);
    return true;
}

bool reduce(TimelineProject& project, const Op::SetWebcamBackgroundMode& payload) {
    project.webcamBackgroundMode = payload.value;
    return true;
}

bool reduce(TimelineProject& project, const Op::SetWebcamMatteMethod& payload) {
    project.webcamMatteMethod = payload.value;
    return true;
}

bool reduce(TimelineProject& project, const Op::SetGreenScreenSettings& payload) {
    project.greenScreenSettings = sanitizedGreenScreen(payload.value);
    return true;
}

bool reduce(TimelineProject& project, const Op::SetGreenScreenKeyColor& payload) {
    // Uses the same colour rule as the complete settings, so both ways of setting the key colour
    // store the same result.
    project.greenScreenSettings.keyColor = unitColor(payload.value);
    return true;
}

bool reduce(TimelineProject& project, const Op::SetGreenScreenStrength& payload) {
    project.greenScreenSettings.strength = clampedOr(payload.value, 0, 1, 0);
    return true;
}

bool reduce(TimelineProject& project, const Op::SetGreenScreenTolerance& payload) {
    // The fallback is the default tolerance, not the value stored before, so a NaN payload resets
    // this field.
    project.greenScreenSettings.tolerance =
        clampedOr(payload.value, 0.02, 0.8, TimelineGreenScreenSettings::defaultValue().tolerance);
    return true;
}

bool reduce(TimelineProject& project, const Op::SetGreenScreenEdgeSoftness& payload) {
    project.greenScreenSettings.edgeSoftness =
        clampedOr(payload.value, 0, 0.3, TimelineGreenScreenSettings::defaultValue().edgeSoftness);
    return true;
}

bool reduce(TimelineProject& project, const Op::SetGreenScreenSpillReduction& payload) {
    project.greenScreenSettings.spillReduction = clampedOr(payload.value, 0, 1, 0);
    return true;
}

bool reduce(TimelineProject& project, const Op::SetWebcamColorCorrectionSettings& payload) {
    // Unlike the single-value cases this one takes nothing from the stored settings; the payload
    // is normalised and replaces them whole.
    project.webcamColorCorrectionSettings = payload.value.normalized();
    return true;
}

bool reduce(TimelineProject& project, const Op::SetWebcamBrightness& payload) {
    // Capturing by reference is fine here because the helper calls the lambda before it returns
    // and does not keep it.
    return changeColorCorrection(project, [&](auto& s) { s.brightness = payload.value; });
}

bool reduce(TimelineProject& project, const Op::SetWebcamContrast& payload) {
    return changeColorCorrection(project, [&](auto& s) { s.contrast = payload.value; });
}

bool reduce(TimelineProject& project, const Op::SetWebcamSaturation& payload) {
    return changeColorCorrection(project, [&](auto& s) { s.saturation = payload.value; });
}

bool reduce(TimelineProject& project, const Op::SetWebcamTemperature& payload) {
    return changeColorCorrection(project, [&](auto& s) { s.temperature = payload.value; });
}

bool reduce(TimelineProject& project, const Op::SetWebcamCrop& payload) {
    project.webcamCrop = sanitizedCrop(payload.value);
    return true;
}

bool reduce(TimelineProject& project, const Op::ResetGreenScreenSettings&) {
    // The payload carries nothing the case needs, hence no parameter name. All five values go back
    // together, the key colour included.
    project.greenScreenSettings = TimelineGreenScreenSettings::defaultValue();
    return true;
}

bool reduce(TimelineProject& project, const Op::ResetWebcamColorCorrection&) {
    project.webcamColorCorrectionSettings = TimelineWebcamColorCorrectionSettings::defaultValue();
    return true;
}

}  // namespace vexelo::project_settings

#pragma once

// The parameters that many catalogue rows share, defined once and copied unchanged into every
// row that carries them, and the value lists (an enumeration's case names, in declaration order)
// that rows give as the allowed texts of a parameter. Also the shape checks of the structured
// type words "position", "animation" and "exportSettings".

#include <string>
#include <vector>

#include "Vexelo/Agent/EditPlans/VexelOperationCatalog.h"
#include "Vexelo/Protocol/Agent/VexelEditPlan.h"

namespace vexelo {

// Each accessor yields the same value on every call (built once, under a run-once guard).
struct VexelSharedOperationParameters {
    static const VexelOperationParameter& start();
    static const VexelOperationParameter& end();
    static const VexelOperationParameter& time();
    static const VexelOperationParameter& mode();
    static const VexelOperationParameter& position();
    static const VexelOperationParameter& zOrder();
    static const VexelOperationParameter& entranceAnimation();
    static const VexelOperationParameter& exitAnimation();
    static const VexelOperationParameter& fontSize();
    static const VexelOperationParameter& fontFamily();
    static const VexelOperationParameter& titleFontSize();
    static const VexelOperationParameter& subtitleFontSize();
    static const VexelOperationParameter& fontWeight();
    static const VexelOperationParameter& textColor();
    static const VexelOperationParameter& backgroundColor();
    static const VexelOperationParameter& backgroundOpacity();
    static const VexelOperationParameter& accentColor();
    static const VexelOperationParameter& customPosition();
    // start, end, position, customPosition, entranceAnimation, exitAnimation.
    static const std::vector<VexelOperationParameter>& annotationPlacementParameters();
    // The spotlight's look; its backgroundOpacity differs from the shared one (it has bounds).
    static const std::vector<VexelOperationParameter>& spotlightStyleParameters();
};

// An "animation" parameter: the lead text followed by the members it takes, and the animation
// kinds as its values.
VexelOperationParameter animationParameter(std::string name, std::string leadText);

// --- Value lists: a new list each call.
// range edit modes (TimelineClipEditMode)
std::vector<std::string> rangeEditModeValues();
// position presets (VexelAgentPositionPreset)
std::vector<std::string> positionPresetValues();
// anchors (TimelineAnnotationAnchor)
std::vector<std::string> anchorValues();
// animation kinds (TimelineAnnotationAnimationKind)
std::vector<std::string> animationKindValues();
// font weights (TimelineAnnotationFontWeight)
std::vector<std::string> fontWeightValues();
// spotlight shapes (TimelineSpotlightShape)
std::vector<std::string> spotlightShapeValues();
// output aspect presets (TimelineOutputAspectPreset)
std::vector<std::string> outputAspectPresetValues();
// containers (TimelineExportContainer)
std::vector<std::string> exportContainerValues();
// codecs (TimelineExportCodec)
std::vector<std::string> exportCodecValues();
// qualities (TimelineExportQuality)
std::vector<std::string> exportQualityValues();
// resolution presets (TimelineExportResolutionPreset)
std::vector<std::string> exportResolutionPresetValues();
// clip transition kinds (TimelineClipTransitionKind)
std::vector<std::string> clipTransitionKindValues();
// transition directions (TimelineClipTransitionDirection)
std::vector<std::string> transitionDirectionValues();
// easings (TimelineAnnotationEasing)
std::vector<std::string> easingValues();
// boundary edges (TimelineBoundaryTransitionEdge)
std::vector<std::string> boundaryEdgeValues();
// annotation kinds (TimelineAnnotationKind)
std::vector<std::string> annotationKindValues();
// font families (TimelineTextReplacementFontFamily)
std::vector<std::string> fontFamilyValues();
// subtitle positions (SubtitlePosition)
std::vector<std::string> subtitlePositionValues();
// subtitle style presets (TimelineSubtitleStylePreset)
std::vector<std::string> subtitleStylePresetValues();
// zoom ramp styles (TimelineZoomRampStyle)
std::vector<std::string> zoomRampStyleValues();
// zoom curves (TimelineZoomCurve)
std::vector<std::string> zoomCurveValues();
// keyframe interpolations (TimelineInterpolation)
std::vector<std::string> keyframeInterpolationValues();
// punch styles (TimelinePunch3DStyle)
std::vector<std::string> punchStyleValues();
// webcam background modes (TimelineWebcamBackgroundMode)
std::vector<std::string> webcamBackgroundModeValues();
// webcam matte methods (TimelineWebcamMatteMethod)
std::vector<std::string> webcamMatteMethodValues();
// webcam layout transitions (TimelineWebcamLayoutTransition)
std::vector<std::string> webcamLayoutTransitionValues();
// webcam slide directions (TimelineWebcamLayoutSlideDirection)
std::vector<std::string> webcamSlideDirectionValues();
// background modes (TimelineBackgroundMode)
std::vector<std::string> backgroundModeValues();
// procedural wallpaper styles (TimelineProceduralWallpaperStyle)
std::vector<std::string> proceduralWallpaperStyleValues();
// gradient types (TimelineGradientType)
std::vector<std::string> gradientTypeValues();
// redaction styles (TimelineRedactionStyle)
std::vector<std::string> redactionStyleValues();
// redaction kinds (TimelineRedactionKind)
std::vector<std::string> redactionKindValues();
// audio presets (AudioPreset)
std::vector<std::string> audioPresetValues();
// stereo modes (AudioStereoMode)
std::vector<std::string> stereoModeValues();
// de-hum frequencies (AudioDeHumFrequency)
std::vector<std::string> deHumFrequencyValues();
// sound-effect categories (SoundEffectCategory)
std::vector<std::string> soundEffectCategoryValues();
// webcam shapes (RecordingWebcamShape)
std::vector<std::string> webcamShapeValues();
// keystroke overlay positions (TimelineKeyboardOverlayPosition)
std::vector<std::string> keyboardOverlayPositionValues();
// keystroke overlay display modes (TimelineKeyboardOverlayDisplayMode)
std::vector<std::string> keyboardOverlayDisplayModeValues();

// --- Shapes of structured values, over the members of a JSON object. They answer only yes or
// no; validation turns no into its own message and checks member names itself.
// x and y finite numbers, anchor a text.
bool isPositionValue(const VexelJSONObject& members);
// kind a text; easing and slideDirection, when present, texts; every other member a finite
// number.
bool isAnimationValue(const VexelJSONObject& members);
// container, codec, quality and resolutionPreset texts; fps an integral number; the custom
// sizes, when present, integral numbers; the subtitle flags, when present, booleans.
bool isExportSettingsValue(const VexelJSONObject& members);

}  // namespace vexelo

/*
 * Supplies the allowed strings for catalogue parameters that accept a fixed set of choices. Each
 * function builds and returns a new vector, so callers own their copy and nothing is shared
 * between calls. The timeline rows hand many of these lists to stringParameter, and several rows
 * may use the same one, so editing an entry changes every row that draws on it. The spellings are
 * case-sensitive text and are not checked against anything here.
 */
#include "Vexelo/Agent/EditPlans/EditPlanCatalogParameters.h"

namespace vexelo {

std::vector<std::string> rangeEditModeValues() {
    return {"move", "trimStart", "trimEnd"};
}

// Middle positions are spelled "topCenter" and "bottomCenter" here but "top" and "bottom" in
// anchorValues, so the two lists are not interchangeable. There is also no plain left or right.
std::vector<std::string> positionPresetValues() {
    return {"topLeft",    "topCenter",    "topRight",   "center",
            "bottomLeft", "bottomCenter", "bottomRight"};
}

std::vector<std::string> anchorValues() {
    return {"topLeft", "top",        "topRight", "left",       "center",
            "right",   "bottomLeft", "bottom",   "bottomRight"};
}

std::vector<std::string> animationKindValues() {
    return {"none", "fade", "slide", "slideFade", "scale", "pop", "bounce", "blur"};
}

std::vector<std::string> fontWeightValues() {
    return {"regular", "medium", "semibold", "bold", "heavy"};
}

std::vector<std::string> spotlightShapeValues() {
    return {"roundedRect", "ellipse"};
}

// The ratio names give width before height: "ratio9x16" is portrait and "ratio16x9" is landscape.
std::vector<std::string> outputAspectPresetValues() {
    return {"source", "ratio16x9", "ratio9x16", "ratio4x3", "ratio1x1", "custom"};
}

// Keep single braces on two-entry lists like this one. With a doubled pair, the two literals could
// be taken as an iterator range for one string, which is undefined behavior.
std::vector<std::string> exportContainerValues() {
    return {"mov", "mp4"};
}

std::vector<std::string> exportCodecValues() {
    return {"h264", "hevc"};
}

std::vector<std::string> exportQualityValues() {
    return {"low", "medium", "high"};
}

// The fixed names carry width and then height, so "fixed1080x1920" is the portrait form of
// "fixed1920x1080". The aspect names carry a single number.
std::vector<std::string> exportResolutionPresetValues() {
    return {"source",        "aspect720p",     "aspect1080p",    "aspect1440p",
            "aspect2160p",   "fixed1920x1080", "fixed1280x720",  "fixed1080x1920",
            "fixed720x1280", "fixed1440x1080", "fixed1080x1080", "custom"};
}

// Used for both clip and boundary transitions, so a kind added here is offered in both rows.
std::vector<std::string> clipTransitionKindValues() {
    return {"dissolve", "dipColor", "slide",   "zoom",     "blur",       "flip",
            "pixelate", "wipe",     "whipPan", "filmBurn", "zoomWhoosh", "warp"};
}

// Uses "up" and "down", while webcamSlideDirectionValues uses "top" and "bottom" for its vertical
// choices.
std::vector<std::string> transitionDirectionValues() {
    return {"left", "right", "up", "down"};
}

std::vector<std::string> easingValues() {
    return {"linear", "easeIn", "easeOut", "easeInOut", "cubicBezier"};
}

std::vector<std::string> boundaryEdgeValues() {
    return {"intro", "outro"};
}

std::vector<std::string> annotationKindValues() {
    return {"titleCard", "lowerThird", "callout", "codeSnippet", "stepCounter", "spotlight"};
}

std::vector<std::string> fontFamilyValues() {
    return {"system",
            "rounded",
            "monospaced",
            "serif",
            "sfProDisplay",
            "sfProText",
            "sfCompactDisplay",
            "newYork",
            "helveticaNeue",
            "avenirNext",
            "futura",
            "gillSans",
            "optima",
            "didot",
            "baskerville",
            "georgia",
            "palatino",
            "timesNewRoman",
            "menlo",
            "courierNew",
            "americanTypewriter",
            "copperplate",
            "impact",
            "trebuchetMS",
            "verdana",
            "phosphate",
            "chalkboardSE"};
}

std::vector<std::string> subtitlePositionValues() {
    return {"bottom", "center", "top"};
}

std::vector<std::string> subtitleStylePresetValues() {
    return {"clean", "bold", "karaoke", "flashy", "pop", "shorts", "highlight", "minimal"};
}

std::vector<std::string> zoomRampStyleValues() {
    return {"holdInOut", "pushIn"};
}

std::vector<std::string> zoomCurveValues() {
    return {"smooth", "snappy", "gentle", "linear", "spring"};
}

// Shared by the zoom and 3D punch update rows. It is shorter than easingValues, with no separate
// ease-in or ease-out.
std::vector<std::string> keyframeInterpolationValues() {
    return {"hold", "linear", "easeInOut"};
}

// The addPunch3DSegment text names "tiltLeft" as the default, so renaming that entry means
// changing the text too.
std::vector<std::string> punchStyleValues() {
    return {"tiltLeft", "tiltRight", "tiltTop", "tiltBottom", "parallax"};
}

std::vector<std::string> webcamBackgroundModeValues() {
    return {"normal", "removed", "blurred"};
}

std::vector<std::string> webcamMatteMethodValues() {
    return {"personSegmentation", "greenScreen"};
}

std::vector<std::string> webcamLayoutTransitionValues() {
    return {"cut", "fade", "slide", "scale"};
}

std::vector<std::string> webcamSlideDirectionValues() {
    return {"top", "bottom", "left", "right"};
}

std::vector<std::string> backgroundModeValues() {
    return {"wallpaper", "gradient", "animatedGradient", "color", "image"};
}

std::vector<std::string> proceduralWallpaperStyleValues() {
    return {"softMeshField", "organicBlobs",  "foldedPlanes",
            "wavyBands",     "roundedShapes", "liquidRipple"};
}

std::vector<std::string> gradientTypeValues() {
    return {"linear", "radial"};
}

std::vector<std::string> redactionStyleValues() {
    return {"blur", "pixelate"};
}

// Says what is being hidden, not how it looks. The manual redaction row documents "custom" as its
// default, so that entry has to stay for the text to hold.
std::vector<std::string> redactionKindValues() {
    return {"email",
            "phoneNumber",
            "apiKey",
            "token",
            "credential",
            "businessIdentifier",
            "personalIdentifier",
            "custom"};
}

std::vector<std::string> audioPresetValues() {
    return {"raw", "podcastVoice", "cleanVoiceover", "screencast", "interview"};
}

std::vector<std::string> stereoModeValues() {
    return {"stereo", "mono"};
}

std::vector<std::string> deHumFrequencyValues() {
    return {"hz50", "hz60"};
}

std::vector<std::string> soundEffectCategoryValues() {
    return {"transition", "zoom", "click", "animation"};
}

std::vector<std::string> webcamShapeValues() {
    return {"square", "circle", "roundedRect"};
}

// Has no "center", unlike subtitlePositionValues.
std::vector<std::string> keyboardOverlayPositionValues() {
    return {"top", "bottom"};
}

std::vector<std::string> keyboardOverlayDisplayModeValues() {
    return {"allKeys", "shortcutsOnly"};
}

}  // namespace vexelo

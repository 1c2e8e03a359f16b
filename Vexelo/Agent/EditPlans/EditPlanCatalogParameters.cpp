/*
 * Describes the parameters that several plan operations share, and tests whether JSON objects have
 * the shape those parameters call for. The descriptions are built on first use and then handed out
 * by reference, singly or as ready-made lists. The shape tests answer only yes or no; they look at
 * the types of members and not at whether a name is a known one. Descriptions and tests do not
 * call each other, so a change to a structured parameter may have to be made in both.
 */
#include "Vexelo/Agent/EditPlans/EditPlanCatalogParameters.h"

#include <cmath>

namespace vexelo {

namespace {

using Parameter = VexelOperationParameter;

// Takes the parameter by value and returns it, so a static constant can get its list of values
// within its own initializer.
Parameter withValues(Parameter p, std::vector<std::string> values) {
    p.values = std::move(values);
    return p;
}

// A missing member, one that is no number, and a NaN or infinity all give false.
bool isFiniteNumberMember(const VexelJSONObject& members, const char* key) {
    auto it = members.find(key);
    if (it == members.end()) return false;
    std::optional<double> v = it->second.numberValue();
    return v && std::isfinite(*v);
}

// Checks only that the member exists and is text; the text is not compared with the allowed names.
bool isTextMember(const VexelJSONObject& members, const char* key) {
    auto it = members.find(key);
    return it != members.end() && it->second.stringValue();
}

// A finite number equal to its own integer part, inside the 64-bit signed range: a larger
// whole number names no integer the settings can hold.
bool isIntegralNumber(const VexelJSONValue& value) {
    // This is 2 to the power 63, which a double holds exactly. The largest 64-bit integer is one
    // less and would round up to it, so the upper test must be strict, while the lower one
    // includes its end because the negative value does fit.
    constexpr double limit = 9223372036854775808.0;
    std::optional<double> v = value.numberValue();
    // The optional is tested first, as the later terms dereference it. 30 passes, and so does
    // 30.0; 29.97 fails because its integer part is 29.
    return v && std::isfinite(*v) && std::trunc(*v) == *v && *v < limit && *v >= -limit;
}

// For optional members: absence passes, but a member that is present must satisfy the check, so a
// wrong type is not excused.
bool isAbsentOr(const VexelJSONObject& members, const char* key,
                bool (*check)(const VexelJSONValue&)) {
    auto it = members.find(key);
    return it == members.end() || check(it->second);
}

// Asks whether there is a boolean at all; returning the boolean itself would reject false.
bool isBoolValue(const VexelJSONValue& value) {
    return value.boolValue().has_value();
}

}  // namespace

// The lead text comes first and the member list is appended after one space, so callers pass a
// finished sentence. The listed members are the ones mergedAnnotationAnimation reads.
VexelOperationParameter animationParameter(std::string name, std::string leadText) {
    Parameter p = plainParameter(std::move(name), "animation",
                                 leadText +
                                     " Object with kind, duration, easing, bezierX1, bezierY1, "
                                     "bezierX2, bezierY2, slideDirection, and slideOffset.");
    // These are the names for the object's kind member, not values for the parameter as a whole;
    // easing and slideDirection get no list here.
    p.values = animationKindValues();
    return p;
}

// Like the accessors after it, keeps its parameter in a function-local static: it is built on the
// first call, initialized once even with several threads, and the reference stays valid until the
// program shuts down. Being a function, it can also be used while other statics are still being
// built.
const Parameter& VexelSharedOperationParameters::start() {
    static const Parameter p =
        plainParameter("start", "seconds", "Start time. Defaults to the current playhead.");
    return p;
}
const Parameter& VexelSharedOperationParameters::end() {
    static const Parameter p = plainParameter(
        "end", "seconds", "End time. Defaults to start plus the operation's default duration.");
    return p;
}
const Parameter& VexelSharedOperationParameters::time() {
    static const Parameter p =
        plainParameter("time", "seconds", "Timeline position. Defaults to the current playhead.");
    return p;
}
// Describes edits to an existing range. The deleteClip operation reads a mode as well but looks
// for "ripple", so this text does not fit it.
const Parameter& VexelSharedOperationParameters::mode() {
    static const Parameter p = stringParameter(
        "mode",
        "How an existing range edit is interpreted: move slides the whole range, trimStart "
        "moves only the leading edge, trimEnd only the trailing edge.",
        rangeEditModeValues());
    return p;
}
const Parameter& VexelSharedOperationParameters::position() {
    static const Parameter p =
        stringParameter("position", "Anchored screen position.", positionPresetValues());
    return p;
}
const Parameter& VexelSharedOperationParameters::zOrder() {
    static const Parameter p =
        plainParameter("zOrder", "integer", "Stacking order; higher draws on top.");
    return p;
}
const Parameter& VexelSharedOperationParameters::entranceAnimation() {
    static const Parameter p =
        animationParameter("entranceAnimation", "Animation played on appearance.");
    return p;
}
const Parameter& VexelSharedOperationParameters::exitAnimation() {
    static const Parameter p =
        animationParameter("exitAnimation", "Animation played on disappearance.");
    return p;
}
// The limits 8 and 240 are part of the description, along with their unit.
const Parameter& VexelSharedOperationParameters::fontSize() {
    static const Parameter p =
        boundedParameter(plainParameter("fontSize", "number", "Font size."), 8, 240, "points");
    return p;
}
const Parameter& VexelSharedOperationParameters::fontFamily() {
    static const Parameter p = stringParameter("fontFamily", "Font family name.");
    return p;
}
const Parameter& VexelSharedOperationParameters::titleFontSize() {
    static const Parameter p = boundedParameter(
        plainParameter("titleFontSize", "number", "Primary lower-third font size."), 8, 240,
        "points");
    return p;
}
// The lower limit of 8 equals the floor that applyLowerThirdStyleParameters uses when it derives
// this size from fontSize.
const Parameter& VexelSharedOperationParameters::subtitleFontSize() {
    static const Parameter p = boundedParameter(
        plainParameter("subtitleFontSize", "number", "Secondary lower-third font size."), 8, 240,
        "points");
    return p;
}
const Parameter& VexelSharedOperationParameters::fontWeight() {
    static const Parameter p = stringParameter("fontWeight", "Font weight.", fontWeightValues());
    return p;
}
const Parameter& VexelSharedOperationParameters::textColor() {
    static const Parameter p = plainParameter("textColor", "color", "Text color.");
    return p;
}
const Parameter& VexelSharedOperationParameters::backgroundColor() {
    static const Parameter p = plainParameter("backgroundColor", "color", "Background fill color.");
    return p;
}
// The range stands only in the text here; the spotlight's own backgroundOpacity carries real
// bounds and a lower maximum of 0.9.
const Parameter& VexelSharedOperationParameters::backgroundOpacity() {
    static const Parameter p =
        plainParameter("backgroundOpacity", "number", "Background opacity, 0-1.");
    return p;
}
const Parameter& VexelSharedOperationParameters::accentColor() {
    static const Parameter p = plainParameter("accentColor", "color", "Accent color.");
    return p;
}
// The values attached are the anchor names, meant for the anchor member of the object. The raw
// string lets the JSON example keep its quotes unescaped.
const Parameter& VexelSharedOperationParameters::customPosition() {
    static const Parameter p = withValues(
        plainParameter("customPosition", "position",
                       R"(Exact normalized placement, {"x":0.5,"y":0.5,"anchor":"center"}.)"),
        anchorValues());
    return p;
}

// The vector holds copies of the shared parameters, made once on the first call, in the order
// written.
const std::vector<Parameter>& VexelSharedOperationParameters::annotationPlacementParameters() {
    static const std::vector<Parameter> list = {
        start(), end(), position(), customPosition(), entranceAnimation(), exitAnimation()};
    return list;
}

// Redefines backgroundColor and backgroundOpacity instead of reusing the shared ones, because for
// a spotlight they describe the dimming. The bounds must match the limits
// applySpotlightStyleParameters enforces, or the catalog would promise values that get refused.
const std::vector<Parameter>& VexelSharedOperationParameters::spotlightStyleParameters() {
    auto number = [](const char* name, const char* description, double minimum, double maximum) {
        return boundedParameter(plainParameter(name, "number", description), minimum, maximum,
                                "normalized");
    };
    static const std::vector<Parameter> list = {
        stringParameter("shape", "Spotlight shape.", spotlightShapeValues()),
        plainParameter("backgroundColor", "color", "Dim color."),
        number("backgroundOpacity", "Dim opacity.", 0, 0.9),
        number("width", "Spotlight width.", 0.01, 0.9),
        number("height", "Spotlight height.", 0.01, 0.9),
        number("feather", "Soft-edge amount.", 0, 0.3),
        number("cornerRadius", "Rounded-rectangle corner radius.", 0, 0.25),
        plainParameter("strokeEnabled", "boolean", "Whether to draw the spotlight outline."),
        plainParameter("strokeColor", "color", "Spotlight outline color."),
        number("strokeWidth", "Spotlight outline width.", 0, 0.03),
        number("strokeOpacity", "Spotlight outline opacity.", 0, 1),
    };
    return list;
}

// All three members are needed: {"x":0.5,"y":0.5} fails for lack of an anchor. Extra members are
// ignored, and x and y may lie outside 0 to 1.
bool isPositionValue(const VexelJSONObject& members) {
    return isFiniteNumberMember(members, "x") && isFiniteNumberMember(members, "y") &&
           isTextMember(members, "anchor");
}

// Only kind is required, but every other member present is checked, whatever its name.
bool isAnimationValue(const VexelJSONObject& members) {
    if (!isTextMember(members, "kind")) return false;
    for (const auto& [key, value] : members) {
        // Already tested above; without this skip its text would fail the number test below.
        if (key == "kind") continue;
        if (key == "easing" || key == "slideDirection") {
            if (!value.stringValue()) return false;
            continue;
        }
        // Unknown members end up here too, so {"kind":"fade","note":"x"} fails because note is not
        // a number, while an unknown numeric member passes.
        std::optional<double> v = value.numberValue();
        if (!v || !std::isfinite(*v)) return false;
    }
    return true;
}

// Container, codec, fps, quality and resolutionPreset must be there; the custom sizes and the two
// subtitle flags may be missing but not of the wrong type. Positive sizes or a sensible fps are
// not tested, only whole numbers.
bool isExportSettingsValue(const VexelJSONObject& members) {
    auto fps = members.find("fps");
    // The end test on fps has to stand before its value is read, as the chain stops at the first
    // false.
    return isTextMember(members, "container") && isTextMember(members, "codec") &&
           fps != members.end() && isIntegralNumber(fps->second) &&
           isTextMember(members, "quality") && isTextMember(members, "resolutionPreset") &&
           isAbsentOr(members, "customWidth", isIntegralNumber) &&
           isAbsentOr(members, "customHeight", isIntegralNumber) &&
           isAbsentOr(members, "burnsInSubtitles", isBoolValue) &&
           isAbsentOr(members, "writesSubtitleSidecar", isBoolValue);
}

}  // namespace vexelo

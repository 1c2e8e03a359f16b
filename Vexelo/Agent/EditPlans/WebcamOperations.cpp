/*
 * Turns the webcam operations into timeline edits: the picture-in-picture look, the green screen,
 * colour correction and cropping. Most parameters become a small edit of their own, appended in
 * the order of the code, so an edit that must win is placed last. The first three kinds compare
 * the number of edits before and after and refuse an operation that produced none; a crop always
 * writes one edit. The current project is not consulted here, so the edits hold values from the
 * operation or defaults set in this code.
 */
#include "Vexelo/Agent/EditPlans/EditPlanFamilies.h"
#include "Vexelo/Agent/EditPlans/EditPlanFamilyReaders.h"
#include "Vexelo/Agent/EditPlans/EditPlanParameterReaders.h"
#include "Vexelo/Foundation/Enum.h"

namespace vexelo {

namespace {

using Edit = TimelineEditOperation;

// Each appends its edit when the parameter counts and tells whether it did.
template <class Payload>
bool appendWebcamNumberEdit(const VexelEditPlanOperation& operation, std::string_view key,
                            EditPlanCompilation& compilation) {
    // Payload is the edit type, built from the one number. Naming it at the call keeps each key
    // beside the edit it feeds. The test is for presence, so a given 0 still appends its edit.
    const auto value = operation.readNumber(key);
    if (value) compilation.appendEdit(Payload{*value});
    return value.has_value();
}

template <class Payload>
bool appendWebcamBoolEdit(const VexelEditPlanOperation& operation, std::string_view key,
                          EditPlanCompilation& compilation) {
    // Tests whether the parameter is present, not what it says: an explicit false still appends an
    // edit, which is how a stroke or shadow is switched off.
    const auto value = operation.readBool(key);
    if (value) compilation.appendEdit(Payload{*value});
    return value.has_value();
}

template <class Payload>
bool appendWebcamColorEdit(const VexelEditPlanOperation& operation, std::string_view key,
                           EditPlanCompilation& compilation) {
    // Follows the same rule as the number and boolean forms: no colour, no edit, and the result
    // says which it was.
    const auto color = timelineColorParameter(operation, key);
    if (color) compilation.appendEdit(Payload{*color});
    return color.has_value();
}

// The preset in the words a card shows: "the top left", not "topLeft".
std::string positionPresetWords(VexelAgentPositionPreset preset) {
    // There is no default case, so a compiler can warn when a preset is added without its words. A
    // value not listed falls through to the raw name below.
    switch (preset) {
        case VexelAgentPositionPreset::topLeft:
            return "the top left";
        case VexelAgentPositionPreset::topCenter:
            return "the top center";
        case VexelAgentPositionPreset::topRight:
            return "the top right";
        case VexelAgentPositionPreset::center:
            return "the center";
        case VexelAgentPositionPreset::bottomLeft:
            return "the bottom left";
        case VexelAgentPositionPreset::bottomCenter:
            return "the bottom center";
        case VexelAgentPositionPreset::bottomRight:
            return "the bottom right";
    }
    return std::string(rawValue(preset));
}

void appendWebcamPipPosition(const VexelEditPlanOperation& operation,
                             EditPlanCompilation& compilation) {
    // Exact coordinates take precedence over a preset, but only as a pair. With an X of 0.2, no Y
    // and the preset topLeft, the preset is used.
    const auto x = operation.readNumber("webcamPositionX");
    const auto y = operation.readNumber("webcamPositionY");
    if (x && y) {
        compilation.appendEdit(Edit::SetWebcamPipPosition{*x, *y});
        compilation.appendDescription("Set webcam position");
        return;
    }
    if (auto preset = operation.readDecoded<VexelAgentPositionPreset>("position")) {
        // The preset is turned into coordinates here, so both ways of giving a position end in the
        // same kind of edit.
        const VexelWebcamPipPoint centre = webcamPipPosition(*preset);
        compilation.appendEdit(Edit::SetWebcamPipPosition{centre.x, centre.y});
        compilation.appendDescription("Move webcam to " + positionPresetWords(*preset));
    }
}

// One operation may append many edits. Size, shape, corner radius, position, background mode and
// matte method each add a description as well; the stroke and shadow edits do not.
void compileWebcamPip(const VexelEditPlanOperation& operation, EditPlanCompilation& compilation) {
    const std::size_t editsBefore = compilation.edits().size();
    // The returned flag ties the description to the edit, so the card mentions the size only when
    // it is being set.
    if (appendWebcamNumberEdit<Edit::SetWebcamPipSize>(operation, "webcamSize", compilation))
        compilation.appendDescription("Set webcam PiP size");
    // Passed on as text, while the background mode and matte method further down must match an
    // enum case.
    if (auto shape = operation.readString("webcamShape")) {
        compilation.appendEdit(Edit::SetWebcamPipShape{*shape});
        compilation.appendDescription("Set webcam PiP shape");
    }
    if (appendWebcamNumberEdit<Edit::SetWebcamPipCornerRadius>(operation, "webcamCornerRadius",
                                                               compilation))
        compilation.appendDescription("Set webcam corner radius");
    appendWebcamPipPosition(operation, compilation);
    appendWebcamBoolEdit<Edit::SetWebcamPipStrokeEnabled>(operation, "strokeEnabled", compilation);
    appendWebcamNumberEdit<Edit::SetWebcamPipStrokeWidth>(operation, "strokeWidth", compilation);
    appendWebcamNumberEdit<Edit::SetWebcamPipStrokeOpacity>(operation, "strokeOpacity",
                                                            compilation);
    appendWebcamColorEdit<Edit::SetWebcamPipStrokeColor>(operation, "strokeColor", compilation);
    appendWebcamBoolEdit<Edit::SetWebcamPipShadowEnabled>(operation, "shadowEnabled", compilation);
    appendWebcamNumberEdit<Edit::SetWebcamPipShadowRadius>(operation, "shadowRadius", compilation);
    appendWebcamNumberEdit<Edit::SetWebcamPipShadowOpacity>(operation, "shadowOpacity",
                                                            compilation);
    const auto offsetX = operation.readNumber("shadowOffsetX");
    const auto offsetY = operation.readNumber("shadowOffsetY");
    // The offset is written as a pair, and the missing half becomes 0 instead of keeping its
    // current value: a "shadowOffsetX" of 4 alone gives (4, 0).
    if (offsetX || offsetY)
        compilation.appendEdit(
            Edit::SetWebcamPipShadowOffset{offsetX.value_or(0), offsetY.value_or(0)});
    if (auto mode = operation.readString("webcamBackgroundMode")) {
        compilation.appendEdit(Edit::SetWebcamBackgroundMode{
            requiredEnumParameter<TimelineWebcamBackgroundMode>(mode, "webcamBackgroundMode")});
        compilation.appendDescription("Set webcam background mode");
    }
    if (auto method = operation.readString("matteMethod")) {
        compilation.appendEdit(Edit::SetWebcamMatteMethod{
            requiredEnumParameter<TimelineWebcamMatteMethod>(method, "matteMethod")});
        compilation.appendDescription("Set webcam matte method");
    }
    // Counting edits also catches parameters that were given but had no effect. A lone
    // "webcamPositionX" appends nothing and ends here.
    if (compilation.edits().size() == editsBefore)
        throwInvalidEditPlanRequest(
            "setWebcamPip needs a position, shape, size, style, or background mode.");
}

// Appends one edit for each property given, then the reset if asked for, and a single description
// for them all.
void compileGreenScreen(const VexelEditPlanOperation& operation, EditPlanCompilation& compilation) {
    const std::size_t editsBefore = compilation.edits().size();
    appendWebcamColorEdit<Edit::SetGreenScreenKeyColor>(operation, "color", compilation);
    appendWebcamNumberEdit<Edit::SetGreenScreenStrength>(operation, "strength", compilation);
    appendWebcamNumberEdit<Edit::SetGreenScreenTolerance>(operation, "tolerance", compilation);
    appendWebcamNumberEdit<Edit::SetGreenScreenEdgeSoftness>(operation, "edgeSoftness",
                                                             compilation);
    appendWebcamNumberEdit<Edit::SetGreenScreenSpillReduction>(operation, "spillReduction",
                                                               compilation);
    // After the properties, so that a reset in the same operation wins.
    if (operation.readBool("reset") == true)
        compilation.appendEdit(Edit::ResetGreenScreenSettings{});
    // A "reset" of true is enough by itself, but false appends nothing, so an operation holding
    // only that is refused.
    if (compilation.edits().size() == editsBefore)
        throwInvalidEditPlanRequest("setGreenScreen needs at least one property.");
    compilation.appendDescription("Update green screen settings");
}

void compileWebcamColorCorrection(const VexelEditPlanOperation& operation,
                                  EditPlanCompilation& compilation) {
    const std::size_t editsBefore = compilation.edits().size();
    appendWebcamNumberEdit<Edit::SetWebcamBrightness>(operation, "brightness", compilation);
    appendWebcamNumberEdit<Edit::SetWebcamContrast>(operation, "contrast", compilation);
    appendWebcamNumberEdit<Edit::SetWebcamSaturation>(operation, "saturation", compilation);
    appendWebcamNumberEdit<Edit::SetWebcamTemperature>(operation, "temperature", compilation);
    // Comes after the four values, as with the green screen: brightness together with a reset
    // appends both edits, the reset last. A missing "reset" and a false one are treated alike.
    if (operation.readBool("reset") == true)
        compilation.appendEdit(Edit::ResetWebcamColorCorrection{});
    if (compilation.edits().size() == editsBefore)
        throwInvalidEditPlanRequest("setWebcamColorCorrection needs at least one property.");
    compilation.appendDescription("Update webcam color correction");
}

// The insets arrive under the keys of a rectangle but are distances from the edges: x is left, y
// is top, width is right and height is bottom. A "width" of 0.1 therefore crops 0.1 from the right
// side and does not ask for a region 0.1 wide.
void compileWebcamCrop(const VexelEditPlanOperation& operation, EditPlanCompilation& compilation) {
    // With no parameters at all the four insets are 0, which clears the crop; that is why there is
    // no check for an empty operation here.
    auto inset = [&](std::string_view key) { return operation.readNumber(key).value_or(0); };
    // Every inset is written, so an omitted one means no crop on that side.
    compilation.appendEdit(
        Edit::SetWebcamCrop{TimelineWebcamCropInsets{.left = inset("x"),
                                                     .top = inset("y"),
                                                     .right = inset("width"),
                                                     .bottom = inset("height")}});
    compilation.appendDescription("Set webcam crop insets");
}

}  // namespace

// The entry point for these four types. A type that belongs to another family throws instead of
// being skipped.
void compileWebcamOperation(const VexelEditPlanOperation& operation,
                            EditPlanCompilation& compilation) {
    using Type = VexelEditPlanOperationType;
    switch (operation.type) {
        case Type::setWebcamPip:
            return compileWebcamPip(operation, compilation);
        case Type::setGreenScreen:
            return compileGreenScreen(operation, compilation);
        case Type::setWebcamColorCorrection:
            return compileWebcamColorCorrection(operation, compilation);
        case Type::setWebcamCrop:
            return compileWebcamCrop(operation, compilation);
        default:
            throwOperationOutsideFamily(operation);
    }
}

}  // namespace vexelo

/*
 * Turns the watermark and keyboard overlay operations into timeline edits, in two different ways.
 * A watermark operation appends one small edit for each property it is given, in an order that
 * matters, and is refused when it gives none. A keyboard overlay operation copies the current
 * settings, changes the fields it is given and sends the whole set as a single edit.
 */
#include "Vexelo/Agent/EditPlans/EditPlanFamilies.h"
#include "Vexelo/Agent/EditPlans/EditPlanFamilyReaders.h"
#include "Vexelo/Agent/EditPlans/EditPlanParameterReaders.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"

namespace vexelo {

namespace {

using Edit = TimelineEditOperation;

void compileWatermark(const VexelEditPlanOperation& parameters, EditPlanCompilation& compilation) {
    // Compared with the count at the end to tell whether any parameter produced an edit, which
    // saves a flag for each one.
    const std::size_t editsBefore = compilation.edits().size();
    const auto enabled = parameters.readBool("enabled");
    const auto path = parameters.readString("imageAssetPath");
    // Storing a path also switches the watermark on or off by whether one remains, so the path
    // goes first and an explicit "enabled" after it has the last word.
    if (path) {
        // An empty path is stored as no path and so removes the image, whereas a path that is left
        // out appends nothing and leaves the image alone.
        requirePathInsidePackage("imageAssetPath", *path, compilation.workingProject());
        compilation.appendEdit(Edit::SetWatermarkImageAssetPath{
            path->empty() ? std::nullopt : std::optional<std::string>(*path)});
    }
    if (enabled) {
        // Tells whether an image remains once this operation is applied. A given path decides
        // alone, and a blank one counts as none; otherwise the project's stored path decides. So
        // an empty path together with "enabled" true is refused even if the project has an image
        // now, while "enabled" false passes either way.
        const bool keepsImage =
            path ? !trimmedWhitespaceAndNewlines(*path).empty()
                 : compilation.workingProject().watermarkSettings.imageAssetPath.has_value();
        if (*enabled && !keepsImage)
            throwInvalidEditPlanRequest(
                "setWatermark cannot enable a watermark without an image; pass an "
                "imageAssetPath inside the project package.");
        compilation.appendEdit(Edit::SetWatermarkEnabled{*enabled});
    }
    if (auto region = parameters.readDecoded<VexelRectPayload>("region"))
        compilation.appendEdit(Edit::SetWatermarkFrame{timelineRect(*region)});
    if (auto opacity = parameters.readNumber("opacity"))
        compilation.appendEdit(Edit::SetWatermarkOpacity{*opacity});
    if (compilation.edits().size() == editsBefore)
        throwInvalidEditPlanRequest("setWatermark needs enabled, image path, frame, or opacity.");
    compilation.appendDescription("Update watermark");
}

void compileKeystrokeOverlay(const VexelEditPlanOperation& parameters,
                             EditPlanCompilation& compilation) {
    // Starting from the current settings is what keeps the omitted ones, since the edit replaces
    // them as a set. With no parameters at all the edit still goes out, carrying the settings
    // unchanged.
    TimelineKeyboardOverlaySettings settings = compilation.workingProject().keyboardOverlaySettings;
    if (auto enabled = parameters.readBool("keyboardEnabled")) settings.isEnabled = *enabled;
    // Converted only when present, so a missing text keeps the current position while a given one
    // has to name a known case.
    if (auto position = parameters.readString("keyboardPosition"))
        settings.position =
            requiredEnumParameter<TimelineKeyboardOverlayPosition>(position, "keyboardPosition");
    if (auto mode = parameters.readString("displayMode"))
        settings.displayMode =
            requiredEnumParameter<TimelineKeyboardOverlayDisplayMode>(mode, "displayMode");
    if (auto duration = parameters.readNumber("displayDuration"))
        settings.displayDuration = *duration;
    if (auto scale = parameters.readNumber("keyboardScale")) settings.scale = *scale;
    if (auto opacity = parameters.readNumber("keyboardOpacity")) settings.opacity = *opacity;
    compilation.appendEdit(Edit::SetKeyboardOverlaySettings{settings});
    compilation.appendDescription("Update keyboard overlay");
}

}  // namespace

void compileWatermarkAndKeystrokeOverlayOperation(const VexelEditPlanOperation& operation,
                                                  EditPlanCompilation& compilation) {
    switch (operation.type) {
        case VexelEditPlanOperationType::setWatermark:
            return compileWatermark(operation, compilation);
        case VexelEditPlanOperationType::setKeyboardOverlay:
            return compileKeystrokeOverlay(operation, compilation);
        default:
            throwOperationOutsideFamily(operation);
    }
}

}  // namespace vexelo

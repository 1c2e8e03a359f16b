// The catalogue rows of the background, visual asset, watermark and keystroke overlay, webcam
// and webcam layout operations.

#include "Vexelo/Agent/EditPlans/EditPlanCatalogRows.h"

namespace vexelo {

namespace {

using FrameRow = VexelEditPlanOperationType;
using SharedFrameParameter = VexelSharedOperationParameters;
// Builds the catalogue entries that describe scene edit operations to a caller: what an operation
// does, which parameters it needs, which it accepts and what rules tie them together. Each public
// function takes an operation type, picks the matching row and returns a newly built entry; a type
// from another family ends in throwCatalogRowOutsideFamily. The small helpers in the unnamed
// namespace fix type names, ranges and units, so rows that share a kind of parameter describe it
// alike. Nothing here applies an edit, and no function depends on the result of another public
// one.
constexpr VexelOperationCategory backgroundCategory = VexelOperationCategory::background;
constexpr VexelOperationCategory visualAssetsCategory = VexelOperationCategory::visualAssets;
constexpr VexelOperationCategory overlaysCategory = VexelOperationCategory::overlays;
constexpr VexelOperationCategory webcamCategory = VexelOperationCategory::webcam;

// Declares a number with no range and no unit. The two bounded helpers below wrap its result, so
// the "number" type name is spelled once for this group of rows. Used directly, it leaves any
// limits to the description text, as in "Opacity, 0-1."
VexelOperationParameter frameNumberParameter(std::string name, std::string description) {
    return plainParameter(std::move(name), "number", std::move(description));
}

// Declares a number in normalized units with a fixed upper bound of 1. Only the lower bound can
// vary: the default gives 0 to 1, while webcamSize passes 0.05 and gets 0.05 to 1, which puts a
// size of zero outside the declared range.
VexelOperationParameter normalizedFrameParameter(std::string name, std::string description,
                                                 double minimum = 0) {
    // Both strings arrive by value and are moved on here, so neither may be read again after this
    // call.
    return boundedParameter(frameNumberParameter(std::move(name), std::move(description)), minimum,
                            1, "normalized");
}

// Declares a length in points from 0 upward. std::nullopt leaves the top open, so 0 and 500 both
// fit the declared range and -1 does not. A length that may be negative, such as a shadow offset,
// has to call boundedParameter itself.
VexelOperationParameter pointsFrameParameter(std::string name, std::string description) {
    return boundedParameter(frameNumberParameter(std::move(name), std::move(description)), 0,
                            std::nullopt, "points");
}

// Keeps the key and type of the segment ID the same in the update, delete, duplicate and split
// rows; only the description changes with the operation.
VexelOperationParameter segmentID(std::string description) {
    return plainParameter("webcamLayoutSegmentID", "uuid", std::move(description));
}

// Names an asset already placed on the timeline. Library items go by the key assetID instead, so
// the two must not be swapped when a row is edited.
VexelOperationParameter placedAssetID(std::string description) {
    return plainParameter("visualAssetID", "uuid", std::move(description));
}

// Gives setBackground one flat list for solid color, wallpaper, procedural, gradient, image and
// shadow settings. Some keys depend on others, which this list cannot express; the notes in
// BackgroundCatalogEntry do that. For example, proceduralColor needs proceduralColorIndex beside
// it.
std::vector<VexelOperationParameter> backgroundParameters() {
    // Key names are reused between operations and take their meaning from the row. Here assetID is
    // a gradient stop and x and y are the radial center, whereas assetID is a library item in the
    // visual asset rows and x and y are insets in setWebcamCrop. Strings with a third argument
    // carry a list of values; those without one, such as wallpaperPreset, are described by text
    // alone.
    return {
        plainParameter("backgroundEnabled", "boolean", "Whether the project background renders."),
        stringParameter("mode", "Background mode.", backgroundModeValues()),
        plainParameter("color", "color", "Solid background color."),
        stringParameter("wallpaperPreset", "Wallpaper preset ID."),
        stringParameter("proceduralTemplate", "Procedural wallpaper template ID."),
        stringParameter("gradientPreset", "Gradient preset ID."),
        stringParameter("proceduralStyle", "Procedural style.", proceduralWallpaperStyleValues()),
        plainParameter("proceduralColor", "color", "Procedural palette color."),
        plainParameter("proceduralColorIndex", "integer", "Procedural palette color index."),
        plainParameter("proceduralAnimated", "boolean", "Whether procedural motion is enabled."),
        frameNumberParameter("proceduralAnimationSpeed", "Procedural animation speed."),
        plainParameter("randomizeProceduralWallpaperColors", "boolean",
                       "Randomize procedural colors."),
        plainParameter("regenerateProceduralWallpaperSeed", "boolean",
                       "Regenerate the procedural seed."),
        plainParameter("gradientStartColor", "color", "Gradient start color."),
        plainParameter("gradientEndColor", "color", "Gradient end color."),
        stringParameter("gradientType", "Gradient type.", gradientTypeValues()),
        frameNumberParameter("gradientAngle", "Gradient angle."),
        frameNumberParameter("x", "Radial center x."),
        frameNumberParameter("y", "Radial center y."),
        plainParameter("gradientRadialInverted", "boolean",
                       "Whether the radial gradient is inverted."),
        plainParameter("assetID", "uuid", "Gradient stop ID for stop updates or removal."),
        plainParameter("gradientStopColor", "color", "Gradient stop color."),
        frameNumberParameter("gradientStopPosition", "Gradient stop position."),
        plainParameter("addGradientStop", "boolean", "Add a gradient stop."),
        plainParameter("removeGradientStop", "boolean", "Remove the stop identified by assetID."),
        stringParameter("imageAssetPath", "Background image asset path."),
        frameNumberParameter("blur", "Background blur."),
        frameNumberParameter("padding", "Background padding."),
        frameNumberParameter("cornerRadius", "Background corner radius."),
        frameNumberParameter("shadowOpacity", "Background shadow opacity."),
        frameNumberParameter("shadowBlur", "Background shadow blur."),
        frameNumberParameter("shadowAngle", "Background shadow angle."),
        frameNumberParameter("shadowDistance", "Background shadow distance."),
    };
}

// Supplies the optional parameters of setWebcamPip. Size, position and opacity are normalized,
// while corner radius, stroke width and shadow lengths are in points, so the number 1 is the upper
// limit for webcamSize but a single point for strokeWidth.
std::vector<VexelOperationParameter> webcamPipParameters() {
    // The shadow offsets pass std::nullopt for both bounds, so only their unit is declared and a
    // negative offset such as -4 is as acceptable as 4.
    return {
        normalizedFrameParameter("webcamSize", "Normalized PiP size.", 0.05),
        stringParameter("webcamShape", "PiP shape."),
        normalizedFrameParameter("webcamPositionX", "Normalized center x."),
        normalizedFrameParameter("webcamPositionY", "Normalized center y."),
        SharedFrameParameter::position(),
        pointsFrameParameter("webcamCornerRadius", "PiP corner radius."),
        plainParameter("strokeEnabled", "boolean", "Whether the PiP stroke renders."),
        pointsFrameParameter("strokeWidth", "PiP stroke width."),
        normalizedFrameParameter("strokeOpacity", "PiP stroke opacity."),
        plainParameter("strokeColor", "color", "PiP stroke color."),
        plainParameter("shadowEnabled", "boolean", "Whether the PiP shadow renders."),
        pointsFrameParameter("shadowRadius", "PiP shadow radius."),
        normalizedFrameParameter("shadowOpacity", "PiP shadow opacity."),
        boundedParameter(frameNumberParameter("shadowOffsetX", "Horizontal shadow offset."),
                         std::nullopt, std::nullopt, "points"),
        boundedParameter(frameNumberParameter("shadowOffsetY", "Vertical shadow offset."),
                         std::nullopt, std::nullopt, "points"),
        stringParameter("webcamBackgroundMode", "Webcam background mode.",
                        webcamBackgroundModeValues()),
        stringParameter("matteMethod", "Webcam matte method.", webcamMatteMethodValues()),
    };
}

// Supplies the optional parameters of updateWebcamLayoutSegment; the segment itself is named
// separately through segmentID. Entrance and exit each have a transition, a direction and a
// duration, and both ends draw on the same two value lists, so a change to either list reaches
// both.
std::vector<VexelOperationParameter> webcamLayoutSegmentParameters() {
    // webcamSize has the same 0.05 floor as in webcamPipParameters. The number is written in both
    // places, so a new floor has to be entered twice to keep the two rows in step.
    return {
        SharedFrameParameter::start(),
        SharedFrameParameter::end(),
        SharedFrameParameter::mode(),
        normalizedFrameParameter("webcamPositionX", "Normalized center x."),
        normalizedFrameParameter("webcamPositionY", "Normalized center y."),
        normalizedFrameParameter("webcamSize", "Normalized webcam size.", 0.05),
        stringParameter("webcamShape", "Webcam shape."),
        normalizedFrameParameter("webcamOpacity", "Webcam opacity."),
        pointsFrameParameter("webcamCornerRadius", "Webcam corner radius."),
        plainParameter("webcamVisible", "boolean", "Whether the webcam is visible."),
        plainParameter("webcamFullFrame", "boolean", "Whether the webcam fills the frame."),
        stringParameter("webcamTransitionIn", "Entrance transition.",
                        webcamLayoutTransitionValues()),
        stringParameter("webcamTransitionInDirection", "Entrance direction.",
                        webcamSlideDirectionValues()),
        plainParameter("webcamTransitionInDuration", "seconds", "Entrance duration."),
        stringParameter("webcamTransitionOut", "Exit transition.", webcamLayoutTransitionValues()),
        stringParameter("webcamTransitionOutDirection", "Exit direction.",
                        webcamSlideDirectionValues()),
        plainParameter("webcamTransitionOutDuration", "seconds", "Exit duration."),
    };
}

}  // namespace

// Returns the single row of the background family. No parameter is mandatory by itself, so the
// first list is empty and the notes carry the conditions: at least one property, and certain keys
// only together.
VexelOperationCatalogEntry BackgroundCatalogEntry(VexelEditPlanOperationType type) {
    // Checked before anything is built, because the entry below is written for setBackground alone
    // and would otherwise describe another operation with background text.
    if (type != FrameRow::setBackground) throwCatalogRowOutsideFamily(type);
    // Argument order matters: after the type, category and summary come the required parameters,
    // then the optional ones, then the notes. Both parameter lists hold the same kind of element,
    // so swapping them would turn optional settings into mandatory ones.
    return makeCatalogEntry(
        type, backgroundCategory,
        "Change the frame background: mode, color, wallpaper, gradient, padding, or shadow.", {},
        backgroundParameters(),
        {"At least one property is required.",
         "gradientStartColor and gradientEndColor must be supplied together.",
         "proceduralColor requires proceduralColorIndex; gradient stop updates and removal "
         "require assetID."});
}

// Covers two kinds of object: library items, which are files registered with the project, and
// placed assets, which are uses of an item on the timeline. An item has to be in the library
// before addVisualAsset can place it.
VexelOperationCatalogEntry VisualAssetCatalogEntry(VexelEditPlanOperationType type) {
    using S = SharedFrameParameter;
    // Each case returns its entry, so none falls through. No return follows the switch, which
    // means the call in the default branch must not come back.
    switch (type) {
        // Title and relative path are required because the operation only records a file that is
        // already in the package. The mode key holds a type identifier in this row, not a mode of
        // display.
        case FrameRow::addVisualAssetLibraryItem:
            return makeCatalogEntry(
                type, visualAssetsCategory,
                "Register an already-copied file in the project's asset library.",
                {stringParameter("title", "Original filename."),
                 stringParameter("relativePath", "Path relative to the project package.")},
                {plainParameter("assetID", "uuid", "Library item ID. Generated when omitted."),
                 stringParameter("mode", "Uniform type identifier. Defaults to public.image."),
                 frameNumberParameter("width", "Pixel width."),
                 frameNumberParameter("height", "Pixel height.")},
                {"Prefer vexelo_import_asset, which copies the file into the project and "
                 "registers it in one step."});
        // Here assetID picks the library item to use. Timing, rect, animations and order are all
        // optional, so an item ID alone makes a complete request.
        case FrameRow::addVisualAsset:
            return makeCatalogEntry(
                type, visualAssetsCategory, "Place a library asset on the timeline.",
                {plainParameter(
                    "assetID", "uuid",
                    "Library item to place. It must already exist in the project's asset "
                    "library.")},
                {S::start(), S::end(), plainParameter("frame", "rect", "Placement rect."),
                 S::entranceAnimation(), S::exitAnimation(), S::zOrder()},
                {"Defaults to 5 seconds."});
        // Takes the same optional settings as addVisualAsset but finds its target by
        // visualAssetID. It lists no assetID, so a placement cannot be switched to another library
        // item through this row.
        case FrameRow::updateVisualAsset:
            return makeCatalogEntry(
                type, visualAssetsCategory, "Retime or reframe a placed visual asset.",
                {placedAssetID("Placed asset to update.")},
                {S::start(), S::end(), plainParameter("frame", "rect", "New placement rect."),
                 S::entranceAnimation(), S::exitAnimation(), S::zOrder()},
                {});
        case FrameRow::deleteVisualAsset:
            return makeCatalogEntry(type, visualAssetsCategory, "Remove a placed visual asset.",
                                    {placedAssetID("Placed asset to remove.")}, {}, {});
        case FrameRow::duplicateVisualAsset:
            return makeCatalogEntry(type, visualAssetsCategory, "Duplicate a placed visual asset.",
                                    {placedAssetID("Placed asset to duplicate.")}, {}, {});
        // Takes assetID rather than visualAssetID, since the target is the library entry and not a
        // placement.
        case FrameRow::deleteVisualAssetLibraryItem:
            return makeCatalogEntry(
                type, visualAssetsCategory, "Remove an item from the project's asset library.",
                {plainParameter("assetID", "uuid", "Library item to remove.")}, {}, {});
        // A type that gets here was routed to the wrong family. Throwing keeps it from receiving a
        // row that describes another operation.
        default:
            throwCatalogRowOutsideFamily(type);
    }
}

// Serves two separate overlays under one category, and the type alone decides which row is built.
// Both rows have an empty required list, but only the watermark row adds a note that asks for at
// least one setting.
VexelOperationCatalogEntry WatermarkAndKeystrokeOverlayCatalogEntry(
    VexelEditPlanOperationType type) {
    switch (type) {
        // Opacity has its 0-1 range in the description only, because frameNumberParameter declares
        // no bounds.
        case FrameRow::setWatermark:
            return makeCatalogEntry(
                type, overlaysCategory, "Turn the watermark on or off and place it.", {},
                {plainParameter("enabled", "boolean", "Whether the watermark renders."),
                 stringParameter("imageAssetPath", "Image path. An empty string clears the image."),
                 plainParameter("region", "rect", "Watermark rect."),
                 frameNumberParameter("opacity", "Opacity, 0-1.")},
                {"At least one of enabled, image path, frame, or opacity is required."});
        // Opacity uses the usual 0 to 1 range. Scale is bounded directly from 0.5 to 2 and given
        // no unit, so 1.5 fits while 0.4 and 3 do not.
        case FrameRow::setKeyboardOverlay:
            return makeCatalogEntry(
                type, overlaysCategory, "Configure the on-screen keystroke overlay.", {},
                {plainParameter("keyboardEnabled", "boolean", "Whether the overlay renders."),
                 stringParameter("keyboardPosition", "Overlay position.",
                                 keyboardOverlayPositionValues()),
                 stringParameter("displayMode", "Which keystrokes render.",
                                 keyboardOverlayDisplayModeValues()),
                 plainParameter("displayDuration", "seconds",
                                "How long each keystroke remains visible."),
                 normalizedFrameParameter("keyboardOpacity", "Overlay opacity."),
                 boundedParameter(frameNumberParameter("keyboardScale", "Overlay scale."), 0.5, 2)},
                {});
        default:
            throwCatalogRowOutsideFamily(type);
    }
}

// Describes operations on the webcam picture as a whole; those on timed segments belong to
// WebcamLayoutCatalogEntry. Both functions use webcamCategory, so the category does not tell which
// of them owns a type.
VexelOperationCatalogEntry WebcamCatalogEntry(VexelEditPlanOperationType type) {
    switch (type) {
        case FrameRow::setWebcamPip:
            return makeCatalogEntry(type, webcamCategory,
                                    "Position and style the webcam picture-in-picture.", {},
                                    webcamPipParameters(), {});
        // The reset flag is listed as a property like the others, so by the wording of the note it
        // is enough on its own.
        case FrameRow::setGreenScreen:
            return makeCatalogEntry(
                type, webcamCategory, "Tune webcam chroma keying.", {},
                {plainParameter("color", "color", "Key color."),
                 frameNumberParameter("strength", "Key strength."),
                 frameNumberParameter("tolerance", "Color tolerance."),
                 frameNumberParameter("edgeSoftness", "Edge softness."),
                 frameNumberParameter("spillReduction", "Color spill reduction."),
                 plainParameter("reset", "boolean", "Restore green-screen defaults.")},
                {"At least one property is required."});
        // Uses the same reset key as setGreenScreen, but here it concerns the color-correction
        // defaults, so what gets restored follows from the operation type.
        case FrameRow::setWebcamColorCorrection:
            return makeCatalogEntry(
                type, webcamCategory, "Adjust webcam color.", {},
                {frameNumberParameter("brightness", "Brightness adjustment."),
                 frameNumberParameter("contrast", "Contrast adjustment."),
                 frameNumberParameter("saturation", "Saturation adjustment."),
                 frameNumberParameter("temperature", "Color temperature adjustment."),
                 plainParameter("reset", "boolean", "Restore color-correction defaults.")},
                {"At least one property is required."});
        // The four keys look like a rect but are distances from the edges. With x 0.1 and width
        // 0.2 the part kept runs from 0.1 to 0.8, or 0.7 of the feed's width. Because omitted keys
        // become 0, sending only x clears the other three insets; a caller must repeat those it
        // wants to keep.
        case FrameRow::setWebcamCrop:
            return makeCatalogEntry(
                type, webcamCategory, "Crop the webcam feed.", {},
                {frameNumberParameter("x", "Left inset, 0-1."),
                 frameNumberParameter("y", "Top inset, 0-1."),
                 frameNumberParameter("width", "Right inset, 0-1."),
                 frameNumberParameter("height", "Bottom inset, 0-1.")},
                {"These are insets, not a rect: width is the inset from the right edge and "
                 "height the inset from the bottom.",
                 "Omitted keys are set to 0, so this operation always writes all four insets."});
        default:
            throwCatalogRowOutsideFamily(type);
    }
}

// Describes the webcam layout timeline: its switch and the operations on its segments. Rows that
// act on an existing segment require its ID, while the switch and the add row have no segment to
// name.
VexelOperationCatalogEntry WebcamLayoutCatalogEntry(VexelEditPlanOperationType type) {
    switch (type) {
        // The flag is required because it is the whole content of the request.
        case FrameRow::setWebcamLayoutEnabled:
            return makeCatalogEntry(
                type, webcamCategory, "Turn the webcam layout timeline on or off.",
                {plainParameter("enabled", "boolean",
                                "Whether the webcam layout timeline is enabled.")},
                {}, {});
        // A new segment takes only an optional time. Position, shape, transitions and the rest are
        // not offered here and go through updateWebcamLayoutSegment.
        case FrameRow::addWebcamLayoutSegment:
            return makeCatalogEntry(type, webcamCategory, "Add a webcam layout segment.", {},
                                    {SharedFrameParameter::time()}, {});
        // The ID is required and everything else is optional, so retiming and restyling can be
        // sent together or one at a time.
        case FrameRow::updateWebcamLayoutSegment:
            return makeCatalogEntry(
                type, webcamCategory, "Retime or restyle a webcam layout segment.",
                {segmentID("Segment to update.")}, webcamLayoutSegmentParameters(), {});
        case FrameRow::deleteWebcamLayoutSegment:
            return makeCatalogEntry(type, webcamCategory, "Delete a webcam layout segment.",
                                    {segmentID("Segment to delete.")}, {}, {});
        case FrameRow::duplicateWebcamLayoutSegment:
            return makeCatalogEntry(type, webcamCategory, "Duplicate a webcam layout segment.",
                                    {segmentID("Segment to duplicate.")}, {}, {});
        // The time is in the optional list, so by this row a request that names only the segment
        // is complete.
        case FrameRow::splitWebcamLayoutSegment:
            return makeCatalogEntry(type, webcamCategory, "Split a webcam layout segment in two.",
                                    {segmentID("Segment to split.")},
                                    {SharedFrameParameter::time()}, {});
        default:
            throwCatalogRowOutsideFamily(type);
    }
}

}  // namespace vexelo

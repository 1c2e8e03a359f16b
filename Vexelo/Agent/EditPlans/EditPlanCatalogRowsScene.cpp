// The catalogue rows of the background, visual asset, watermark and keystroke overlay, webcam
// and webcam layout operations.

#include "Vexelo/Agent/EditPlans/EditPlanCatalogRows.h"

namespace vexelo {

namespace {

using SceneRow = VexelEditPlanOperationType;
using SharedScene = VexelSharedOperationParameters;
using SceneParameter = VexelOperationParameter;
// Describes the edit operations that shape the look of a scene as catalogue data: summary,
// required and optional parameters, ranges, units and notes. Each public function receives an
// operation type, selects one row written out in place and hands it to makeCatalogEntry; a type it
// does not own goes to throwCatalogRowOutsideFamily. Two small helpers, given short local names in
// the functions, build most parameters, while those common to several operations come from
// VexelSharedOperationParameters. No function edits a project, so changing a row alters what is
// described and not what an operation does.
constexpr VexelOperationCategory webcamCategory = VexelOperationCategory::webcam;
constexpr VexelOperationCategory visualAssetsCategory = VexelOperationCategory::visualAssets;

// Forwards its three strings unchanged. The type is free text such as "uuid" or "rect", so the
// compiler will not notice a misspelled one.
SceneParameter sceneParameter(const char* name, const char* type, const char* description) {
    return plainParameter(name, type, description);
}

// Declares a number with limits and a unit. An empty optional leaves that side open: 0 with
// std::nullopt means zero or more, and two empty ones leave only the unit. All five arguments are
// mandatory, so a bounded number without a unit, such as keyboardScale, calls boundedParameter
// directly.
SceneParameter sceneNumber(const char* name, const char* description, std::optional<double> minimum,
                           std::optional<double> maximum, const char* unit) {
    return boundedParameter(plainParameter(name, "number", description), minimum, maximum, unit);
}

}  // namespace

// Returns the one background row. The notes state dependencies that the flat parameter list cannot
// show: gradientStartColor, for instance, is listed as optional but is not acceptable without
// gradientEndColor.
VexelOperationCatalogEntry BackgroundCatalogEntry(VexelEditPlanOperationType type) {
    // One accepted type needs no switch. The test comes first so that no other operation gets
    // background text under its own type.
    if (type != SceneRow::setBackground) throwCatalogRowOutsideFamily(type);
    // Holds a pointer to the function, so each p(...) is an ordinary call that must pass all three
    // arguments.
    auto p = sceneParameter;
    // Blur, padding and corner radius follow the shorter side, so they come out the same for a
    // landscape frame and its portrait counterpart. At 1920 by 1080 that side is 1080: blur 1
    // spreads over 32.4 pixels, the padding limit of 0.24 gives 259.2 and the corner limit of 0.2
    // gives 216. With clamping, a padding of 0.5 acts like 0.24. The shadow settings are plain
    // numbers with no range declared.
    return makeCatalogEntry(
        type, VexelOperationCategory::background,
        "Change the frame background: mode, color, wallpaper, gradient, padding, or shadow.", {},
        {p("backgroundEnabled", "boolean", "Whether the project background renders."),
         stringParameter("mode", "Background mode.", backgroundModeValues()),
         p("color", "color", "Solid background color."),
         stringParameter("wallpaperPreset", "Wallpaper preset ID."),
         stringParameter("proceduralTemplate", "Procedural wallpaper template ID."),
         stringParameter("gradientPreset", "Gradient preset ID."),
         stringParameter("proceduralStyle", "Procedural style.", proceduralWallpaperStyleValues()),
         p("proceduralColor", "color", "Procedural palette color."),
         p("proceduralColorIndex", "integer", "Procedural palette color index."),
         p("proceduralAnimated", "boolean", "Whether procedural motion is enabled."),
         p("proceduralAnimationSpeed", "number", "Procedural animation speed."),
         p("randomizeProceduralWallpaperColors", "boolean", "Randomize procedural colors."),
         p("regenerateProceduralWallpaperSeed", "boolean", "Regenerate the procedural seed."),
         p("gradientStartColor", "color", "Gradient start color."),
         p("gradientEndColor", "color", "Gradient end color."),
         stringParameter("gradientType", "Gradient type.", gradientTypeValues()),
         p("gradientAngle", "number", "Gradient angle."), p("x", "number", "Radial center x."),
         p("y", "number", "Radial center y."),
         p("gradientRadialInverted", "boolean", "Whether the radial gradient is inverted."),
         p("assetID", "uuid", "Gradient stop ID for stop updates or removal."),
         p("gradientStopColor", "color", "Gradient stop color."),
         p("gradientStopPosition", "number", "Gradient stop position."),
         p("addGradientStop", "boolean", "Add a gradient stop."),
         p("removeGradientStop", "boolean", "Remove the stop identified by assetID."),
         stringParameter("imageAssetPath", "Background image asset path."),
         // The reducer clamps these into the ranges given; all three scale with the output
         // frame's shorter side.
         sceneNumber("blur", "Background blur; 1 blurs over 3% of the frame's shorter side.", 0, 1,
                     "normalized"),
         sceneNumber("padding",
                     "Background padding around the recording, as a fraction of the output "
                     "frame's shorter side.",
                     0, 0.24, "normalized"),
         sceneNumber("cornerRadius",
                     "Corner radius of the recording, as a fraction of the output frame's "
                     "shorter side.",
                     0, 0.2, "normalized"),
         p("shadowOpacity", "number", "Background shadow opacity."),
         p("shadowBlur", "number", "Background shadow blur."),
         p("shadowAngle", "number", "Background shadow angle."),
         p("shadowDistance", "number", "Background shadow distance.")},
        {"At least one property is required.",
         "gradientStartColor and gradientEndColor must be supplied together.",
         "proceduralColor requires proceduralColorIndex; gradient stop updates and removal "
         "require assetID."});
}

// Keeps library items and their placements apart by key: assetID names an item registered with the
// project, visualAssetID one use of an item on the timeline. Registering comes first, since
// addVisualAsset expects the item to exist.
VexelOperationCatalogEntry VisualAssetCatalogEntry(VexelEditPlanOperationType type) {
    using S = SharedScene;
    auto p = sceneParameter;
    // Each case returns its own entry, so the order of the cases has no effect on the result.
    switch (type) {
        // Records a file without copying it, which is why the path is required and the note points
        // to vexelo_import_asset for doing both. Pixel width and height may be left out, and mode
        // stands for the file's type identifier in this row.
        case SceneRow::addVisualAssetLibraryItem:
            return makeCatalogEntry(
                type, visualAssetsCategory,
                "Register an already-copied file in the project's asset library.",
                {stringParameter("title", "Original filename."),
                 stringParameter("relativePath", "Path relative to the project package.")},
                {p("assetID", "uuid", "Library item ID. Generated when omitted."),
                 stringParameter("mode", "Uniform type identifier. Defaults to public.image."),
                 p("width", "number", "Pixel width."), p("height", "number", "Pixel height.")},
                {"Prefer vexelo_import_asset, which copies the file into the project and "
                 "registers it in one step."});
        // The required ID is that of the library item, not one for the new placement. The rest of
        // the row is optional, so the item alone is enough to place it.
        case SceneRow::addVisualAsset:
            return makeCatalogEntry(
                type, visualAssetsCategory, "Place a library asset on the timeline.",
                {p("assetID", "uuid",
                   "Library item to place. It must already exist in the project's asset library.")},
                {S::start(), S::end(), p("frame", "rect", "Placement rect."),
                 S::entranceAnimation(), S::exitAnimation(), S::zOrder()},
                {"Defaults to 5 seconds."});
        // Offers the same optional settings as addVisualAsset. The two lists are written
        // separately, so a setting meant for both has to be added to both.
        case SceneRow::updateVisualAsset:
            return makeCatalogEntry(
                type, visualAssetsCategory, "Retime or reframe a placed visual asset.",
                {p("visualAssetID", "uuid", "Placed asset to update.")},
                {S::start(), S::end(), p("frame", "rect", "New placement rect."),
                 S::entranceAnimation(), S::exitAnimation(), S::zOrder()},
                {});
        // Acts on one placement; the library entry behind it has its own delete row further down.
        case SceneRow::deleteVisualAsset:
            return makeCatalogEntry(type, visualAssetsCategory, "Remove a placed visual asset.",
                                    {p("visualAssetID", "uuid", "Placed asset to remove.")}, {},
                                    {});
        // Takes only the placement to copy. The row offers no time or rect for the duplicate, so
        // changing those is a matter for updateVisualAsset.
        case SceneRow::duplicateVisualAsset:
            return makeCatalogEntry(type, visualAssetsCategory, "Duplicate a placed visual asset.",
                                    {p("visualAssetID", "uuid", "Placed asset to duplicate.")}, {},
                                    {});
        // Expects a library item's ID. Placements are also identified by a uuid, so the declared
        // type cannot reveal a mix-up and the key name has to.
        case SceneRow::deleteVisualAssetLibraryItem:
            return makeCatalogEntry(type, visualAssetsCategory,
                                    "Remove an item from the project's asset library.",
                                    {p("assetID", "uuid", "Library item to remove.")}, {}, {});
        // This call must not return: nothing follows the switch, and running off the end of a
        // function that has a result is undefined behavior in C++.
        default:
            throwCatalogRowOutsideFamily(type);
    }
}

// Describes the watermark and the keystroke overlay, two independent features that share a
// function because they share a category.
VexelOperationCatalogEntry WatermarkAndKeystrokeOverlayCatalogEntry(
    VexelEditPlanOperationType type) {
    // Both rows read this constant, so they are filed under the same category whichever of the two
    // types comes in.
    constexpr VexelOperationCategory category = VexelOperationCategory::overlays;
    auto p = sceneParameter;
    switch (type) {
        // No single setting is required, yet the note rules out a request with none. The range of
        // opacity is given as text only, because the helper behind p declares no bounds.
        case SceneRow::setWatermark:
            return makeCatalogEntry(
                type, category, "Turn the watermark on or off and place it.", {},
                {p("enabled", "boolean", "Whether the watermark renders."),
                 stringParameter("imageAssetPath", "Image path. An empty string clears the image."),
                 p("region", "rect", "Watermark rect."), p("opacity", "number", "Opacity, 0-1.")},
                {"At least one of enabled, image path, frame, or opacity is required."});
        // Opacity runs from 0 to 1 with a unit, scale from 0.5 to 2 without one, which is why
        // scale bypasses sceneNumber. A scale of 2 is still in range; 2.5 is not. The position and
        // display mode carry lists of values, so new choices are added in those lists and not
        // here.
        case SceneRow::setKeyboardOverlay:
            return makeCatalogEntry(
                type, category, "Configure the on-screen keystroke overlay.", {},
                {p("keyboardEnabled", "boolean", "Whether the overlay renders."),
                 stringParameter("keyboardPosition", "Overlay position.",
                                 keyboardOverlayPositionValues()),
                 stringParameter("displayMode", "Which keystrokes render.",
                                 keyboardOverlayDisplayModeValues()),
                 p("displayDuration", "seconds", "How long each keystroke remains visible."),
                 sceneNumber("keyboardOpacity", "Overlay opacity.", 0, 1, "normalized"),
                 boundedParameter(p("keyboardScale", "number", "Overlay scale."), 0.5, 2)},
                {});
        default:
            throwCatalogRowOutsideFamily(type);
    }
}

// Describes the operations on the webcam picture itself: placement, keying, color and crop. The
// required list is empty in each of these rows, so any condition on what must be sent is found in
// the notes.
VexelOperationCatalogEntry WebcamCatalogEntry(VexelEditPlanOperationType type) {
    auto p = sceneParameter;
    // A call through a function pointer cannot use default arguments, so each n(...) below spells
    // out both limits and the unit.
    auto n = sceneNumber;
    switch (type) {
        // Normalized values run from 0 to 1, except that the size starts at 0.05. Lengths in
        // points start at 0 with no upper limit, and the shadow offsets are open on both sides, so
        // -6 is within range for an offset but not for the shadow radius.
        case SceneRow::setWebcamPip:
            return makeCatalogEntry(
                type, webcamCategory, "Position and style the webcam picture-in-picture.", {},
                {n("webcamSize", "Normalized PiP size.", 0.05, 1, "normalized"),
                 stringParameter("webcamShape", "PiP shape.", webcamShapeValues()),
                 n("webcamPositionX", "Normalized center x.", 0, 1, "normalized"),
                 n("webcamPositionY", "Normalized center y.", 0, 1, "normalized"),
                 SharedScene::position(),
                 n("webcamCornerRadius", "PiP corner radius.", 0, std::nullopt, "points"),
                 p("strokeEnabled", "boolean", "Whether the PiP stroke renders."),
                 n("strokeWidth", "PiP stroke width.", 0, std::nullopt, "points"),
                 n("strokeOpacity", "PiP stroke opacity.", 0, 1, "normalized"),
                 p("strokeColor", "color", "PiP stroke color."),
                 p("shadowEnabled", "boolean", "Whether the PiP shadow renders."),
                 n("shadowRadius", "PiP shadow radius.", 0, std::nullopt, "points"),
                 n("shadowOpacity", "PiP shadow opacity.", 0, 1, "normalized"),
                 n("shadowOffsetX", "Horizontal shadow offset.", std::nullopt, std::nullopt,
                   "points"),
                 n("shadowOffsetY", "Vertical shadow offset.", std::nullopt, std::nullopt,
                   "points"),
                 stringParameter("webcamBackgroundMode", "Webcam background mode.",
                                 webcamBackgroundModeValues()),
                 stringParameter("matteMethod", "Webcam matte method.", webcamMatteMethodValues())},
                {});
        // By the wording of the note, reset alone is a valid request, as it is one of the listed
        // properties.
        case SceneRow::setGreenScreen:
            return makeCatalogEntry(
                type, webcamCategory, "Tune webcam chroma keying.", {},
                {p("color", "color", "Key color."), p("strength", "number", "Key strength."),
                 p("tolerance", "number", "Color tolerance."),
                 p("edgeSoftness", "number", "Edge softness."),
                 p("spillReduction", "number", "Color spill reduction."),
                 p("reset", "boolean", "Restore green-screen defaults.")},
                {"At least one property is required."});
        // The reset flag in this row covers color correction only; keying has its own flag under
        // the same key in setGreenScreen.
        case SceneRow::setWebcamColorCorrection:
            return makeCatalogEntry(type, webcamCategory, "Adjust webcam color.", {},
                                    {p("brightness", "number", "Brightness adjustment."),
                                     p("contrast", "number", "Contrast adjustment."),
                                     p("saturation", "number", "Saturation adjustment."),
                                     p("temperature", "number", "Color temperature adjustment."),
                                     p("reset", "boolean", "Restore color-correction defaults.")},
                                    {"At least one property is required."});
        // With y 0.25 and height 0.25 the middle half of the feed remains, from 0.25 to 0.75; read
        // as a rect, the same numbers would mean a strip one quarter high. Sending just these two
        // also sets the left and right insets to 0, which undoes an earlier side crop.
        case SceneRow::setWebcamCrop:
            return makeCatalogEntry(
                type, webcamCategory, "Crop the webcam feed.", {},
                {p("x", "number", "Left inset, 0-1."), p("y", "number", "Top inset, 0-1."),
                 p("width", "number", "Right inset, 0-1."),
                 p("height", "number", "Bottom inset, 0-1.")},
                {"These are insets, not a rect: width is the inset from the right edge and height "
                 "the inset from the bottom.",
                 "Omitted keys are set to 0, so this operation always writes all four insets."});
        default:
            throwCatalogRowOutsideFamily(type);
    }
}

// Describes the switch of the webcam layout timeline and the operations on its segments. Segment
// settings appear in the update row alone, so adding, duplicating and splitting do not restyle
// anything through their own parameters.
VexelOperationCatalogEntry WebcamLayoutCatalogEntry(VexelEditPlanOperationType type) {
    using S = SharedScene;
    auto p = sceneParameter;
    auto n = sceneNumber;
    // Fixes the key and type for the four rows that target an existing segment, leaving only the
    // wording to vary. It captures p by reference, so p must be declared above it; it is used only
    // within this call and cannot outlive what it refers to.
    auto segment = [&](const char* description) {
        return p("webcamLayoutSegmentID", "uuid", description);
    };
    switch (type) {
        // The flag is mandatory, since a request without it would carry no information.
        case SceneRow::setWebcamLayoutEnabled:
            return makeCatalogEntry(
                type, webcamCategory, "Turn the webcam layout timeline on or off.",
                {p("enabled", "boolean", "Whether the webcam layout timeline is enabled.")}, {},
                {});
        // Nothing is required, not even the time, and no segment ID is listed for the caller to
        // choose.
        case SceneRow::addWebcamLayoutSegment:
            return makeCatalogEntry(type, webcamCategory, "Add a webcam layout segment.", {},
                                    {S::time()}, {});
        // Size, position, shape and corner radius have the same limits and values here as in the
        // setWebcamPip row. They are written out in both, so a changed limit has to be entered in
        // each. The transition durations are given in seconds with no range.
        case SceneRow::updateWebcamLayoutSegment:
            return makeCatalogEntry(
                type, webcamCategory, "Retime or restyle a webcam layout segment.",
                {segment("Segment to update.")},
                {S::start(), S::end(), S::mode(),
                 n("webcamPositionX", "Normalized center x.", 0, 1, "normalized"),
                 n("webcamPositionY", "Normalized center y.", 0, 1, "normalized"),
                 n("webcamSize", "Normalized webcam size.", 0.05, 1, "normalized"),
                 stringParameter("webcamShape", "Webcam shape.", webcamShapeValues()),
                 n("webcamOpacity", "Webcam opacity.", 0, 1, "normalized"),
                 n("webcamCornerRadius", "Webcam corner radius.", 0, std::nullopt, "points"),
                 p("webcamVisible", "boolean", "Whether the webcam is visible."),
                 p("webcamFullFrame", "boolean", "Whether the webcam fills the frame."),
                 stringParameter("webcamTransitionIn", "Entrance transition.",
                                 webcamLayoutTransitionValues()),
                 stringParameter("webcamTransitionInDirection", "Entrance direction.",
                                 webcamSlideDirectionValues()),
                 p("webcamTransitionInDuration", "seconds", "Entrance duration."),
                 stringParameter("webcamTransitionOut", "Exit transition.",
                                 webcamLayoutTransitionValues()),
                 stringParameter("webcamTransitionOutDirection", "Exit direction.",
                                 webcamSlideDirectionValues()),
                 p("webcamTransitionOutDuration", "seconds", "Exit duration.")},
                {});
        // Removes a segment as a whole. The row has no time range, so dropping only part of one
        // takes a split first and then a delete.
        case SceneRow::deleteWebcamLayoutSegment:
            return makeCatalogEntry(type, webcamCategory, "Delete a webcam layout segment.",
                                    {segment("Segment to delete.")}, {}, {});
        case SceneRow::duplicateWebcamLayoutSegment:
            return makeCatalogEntry(type, webcamCategory, "Duplicate a webcam layout segment.",
                                    {segment("Segment to duplicate.")}, {}, {});
        // Of the rows that act on an existing segment, this and the update row are the ones with
        // optional parameters. The time is one of them, so naming the segment alone satisfies the
        // row.
        case SceneRow::splitWebcamLayoutSegment:
            return makeCatalogEntry(type, webcamCategory, "Split a webcam layout segment in two.",
                                    {segment("Segment to split.")}, {S::time()}, {});
        // Reached for types outside this family, including the other webcam operations, which have
        // the same category but belong to WebcamCatalogEntry.
        default:
            throwCatalogRowOutsideFamily(type);
    }
}

}  // namespace vexelo

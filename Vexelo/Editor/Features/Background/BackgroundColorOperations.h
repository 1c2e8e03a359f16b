#pragma once

// The background inspector's colour text fields and the background image: hex text to and
// from colours, and copying a chosen picture into the package as the background.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "Vexelo/Editor/Inspector/InspectorValueText.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Model/TimelineWallpaperPresets.h"
#include "Vexelo/TimelineEditor/Import/TimelineVisualAssetImport.h"

namespace vexelo {

struct TimelineProject;
class TimelineEditorStore;

// The Background tab's fields beside the project: never saved, never in the undo history.
struct BackgroundTabState {
    std::string backgroundPrimaryHex = "#3F37C9";
    std::string backgroundSecondaryHex = "#8C87DF";
    TimelineWallpaperCategory selectedWallpaperCategory = TimelineWallpaperCategory::minimal;
    // The name of the file each background picture was copied from, by its package path, so the
    // well shows the user's own name rather than the copy's.
    std::map<std::string, std::string> pickedImageNames;
};

// Both fields show the solid colour in colour mode, else the gradient's two ends.
void syncBackgroundHexFields(BackgroundTabState& state, const TimelineProject& project);

// Applies the primary field as the solid colour; text that does not parse changes nothing and
// stays as typed. Returns whether an edit was applied.
bool commitBackgroundPrimaryHex(TimelineEditorStore& store, const BackgroundTabState& state);

inline constexpr std::string_view backgroundImageErrorPrefix = "Failed to set background image: ";

// A background picture copied into the package, or why it was not.
struct BackgroundImageCopy {
    // "assets/background-<uuid>.<extension>".
    std::optional<std::string> relativePath;
    std::optional<std::string> error;
};

// Copies `source` into the package's "assets" folder under a fresh name, keeping its extension
// ("png" when it has none). Only pictures are taken, and only those that can be drawn: larger
// than the largest picture, or what `drawable` refuses, leaves no copy. Touches no store, so it
// may run away from the window's thread.
BackgroundImageCopy copyBackgroundImageIntoPackage(const std::filesystem::path& packageURL,
                                                   const std::filesystem::path& source,
                                                   const PictureDrawingCheck& drawable = {});

// Sets the copied picture as the background, or shows the failure in the store's background
// image error; a success leaves an earlier error text as it is.
void applyBackgroundImageCopy(TimelineEditorStore& store, const BackgroundImageCopy& copy);

}  // namespace vexelo

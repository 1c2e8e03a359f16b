#pragma once

// Where the application's wallpaper pictures live: "Wallpapers" in the installed resources.

#include <filesystem>
#include <optional>
#include <string_view>

namespace vexelo {

// The folder of the wallpaper pictures inside applicationResourcesDirectory().
std::filesystem::path wallpaperPicturesDirectory();

// The file of the application image `name` ("wallpaper-…" or its "-thumb"), or nothing when
// there is none. A name that is not a plain file name finds nothing.
std::optional<std::filesystem::path> wallpaperPicturePath(std::string_view name);

}  // namespace vexelo

/*
 * Turns a wallpaper name into the path of an existing picture: the name is checked first, then
 * joined to the resources folder with each extension in turn.
 */
#include "Vexelo/Rendering/States/WallpaperPicturePath.h"

#include <string>
#include <system_error>

#include "Vexelo/Foundation/ApplicationResources.h"

namespace vexelo {

namespace {

// Letters, digits, '-' and '_' only: a name can never step out of the pictures folder.
bool isPlainPictureName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!plain) return false;
    }
    return true;
}

}  // namespace

std::filesystem::path wallpaperPicturesDirectory() {
    return applicationResourcesDirectory() / "Wallpapers";
}

std::optional<std::filesystem::path> wallpaperPicturePath(std::string_view name) {
    if (!isPlainPictureName(name)) return std::nullopt;
    const std::filesystem::path folder = wallpaperPicturesDirectory();
    // The order decides between duplicates: with both files present, the .jpg is returned.
    for (const char* extension : {".jpg", ".png"}) {
        std::filesystem::path candidate = folder / (std::string(name) + extension);
        // With an error code the check reports failure as false instead of throwing, so the next
        // extension is still tried.
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error)) return candidate;
    }
    return std::nullopt;
}

}  // namespace vexelo

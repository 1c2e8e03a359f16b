/*
 * Looks up picture names in a temporary resources folder and checks that a .jpg is preferred to a
 * .png and that paths and names with an extension find nothing.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "Vexelo/Foundation/ApplicationResources.h"
#include "Vexelo/Rendering/States/WallpaperPicturePath.h"

namespace vexelo {
namespace wallpaper_picture_path_tests {

TEST(WallpaperPicturePath, FindsOnlyPlainNamesInTheInstalledPicturesFolder) {
    // The resources directory is shared by the whole process, so it is put back at the end for
    // later tests.
    const auto previous = applicationResourcesDirectory();
    const auto root =
        std::filesystem::temp_directory_path() / ("vexelo-pictures-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "share" / "Wallpapers");
    setApplicationResourcesDirectory(root / "share");
    for (const char* file : {"wallpaper-a.jpg", "wallpaper-a.png", "wallpaper-b.png"})
        std::ofstream(root / "share" / "Wallpapers" / file) << "x";
    // This file is where "../../secret" would lead once .png is added, so that name is refused for
    // its form and not because the file is absent.
    std::ofstream(root / "secret.png") << "x";

    EXPECT_EQ(wallpaperPicturePath("wallpaper-a"),
              root / "share" / "Wallpapers" / "wallpaper-a.jpg");
    EXPECT_EQ(wallpaperPicturePath("wallpaper-b"),
              root / "share" / "Wallpapers" / "wallpaper-b.png");
    for (const char* name : {"wallpaper-c", "", "../../secret", "../Wallpapers/wallpaper-b",
                             "/tmp/secret", "wallpaper-b.png"})
        EXPECT_FALSE(wallpaperPicturePath(name)) << name;

    setApplicationResourcesDirectory(previous);
    std::filesystem::remove_all(root);
}

}  // namespace wallpaper_picture_path_tests
}  // namespace vexelo

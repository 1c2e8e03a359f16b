#include <gtest/gtest.h>

#include <filesystem>

#include "Vexelo/Foundation/PackagePath.h"
#include "Vexelo/Foundation/Uuid.h"

namespace vexelo {
namespace {

namespace fs = std::filesystem;

TEST(PackagePath, ResolvesInsideAndRefusesEscapes) {
    fs::path root = fs::temp_directory_path() / ("vexelo-pkg-" + Uuid::random().uuidString()) / "Demo.vexelo";
    fs::path outside = root.parent_path() / "outside";
    fs::create_directories(root / "assets" / "media");
    fs::create_directories(outside);
    fs::create_symlink(outside, root / "assets" / "escape");
    fs::create_symlink("media", root / "assets" / "inner");

    EXPECT_EQ(resolvePackagePath(root, "assets/recording.mov"),
              fs::canonical(root) / "assets" / "recording.mov");
    EXPECT_EQ(resolvePackagePath(root, "./assets//media/a.mov"),
              fs::canonical(root) / "assets" / "media" / "a.mov");
    // A link that stays inside is fine.
    EXPECT_EQ(resolvePackagePath(root, "assets/inner/b.mov"),
              fs::canonical(root) / "assets" / "media" / "b.mov");

    for (const char* bad : {"", "/etc/passwd", "../outside/x", "assets/../../outside/x", "assets/..",
                            "assets/escape/x.mov", "assets/escape", ".", "./"}) {
        EXPECT_THROW(resolvePackagePath(root, bad), PackagePathError) << bad;
    }
    EXPECT_THROW(resolvePackagePath(root, std::string_view("a\0b", 3)), PackagePathError);
    fs::remove_all(root.parent_path());
}

}  // namespace
}  // namespace vexelo

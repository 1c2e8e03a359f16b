#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "Vexelo/Platform/Modules/ModuleLoading.h"
#include "Vexelo/Platform/Modules/SoundOutputModule.h"
#include "Vexelo/Platform/Modules/VisionModule.h"

extern "C" const char* vexeloVisionModuleKey();
extern "C" const char* vexeloSoundOutputModuleKey();

namespace vexelo {
namespace module_loading_tests {

const std::filesystem::path builtModules = VEXELO_BUILT_MODULES;

// A BGRA picture with a bright square on a dark ground, so a blur and a shrink both change it.
std::vector<std::uint8_t> squarePicture(int width, int height) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool inside = x > width / 4 && x < width * 3 / 4 && y > height / 3;
            std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
            p[0] = inside ? 240 : 10;
            p[1] = static_cast<std::uint8_t>(x * 255 / width);
            p[2] = static_cast<std::uint8_t>(y * 255 / height);
            p[3] = 255;
        }
    return pixels;
}

// The module as the program opens it gives what its code linked into this program gives.
TEST(ModuleLoading, TheOpenedVisionModuleAnswersAsItsLinkedCode) {
    std::string error;
    const auto* opened = static_cast<const VisionModule*>(
        openModule(builtModules / "libvexelo-vision.so", "vexeloVisionModuleKey",
                   "vexeloVisionModule", vexeloVisionModuleKey(), error));
    ASSERT_NE(opened, nullptr) << error;
    EXPECT_TRUE(error.empty());
    const VisionModule* linked = visionModule();
    ASSERT_NE(linked, nullptr) << visionModuleError();
    ASSERT_NE(opened, linked) << "the file's own copy, not this program's";

    const int width = 64;
    const int height = 48;
    std::vector<std::uint8_t> source = squarePicture(width, height);
    const VisionPixels in{source.data(), width, height, static_cast<std::size_t>(width) * 4};
    for (const bool shrinking : {true, false}) {
        SCOPED_TRACE(shrinking ? "shrink" : "enlarge");
        const int w = shrinking ? 20 : 100;
        const int h = shrinking ? 15 : 75;
        std::vector<std::uint8_t> a(static_cast<std::size_t>(w) * h * 4);
        std::vector<std::uint8_t> b(a.size());
        opened->resize(in, {a.data(), w, h, static_cast<std::size_t>(w) * 4}, shrinking);
        linked->resize(in, {b.data(), w, h, static_cast<std::size_t>(w) * 4}, shrinking);
        EXPECT_EQ(a, b);
        EXPECT_NE(a, std::vector<std::uint8_t>(a.size(), a[0])) << "the picture was drawn";
    }
    std::vector<std::uint8_t> blurredA(source.size());
    std::vector<std::uint8_t> blurredB(source.size());
    opened->gaussianBlur(in, {blurredA.data(), width, height, in.bytesPerRow}, 3.0);
    linked->gaussianBlur(in, {blurredB.data(), width, height, in.bytesPerRow}, 3.0);
    EXPECT_EQ(blurredA, blurredB);
    EXPECT_NE(blurredA, source);
}

TEST(ModuleLoading, TheSoundOutputModuleOpensFromItsFile) {
    std::string error;
    const void* opened =
        openModule(builtModules / "libvexelo-sound-output.so", "vexeloSoundOutputModuleKey",
                   "vexeloSoundOutputModule", vexeloSoundOutputModuleKey(), error);
    EXPECT_NE(opened, nullptr) << error;
}

// A module left from another build of the program is refused before any of its code runs (its
// entry aborts), and a missing one names its file and why.
TEST(ModuleLoading, AStaleOrMissingModuleIsRefusedWithItsReason) {
    std::string error;
    EXPECT_EQ(openModule(VEXELO_STALE_MODULE, "vexeloVisionModuleKey", "vexeloVisionModule",
                         vexeloVisionModuleKey(), error),
              nullptr);
    EXPECT_NE(error.find(VEXELO_STALE_MODULE), std::string::npos) << error;
    EXPECT_NE(error.find("another version of the program"), std::string::npos) << error;

    // The right file asked for another interface's entry is refused the same way.
    error.clear();
    EXPECT_EQ(openModule(builtModules / "libvexelo-vision.so", "vexeloSoundOutputModuleKey",
                         "vexeloSoundOutputModule", vexeloSoundOutputModuleKey(), error),
              nullptr);
    EXPECT_NE(error.find("another version of the program"), std::string::npos) << error;

    error.clear();
    const std::filesystem::path missing = builtModules / "libvexelo-none.so";
    EXPECT_EQ(openModule(missing, "vexeloVisionModuleKey", "vexeloVisionModule",
                         vexeloVisionModuleKey(), error),
              nullptr);
    EXPECT_NE(error.find(missing.string() + " cannot be loaded"), std::string::npos) << error;
}

// Modules are found from the program's own file, whatever the working folder and environment.
TEST(ModuleLoading, TheFolderFollowsTheProgramNotTheWorkingFolder) {
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    const std::filesystem::path expected = program.parent_path().parent_path() / "lib" / "vexelo";
    EXPECT_EQ(moduleFolder(), expected);
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path("/");
    ::setenv("LD_LIBRARY_PATH", "/tmp", 1);
    EXPECT_EQ(moduleFolder(), expected);
    ::unsetenv("LD_LIBRARY_PATH");
    std::filesystem::current_path(before);
}

}  // namespace module_loading_tests
}  // namespace vexelo

/*
 * Checks which background settings yield a picture, and how that picture becomes a pixel buffer of
 * the output's size. Each test writes small pictures into a scratch package, points the project's
 * background settings at them and asks for the picture, the buffer or both. The pictures are red
 * on one side and blue on the other, so single pixels tell where scaling and centring put them.
 * The wallpaper checks also switch the application's resource folder, which is shared state and
 * has to be put back.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include "ExportSetupTestSupport.h"
#include "Vexelo/Export/Setup/ExportBackgroundImage.h"
#include "Vexelo/Foundation/ApplicationResources.h"
#include "Vexelo/Model/TimelineWallpaperPresets.h"

namespace vexelo::export_setup_tests {
namespace {

using TimelineExporter::backgroundImage;
using TimelineExporter::makeBackgroundPixelBuffer;

// Red left of `split`, blue from there on.
QImage twoColourPicture(int width, int height, int split) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0, 0, 255));
    QPainter painter(&image);
    painter.fillRect(0, 0, split, height, QColor(255, 0, 0));
    // Ends painting before the image is returned; otherwise the painter would still be active on
    // it while the return value is made.
    painter.end();
    return image;
}

// The bytes of a pixel lie in the order blue, green, red, alpha, so red is p[2]. The limits leave
// room for rounding in the scaling, but the pixel must be fully opaque, so an uncovered one
// doesn't count.
bool isRed(const PixelBuffer& buffer, int x, int y) {
    const std::uint8_t* p = buffer.row(y) + x * 4;
    return p[2] > 200 && p[0] < 50 && p[3] == 255;
}
bool isBlue(const PixelBuffer& buffer, int x, int y) {
    const std::uint8_t* p = buffer.row(y) + x * 4;
    return p[0] > 200 && p[2] < 50 && p[3] == 255;
}

TEST(ExportBackgroundImage, OnlyPictureModesWithAPictureGiveOne) {
    ensureExportSetupTestApplication();
    ScratchPackage package;
    package.writePicture("assets/bg.png", twoColourPicture(40, 20, 10));
    // A reference into the project, so each change below is seen by the next call.
    TimelineBackgroundSettings& background = package.project.backgroundSettings;
    background.isEnabled = true;

    // The path is valid throughout the loop, so only the mode can be the reason that no picture
    // comes back.
    background.imageAssetPath = "assets/bg.png";
    for (const auto mode : {TimelineBackgroundMode::color, TimelineBackgroundMode::gradient,
                            TimelineBackgroundMode::animatedGradient}) {
        background.mode = mode;
        EXPECT_FALSE(backgroundImage(package.project));
    }

    background.mode = TimelineBackgroundMode::image;
    const std::optional<QImage> picture = backgroundImage(package.project);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), QSize(40, 20));
    // In turn: no path, an empty one, a file that isn't there, and a path that climbs out of the
    // package folder. None may give a picture or a buffer.
    for (const std::optional<std::string>& path :
         {std::optional<std::string>(), std::optional<std::string>(""),
          std::optional<std::string>("assets/missing.png"),
          std::optional<std::string>("../bg.png")}) {
        background.imageAssetPath = path;
        EXPECT_FALSE(backgroundImage(package.project)) << path.value_or("(absent)");
        EXPECT_FALSE(makeBackgroundPixelBuffer(package.project, 64, 36));
    }

    background.mode = TimelineBackgroundMode::wallpaper;
    const auto& procedural = TimelineWallpaperImagePreset::proceduralPresets();
    // Stops the test here if the list is empty, because front() on an empty list is undefined.
    ASSERT_FALSE(procedural.empty());
    background.wallpaperPresetID = procedural.front().id;
    EXPECT_FALSE(backgroundImage(package.project));
    background.wallpaperPresetID = "no-such-wallpaper";
    EXPECT_FALSE(backgroundImage(package.project));

    // A picture wallpaper comes from the application's pictures; one the folder lacks is none.
    const fs::path previous = applicationResourcesDirectory();
    setApplicationResourcesDirectory(package.scratch / "share");
    background.wallpaperPresetID = "nature-leaves";
    // The same id is asked for again once the file exists, so this failed search must not be
    // remembered.
    EXPECT_FALSE(backgroundImage(package.project));
    fs::create_directories(package.scratch / "share" / "Wallpapers");
    ASSERT_TRUE(twoColourPicture(30, 10, 5).save(QString::fromStdString(
        (package.scratch / "share" / "Wallpapers" / "wallpaper-nature-leaves.png").string())));
    const std::optional<QImage> wallpaper = backgroundImage(package.project);
    // Put back before the ASSERT below, which leaves the test on failure and would otherwise leave
    // the scratch folder set for the tests that follow.
    setApplicationResourcesDirectory(previous);
    ASSERT_TRUE(wallpaper);
    EXPECT_EQ(wallpaper->size(), QSize(30, 10));
}

TEST(ExportBackgroundImage, ThePictureFillsTheOutputCentredAndCutsOffTheOverhang) {
    ensureExportSetupTestApplication();
    struct Row {
        const char* name;
        int pictureWidth, pictureHeight, split;
        int outputWidth, outputHeight;
        // Where the colour change lands: x = (W − iw·s) / 2 + split·s.
        int edge;
    };
    // The scale s is the larger of W / iw and H / ih, so the picture covers both sides. For the
    // first row that is max(0.48, 1.08) = 1.08: the picture becomes 4320 wide, 1200 hang over on
    // each side, and 1500 · 1.08 − 1200 = 420.
    const Row rows[] = {
        // s = 1.08, x = −1200: the split at 1500 lands at 420.
        {"wide picture, landscape output", 4000, 1000, 1500, 1920, 1080, 420},
        // s = 1.92, x = −420: the split at 600 lands at 732.
        {"square picture, portrait output", 1000, 1000, 600, 1080, 1920, 732},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScratchPackage package;
        package.writePicture("bg.png",
                             twoColourPicture(row.pictureWidth, row.pictureHeight, row.split));
        package.project.backgroundSettings.mode = TimelineBackgroundMode::image;
        package.project.backgroundSettings.imageAssetPath = "bg.png";
        const auto buffer =
            makeBackgroundPixelBuffer(package.project, row.outputWidth, row.outputHeight);
        ASSERT_TRUE(buffer);
        EXPECT_EQ(buffer->width(), row.outputWidth);
        EXPECT_EQ(buffer->height(), row.outputHeight);
        const int y = row.outputHeight / 2;
        // Probes 4 pixels to either side of the edge, because smoothing may mix the two colours
        // right on it.
        EXPECT_TRUE(isRed(*buffer, row.edge - 4, y));
        EXPECT_TRUE(isBlue(*buffer, row.edge + 4, y));
        // Covered to every corner.
        EXPECT_TRUE(isRed(*buffer, 0, 0));
        EXPECT_TRUE(isBlue(*buffer, row.outputWidth - 1, row.outputHeight - 1));
    }
}

TEST(ExportBackgroundImage, ATransparentPictureLeavesTransparentBlack) {
    ensureExportSetupTestApplication();
    ScratchPackage package;
    QImage clear(20, 10, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    package.writePicture("clear.png", clear);
    package.project.backgroundSettings.mode = TimelineBackgroundMode::image;
    package.project.backgroundSettings.imageAssetPath = "clear.png";
    // A wholly clear picture still counts as one, so a buffer is expected, unlike for a missing
    // file.
    const auto buffer = makeBackgroundPixelBuffer(package.project, 32, 18);
    ASSERT_TRUE(buffer);
    // Looks at all 32 · 4 · 18 = 2304 bytes, colour as well as alpha. ASSERT stops at the first
    // wrong one instead of reporting each.
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 32 * 4; ++x) ASSERT_EQ(buffer->row(y)[x], 0) << x << "," << y;
}

}  // namespace
}  // namespace vexelo::export_setup_tests

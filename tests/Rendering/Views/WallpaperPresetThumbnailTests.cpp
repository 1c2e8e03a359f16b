/*
 * Renders 44 by 32 preset thumbnails and compares single pixels with known colours or with a fresh
 * render of the same wallpaper. The fixture points the application's resources directory at a
 * temporary folder, so a case decides which picture files exist by writing them before it asks for
 * a tile. Colours that differ for border, placeholder and pictures show which source a pixel came
 * from.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <filesystem>

#include "Vexelo/Foundation/ApplicationResources.h"
#include "Vexelo/Rendering/Views/ProceduralWallpaperLayer.h"
#include "Vexelo/Rendering/Views/WallpaperPresetThumbnail.h"

namespace vexelo {
namespace wallpaper_preset_thumbnail_tests {

// A resources folder of the test's own holding the pictures it names.
class ThumbnailResources : public testing::Test {
protected:
    // The resources directory is shared by the whole process, so the earlier value is kept here
    // and put back in TearDown; otherwise later cases would look in a deleted folder.
    void SetUp() override {
        m_previous = applicationResourcesDirectory();
        m_folder = std::filesystem::temp_directory_path() /
                   ("vexelo-thumbnail-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder / "Wallpapers");
        setApplicationResourcesDirectory(m_folder);
    }
    void TearDown() override {
        setApplicationResourcesDirectory(m_previous);
        std::filesystem::remove_all(m_folder);
    }

    // Saves a PNG under Wallpapers in one colour. A valid leftQuarter repaints the first quarter
    // of the width, which makes cropping visible; the default QColor is invalid and leaves the
    // picture plain.
    void writePicture(const std::string& name, QSize size, QColor color,
                      QColor leftQuarter = QColor()) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(color);
        if (leftQuarter.isValid()) {
            // The painter must be finished before the picture is saved, hence the inner scope.
            QPainter painter(&picture);
            painter.fillRect(QRect(0, 0, size.width() / 4, size.height()), leftQuarter);
        }
        ASSERT_TRUE(picture.save(
            QString::fromStdString((m_folder / "Wallpapers" / (name + ".png")).string())));
    }

    // The id must belong to a known preset, since the lookup result is dereferenced unchecked.
    // Blue is the selected border, grey the plain one, and (10, 200, 30) the placeholder.
    static WallpaperPresetThumbnail tile(const std::string& id, bool selected = false) {
        return WallpaperPresetThumbnail(*TimelineWallpaperImagePreset::preset(id), selected,
                                        Qt::blue, Qt::gray, QColor(10, 200, 30));
    }

    std::filesystem::path m_previous;
    std::filesystem::path m_folder;
};

TEST_F(ThumbnailResources, ProceduralPresetShowsItsPictureAtRest) {
    const auto thumbnail = tile("minimal-coral-blobs");
    const auto& preset = *thumbnail.preset.proceduralPreset;
    const QImage expected =
        ProceduralWallpaperLayer(preset.style, preset.colors, preset.seed, 0).image(QSize(44, 32));
    const QImage image = thumbnail.image();
    ASSERT_EQ(image.size(), QSize(44, 32));
    for (QPoint probe : {QPoint(22, 16), QPoint(5, 5), QPoint(38, 27)})
        EXPECT_EQ(image.pixel(probe), expected.pixel(probe));
}

TEST_F(ThumbnailResources, PicturePresetPrefersItsThumbThenTheFullPictureThenThePlaceholder) {
    const QPoint inside(22, 16);
    // No picture has been written yet, so the placeholder shows.
    EXPECT_EQ(QColor(tile("abstract-ember").image().pixel(inside)), QColor(10, 200, 30));

    // At 88 by 32 the picture has the tile's height and twice its width. Centring drops 22 columns
    // on each side, exactly the green quarter, so tile column 3 shows picture column 25, which is
    // red.
    writePicture("wallpaper-abstract-ember", QSize(88, 32), Qt::red, Qt::green);
    const QImage full = tile("abstract-ember").image();
    EXPECT_EQ(QColor(full.pixel(inside)), QColor(Qt::red));
    // Filled and centred: the picture's left quarter is cut off.
    EXPECT_EQ(QColor(full.pixel(3, 16)), QColor(Qt::red));

    // The full red picture is still in the folder, so yellow proves that the thumb is preferred to
    // it.
    writePicture("wallpaper-abstract-ember-thumb", QSize(132, 96), Qt::yellow);
    EXPECT_EQ(QColor(tile("abstract-ember").image().pixel(inside)), QColor(Qt::yellow));
    // Another preset's pictures are not its own.
    EXPECT_EQ(QColor(tile("abstract-flux").image().pixel(inside)), QColor(10, 200, 30));
}

TEST_F(ThumbnailResources, SelectionChangesOnlyTheBorder) {
    const QImage plain = tile("minimal-sky-mesh", false).image();
    const QImage chosen = tile("minimal-sky-mesh", true).image();
    ASSERT_EQ(plain.size(), chosen.size());
    // A two-point border centred on the edge covers the outer pixel ring in the selected colour.
    for (QPoint edge : {QPoint(22, 0), QPoint(0, 16), QPoint(43, 16), QPoint(22, 31)})
        EXPECT_EQ(QColor(chosen.pixel(edge)), QColor(Qt::blue));
    // A one-point border covers part of it: grey mixed with the picture.
    const auto entry = TimelineWallpaperImagePreset::preset("minimal-sky-mesh");
    const auto& preset = *entry->proceduralPreset;
    const QImage content =
        ProceduralWallpaperLayer(preset.style, preset.colors, preset.seed, 0).image(QSize(44, 32));
    const QColor mixed(plain.pixel(22, 0));
    const QColor picture(content.pixel(22, 0));
    // The test of the mix below means something only if the picture is clearly bluer than 128 at
    // this pixel.
    ASSERT_GT(picture.blue(), 128 + 20);
    EXPECT_GT(mixed.blue(), 128);
    EXPECT_LT(mixed.blue(), picture.blue());
    // Inside the ring, away from the rounded corners, nothing changes.
    for (int y = 1; y < 31; ++y)
        for (int x = 1; x < 43; ++x) {
            // Leaves out a block of two by two pixels in each corner: columns 1, 2, 41 and 42 on
            // rows 1, 2, 29 and 30.
            const bool nearCorner = (x < 3 || x > 40) && (y < 3 || y > 28);
            if (nearCorner) continue;
            ASSERT_EQ(plain.pixel(x, y), chosen.pixel(x, y)) << x << "," << y;
        }
}

}  // namespace wallpaper_preset_thumbnail_tests
}  // namespace vexelo

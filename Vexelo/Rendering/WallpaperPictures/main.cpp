// Writes the application's picture wallpapers and their thumbnails into a folder:
//     VexeloWallpaperPictures <folder> [width height]
// Every picture entry of the wallpaper preset table gets "<assetName>.jpg" and
// "<assetName>-thumb.jpg"; an entry without a drawing is an error.

#include <QCoreApplication>
#include <QImage>
#include <cstdio>
#include <filesystem>
#include <string>

#include "Vexelo/Model/TimelineWallpaperPresets.h"
#include "Vexelo/Rendering/WallpaperPictures/WallpaperPicture.h"

namespace {

// Three pixels per point of the 44 × 32 tile.
constexpr int thumbnailWidth = 132;
constexpr int thumbnailHeight = 96;

const vexelo::WallpaperPicture* drawingFor(const std::string& id) {
    for (const auto& picture : vexelo::WallpaperPicture::all())
        if (picture.id == id) return &picture;
    return nullptr;
}

bool save(const QImage& image, const std::filesystem::path& path) {
    if (image.save(QString::fromStdString(path.string()), "JPG", 90)) return true;
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: %s <folder> [width height]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    QSize size(1920, 1080);
    if (argc == 4) size = QSize(std::atoi(argv[2]), std::atoi(argv[3]));
    if (size.width() < 1 || size.height() < 1) {
        std::fprintf(stderr, "the picture size must be positive\n");
        return 2;
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "cannot create %s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }
    for (const auto& entry : vexelo::TimelineWallpaperImagePreset::all()) {
        if (!entry.assetName) continue;
        const vexelo::WallpaperPicture* picture = drawingFor(entry.id);
        if (!picture) {
            std::fprintf(stderr, "no drawing for the wallpaper %s\n", entry.id.c_str());
            return 1;
        }
        if (!save(picture->draw(size), folder / (*entry.assetName + ".jpg")) ||
            !save(picture->thumbnail(QSize(thumbnailWidth, thumbnailHeight)),
                  folder / (*entry.assetName + "-thumb.jpg")))
            return 1;
    }
    return 0;
}

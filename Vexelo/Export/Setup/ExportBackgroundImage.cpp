/*
 * Finds the picture that goes behind the recording and scales it to cover the output frame. The
 * background mode decides the source: a file in the project package, a wallpaper picture of the
 * application, or nothing. makeBackgroundPixelBuffer asks backgroundImage first and allocates its
 * buffer only once there is a picture, so a missing picture, a failed decode and a refused
 * allocation all reach the caller as nothing.
 */
#include "Vexelo/Export/Setup/ExportBackgroundImage.h"

#include <QImageReader>
#include <QPainter>
#include <QString>

#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineVisualAsset.h"
#include "Vexelo/Model/TimelineWallpaperPresets.h"
#include "Vexelo/Rendering/Overlays/VisualAssetImageLoading.h"
#include "Vexelo/Rendering/States/WallpaperPicturePath.h"

namespace vexelo::TimelineExporter {

namespace {

// The application's own picture; not a project file, so it is read straight from its folder.
std::optional<QImage> wallpaperImage(const std::string& assetName) {
    const std::optional<std::filesystem::path> file = wallpaperPicturePath(assetName);
    if (!file) return std::nullopt;
    QImageReader reader(QString::fromStdString(file->string()));
    // Turns the picture by the orientation stored in its metadata; without it a photo taken
    // sideways would be read as its raw pixels lie.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return image;
}

}  // namespace

std::optional<QImage> backgroundImage(const TimelineProject& project) {
    const TimelineBackgroundSettings& background = project.backgroundSettings;
    switch (background.mode) {
        case TimelineBackgroundMode::gradient:
        case TimelineBackgroundMode::animatedGradient:
        case TimelineBackgroundMode::color:
            return std::nullopt;
        case TimelineBackgroundMode::image: {
            if (!background.imageAssetPath || background.imageAssetPath->empty())
                return std::nullopt;
            // Read inside the package like any project picture; the size only matters to an
            // SVG, which is drawn at a common output size and scaled like any other picture.
            TimelineVisualAssetLibraryItem file;
            file.relativePath = *background.imageAssetPath;
            return AnnotationRenderer::loadVisualAssetImage(project.packageURL, file, 1920, 1080);
        }
        case TimelineBackgroundMode::wallpaper: {
            const std::optional<TimelineWallpaperImagePreset> preset =
                TimelineWallpaperImagePreset::preset(background.wallpaperPresetID);
            if (!preset || preset->proceduralPreset || !preset->assetName) return std::nullopt;
            return wallpaperImage(*preset->assetName);
        }
    }
    return std::nullopt;
}

std::optional<PixelBuffer> makeBackgroundPixelBuffer(const TimelineProject& project, int width,
                                                     int height) {
    const std::optional<QImage> picture = backgroundImage(project);
    if (!picture || picture->isNull()) return std::nullopt;
    std::optional<PixelBuffer> buffer;
    try {
        // The buffer's constructor throws when it cannot be made, which becomes nothing here.
        buffer.emplace(width, height);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // The buffer starts transparent black, so whatever the picture leaves uncovered stays so.
    QImage target(buffer->data(), width, height, static_cast<qsizetype>(buffer->bytesPerRow()),
                  QImage::Format_ARGB32_Premultiplied);
    const double iw = picture->width();
    const double ih = picture->height();
    // The larger of the two scales covers both sides. A 1000 × 1000 picture for 1920 × 1080 has
    // scales 1.92 and 1.08; at 1.92 it is drawn 1920 × 1920 from y = -420, so 420 rows are cut off
    // at the top and at the bottom.
    const double sx = iw > 1 ? width / iw : width;
    const double sy = ih > 1 ? height / ih : height;
    const double s = std::max(sx, sy);
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF((width - iw * s) / 2, (height - ih * s) / 2, iw * s, ih * s),
                      *picture);
    // Painting goes straight into the buffer's memory through the target image, so it is ended
    // before the buffer is handed out.
    painter.end();
    return buffer;
}

}  // namespace vexelo::TimelineExporter

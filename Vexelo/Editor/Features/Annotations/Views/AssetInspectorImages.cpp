/*
 * Reads pictures and their sizes for the asset and watermark views, with an empty optional as the
 * answer for any failure. Project pictures go through AnnotationRenderer::loadPackagePicture,
 * given the package folder and a relative path, while the size reader works on a plain file path
 * with QImageReader. The library item and watermark loaders turn SVG away first and then share
 * loadProjectImage().
 */
#include "Vexelo/Editor/Features/Annotations/Views/AssetInspectorImages.h"

#include <QImageReader>
#include <QString>

#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Rendering/Overlays/VisualAssetImageLoading.h"
#include "Vexelo/TimelineEditor/Import/TimelineVisualAssetImport.h"

namespace vexelo {

namespace fs = std::filesystem;

namespace {

std::optional<QImage> decodedImage(const fs::path& file) {
    QImageReader reader(QString::fromStdString(file.string()));
    // With this set, read() returns the picture already turned as its metadata asks, so its width
    // and height are those seen on screen.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return image;
}

}  // namespace

std::optional<QImage> loadProjectImage(const TimelineProject& project,
                                       std::string_view relativePath) {
    // Decoded by content inside the package, as the export reads it: the image decoders would
    // take an SVG named like a PNG by its content and draw the files it names.
    return AnnotationRenderer::loadPackagePicture(project.packageURL, std::string(relativePath));
}

std::function<std::optional<QImage>()> projectImageDecoder(const TimelineProject& project,
                                                           std::string relativePath) {
    // Both values are captured by copy, so the function can run on another thread after the
    // project has changed or gone.
    return [package = project.packageURL, path = std::move(relativePath)] {
        return AnnotationRenderer::loadPackagePicture(package, path);
    };
}

std::optional<QImage> visualAssetImage(const TimelineProject& project,
                                       const TimelineVisualAssetLibraryItem& item) {
    if (item.isSVG()) return std::nullopt;
    return loadProjectImage(project, item.relativePath);
}

std::optional<VisualAssetPixelSize> visualAssetPixelSize(const QImage& image) {
    if (image.isNull() || image.width() < 1 || image.height() < 1) return std::nullopt;
    return VisualAssetPixelSize{static_cast<double>(image.width()),
                                static_cast<double>(image.height())};
}

VisualAssetSizeReader decodedImageSizeReader() {
    return [](const fs::path& file) -> std::optional<VisualAssetPixelSize> {
        QImageReader reader(QString::fromStdString(file.string()));
        reader.setAutoTransform(true);
        // The size from the header where the format tells it; a full decode otherwise.
        QSize size = reader.size();
        if (size.isValid() && size.width() > 0 && size.height() > 0) {
            // size() gives the stored dimensions even with auto transform on, so a quarter turn
            // has to be applied by hand. The bit is also set in the 270 degree and the mirrored or
            // flipped quarter turns. A picture stored as 4000 x 3000 with such a turn is reported
            // as 3000 x 4000.
            if (reader.transformation() & QImageIOHandler::TransformationRotate90) size.transpose();
            return VisualAssetPixelSize{static_cast<double>(size.width()),
                                        static_cast<double>(size.height())};
        }
        // The fallback opens the file again with a fresh reader. Its image is already turned, so
        // no swap follows here.
        const std::optional<QImage> image = decodedImage(file);
        return image ? visualAssetPixelSize(*image) : std::nullopt;
    };
}

std::optional<std::string> rasterWatermarkPath(const TimelineProject& project) {
    const std::optional<std::string>& path = project.watermarkSettings.imageAssetPath;
    // An unset path, an empty one and an SVG one all count as having no raster logo.
    if (!path || path->empty() || isSVGWatermarkPath(*path)) return std::nullopt;
    return path;
}

std::optional<QImage> loadWatermarkImage(const TimelineProject& project) {
    const std::optional<std::string> path = rasterWatermarkPath(project);
    if (!path) return std::nullopt;
    return loadProjectImage(project, *path);
}

}  // namespace vexelo

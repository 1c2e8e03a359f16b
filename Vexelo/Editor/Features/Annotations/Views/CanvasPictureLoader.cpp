/*
 * Turns the picture paths of library items and watermark settings into images and aspect ratios.
 * Raster files go through decoded(), which keeps each successful result in m_decoded under its
 * full path; SVG files are rendered at the size asked for and not kept here. A path that is
 * refused or a picture that cannot be read gives an empty result, and the aspect ratio methods
 * then fall back to other sources.
 */
#include "Vexelo/Editor/Features/Annotations/Views/CanvasPictureLoader.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "Vexelo/Editor/Features/Annotations/WatermarkPreviewOverlay.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Foundation/PackagePath.h"
#include "Vexelo/Model/SVGIntrinsicSize.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Rendering/Overlays/SVGImageRendering.h"
#include "Vexelo/Rendering/Overlays/VisualAssetImageLoading.h"
#include "Vexelo/TimelineEditor/Store/TimelineEditorStore.h"

namespace vexelo {

namespace {

std::optional<SVGSize> svgFileSize(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    // The braces keep this from being parsed as a function declaration. The whole file is read
    // into memory.
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return svgIntrinsicSize(text);
}

double aspectOf(double width, double height) {
    // The height must not be 0, which callers ensure. A picture of 10 by 1000 gives 0.05 instead
    // of 0.01; wide pictures have no upper limit.
    return std::max(0.05, width / height);
}

bool fileExists(const std::filesystem::path& file) {
    std::error_code error;
    // With the error_code overload an inaccessible path gives false instead of an exception. A
    // directory gives false too.
    return std::filesystem::is_regular_file(file, error);
}

}  // namespace

CanvasPictureLoader::CanvasPictureLoader(const TimelineEditorStore& store) : m_store(store) {}

CanvasPictureLoader::~CanvasPictureLoader() = default;

// Only PackagePathError becomes an empty result with a log entry; other exceptions reach the
// caller.
std::optional<std::filesystem::path> CanvasPictureLoader::resolved(
    const std::string& relativePath) const {
    try {
        return resolvePackagePath(m_store.project().packageURL, relativePath);
    } catch (const PackagePathError& error) {
        timelineEditorStoreLog().error("Canvas picture {} refused: {}", relativePath, error.what());
        return std::nullopt;
    }
}

std::optional<QImage> CanvasPictureLoader::decoded(const std::string& relativePath) const {
    const auto file = resolved(relativePath);
    if (!file) return std::nullopt;
    // The full path is the key, so the same relative path in another package does not find this
    // picture. Once stored, a picture is returned without looking at the file again.
    const std::string key = file->string();
    if (auto it = m_decoded.find(key); it != m_decoded.end()) return it->second;
    // By content, as the export reads it: an SVG named like a PNG must not draw other files.
    std::optional<QImage> image =
        AnnotationRenderer::loadPackagePicture(m_store.project().packageURL, relativePath);
    // Failures are not kept: a file still being copied decodes on a later paint.
    if (!image || image->isNull()) return std::nullopt;
    *image = image->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Stored after the conversion, so later calls get the premultiplied format without repeating
    // it. QImage shares its pixels, so these copies are cheap.
    m_decoded.emplace(key, *image);
    return image;
}

std::optional<std::filesystem::path> CanvasPictureLoader::visualAssetURL(
    const TimelineVisualAssetLibraryItem& item) const {
    return resolved(item.relativePath);
}

std::optional<QImage> CanvasPictureLoader::visualAssetImage(
    const TimelineVisualAssetLibraryItem& item) const {
    if (item.isSVG()) return std::nullopt;
    return decoded(item.relativePath);
}

// The width and height matter only for an SVG; a raster picture comes back in its own pixel size.
std::optional<QImage> CanvasPictureLoader::visualAssetPicture(
    const TimelineVisualAssetLibraryItem& item, double width, double height) const {
    if (!item.isSVG()) return visualAssetImage(item);
    const auto url = visualAssetURL(item);
    return url ? renderSVGImage(*url, width, height) : std::nullopt;
}

// Decoded pixels are preferred, then the size an SVG states, then the size recorded in the item,
// so there is a result even when the file cannot be read.
double CanvasPictureLoader::visualAssetAspectRatio(
    const TimelineVisualAssetLibraryItem& item) const {
    if (auto image = visualAssetImage(item); image && image->width() > 0 && image->height() > 0)
        return aspectOf(image->width(), image->height());
    if (item.isSVG()) {
        if (auto url = visualAssetURL(item))
            if (auto size = svgFileSize(*url); size && size->width > 0 && size->height > 0)
                return aspectOf(size->width, size->height);
    }
    // The size measured at import; absent or tiny sides count as 1.
    auto side = [](const std::optional<std::int64_t>& value) {
        return value && *value >= 2 ? static_cast<double>(*value) : 1.0;
    };
    // A recorded 300 by 600 gives 0.5, and with both sides absent the result is 1.
    return aspectOf(side(item.pixelWidth), side(item.pixelHeight));
}

bool CanvasPictureLoader::hasVisualAssetPicture(const TimelineVisualAssetLibraryItem& item) const {
    // An SVG shows a transparent placeholder until (or unless) it is rasterised.
    return item.isSVG() || visualAssetImage(item).has_value();
}

std::optional<std::filesystem::path> CanvasPictureLoader::watermarkImageURL(
    const TimelineWatermarkSettings& settings) const {
    if (!settings.imageAssetPath || settings.imageAssetPath->empty()) return std::nullopt;
    return resolved(*settings.imageAssetPath);
}

std::optional<QImage> CanvasPictureLoader::watermarkImage(
    const TimelineWatermarkSettings& settings) const {
    // The settings hold only a path, so the extension decides what counts as an SVG here, where
    // library items are asked through isSVG().
    if (!settings.imageAssetPath || settings.imageAssetPath->empty() ||
        hasSVGPathExtension(*settings.imageAssetPath))
        return std::nullopt;
    return decoded(*settings.imageAssetPath);
}

std::optional<QImage> CanvasPictureLoader::watermarkPicture(
    const TimelineWatermarkSettings& settings, double width, double height) const {
    if (!settings.imageAssetPath || !hasSVGPathExtension(*settings.imageAssetPath))
        return watermarkImage(settings);
    const auto url = watermarkImageURL(settings);
    return url ? renderSVGImage(*url, width, height) : std::nullopt;
}

double CanvasPictureLoader::watermarkImageAspectRatio(
    const TimelineWatermarkSettings& settings) const {
    if (settings.imageAssetPath && hasSVGPathExtension(*settings.imageAssetPath)) {
        if (auto url = watermarkImageURL(settings); url && fileExists(*url))
            if (auto size = svgFileSize(*url); size && size->width > 0 && size->height > 0)
                return aspectOf(size->width, size->height);
    }
    // An SVG without a usable size also arrives here, but watermarkImage() returns nothing for its
    // extension, so its ratio becomes 1.
    if (auto image = watermarkImage(settings); image && image->width() >= 1 && image->height() >= 1)
        return aspectOf(image->width(), image->height());
    return 1;
}

bool CanvasPictureLoader::hasWatermarkImage(const TimelineWatermarkSettings& settings) const {
    if (!settings.imageAssetPath || settings.imageAssetPath->empty()) return false;
    // A raster watermark counts only if it decodes, whereas for an SVG it is enough that the path
    // resolves to a regular file; its content is not examined.
    if (!hasSVGPathExtension(*settings.imageAssetPath)) return watermarkImage(settings).has_value();
    const auto url = watermarkImageURL(settings);
    return url && fileExists(*url);
}

}  // namespace vexelo

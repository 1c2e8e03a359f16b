/*
 * Decodes the library's pictures and the watermark logo into bitmaps for one output size. For each
 * library item, loadVisualAssetImages takes a pixel size from visualAssetRenderSize and passes it
 * to loadVisualAssetImage, which branches into an SVG path and a raster path. Boxes of library
 * items are fitted with the aspect of the stored pixel sides, while the aspect returned with an
 * SVG comes from the file's own text where that can be read. No state is kept between calls, and a
 * picture that does not decode comes back as an empty result.
 */
#include "Vexelo/Export/Setup/ExportVisualAssetImages.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "Vexelo/Export/Setup/ExportOutputSize.h"
#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Foundation/PackagePath.h"
#include "Vexelo/Foundation/UTF8.h"
#include "Vexelo/Model/SVGIntrinsicSize.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineVisualAsset.h"
#include "Vexelo/Rendering/Overlays/VisualAssetImageLoading.h"

namespace vexelo::TimelineExporter {

namespace {

// Floor for width / height, so that a very tall picture cannot give a ratio near zero: 10 × 1000
// is 0.01 and becomes 0.05.
constexpr double minimumAssetAspect = 0.05;
// An SVG's text is small; a larger file is not measured.
constexpr std::size_t maximumSVGTextSize = std::size_t{16} << 20;

// A side that is missing or below 2 counts as 1, which keeps zero out of the division: 300 ×
// unknown gives 300, and unknown × 1000 gives 0.001, raised to 0.05.
double itemPixelAspect(const TimelineVisualAssetLibraryItem& item) {
    const auto side = [](const std::optional<std::int64_t>& v) {
        return v && *v >= 2 ? static_cast<double>(*v) : 1.0;
    };
    return std::max(side(item.pixelWidth) / side(item.pixelHeight), minimumAssetAspect);
}

// Width / height of the SVG's own size, or nothing when the file cannot be read inside the
// package, is not UTF-8 or states no usable size.
std::optional<double> svgFileAspect(const TimelineProject& project,
                                    const std::string& relativePath) {
    std::string text;
    // Resolving the path and reading the file both sit inside the try, so a refused path ends like
    // an unreadable file and the caller's value_or supplies the aspect.
    try {
        text =
            readFileText(resolvePackagePath(project.packageURL, relativePath), maximumSVGTextSize);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!isValidUTF8(text)) return std::nullopt;
    const std::optional<SVGSize> size = svgIntrinsicSize(text);
    if (!size) return std::nullopt;
    // A height of 1 or less divides as 1, so 200 × 0.5 gives 200, not 400, and a zero height is
    // never a divisor.
    const double aspect = size->height > 1 ? size->width / size->height : size->width;
    if (!std::isfinite(aspect)) return std::nullopt;
    return aspect;
}

// The pixel side for a fitted extent; never beyond what an export may allocate.
double renderPixelSide(double extent) {
    if (!(extent > 1)) return 1;  // also NaN
    // Rounds up so that a box with a fractional side is still covered: 240.2 becomes 241. An
    // infinite extent stays infinite through ceil and ends at the limit.
    return std::min(std::ceil(extent), static_cast<double>(maximumExportPixelSide));
}

// Pixel extents of `frame` fitted with `aspect` on a width × height output.
CanvasSize fittedPixelExtent(const TimelineNormalizedRect& frame, double aspect, double width,
                             double height) {
    const TimelineNormalizedRect fitted = aspectFitRect(frame, aspect, width, height);
    // The fitted sides are fractions of the output, so 0.25 of a 1920 wide output is 480 pixels. A
    // negative side counts by its size.
    return {std::abs(fitted.width * width), std::abs(fitted.height * height)};
}

// A file of the package decoded at its own size (an SVG in disguise is drawn at `fallback`).
LoadedExportImage loadRasterImage(const TimelineProject& project,
                                  const TimelineVisualAssetLibraryItem& file, CanvasSize fallback) {
    std::optional<QImage> image = AnnotationRenderer::loadVisualAssetImage(
        project.packageURL, file, fallback.width, fallback.height);
    if (!image || image->isNull()) return {};
    // The aspect is measured on the decoded bitmap, so the sides stored in the library entry do
    // not matter here. Both sides are read before the return moves the image away.
    const double w = image->width();
    const double h = image->height() < 2 ? 1.0 : image->height();
    return {std::move(image), std::max(w / h, minimumAssetAspect)};
}

std::string lowercasedExtension(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

}  // namespace

VisualAssetImages loadVisualAssetImages(const TimelineProject& project, double width,
                                        double height) {
    VisualAssetImages images;
    for (const TimelineVisualAssetLibraryItem& item : project.visualAssetLibrary) {
        const CanvasSize size = visualAssetRenderSize(item, project, width, height);
        LoadedExportImage loaded = loadVisualAssetImage(item, project, size);
        if (!loaded.image) continue;
        // When two items share an id, the later one that decodes replaces the earlier.
        images.insert_or_assign(
            item.id, CachedVisualAssetImage{std::move(*loaded.image), loaded.aspectRatio});
    }
    return images;
}

CanvasSize visualAssetRenderSize(const TimelineVisualAssetLibraryItem& item,
                                 const TimelineProject& project, double width, double height) {
    const CanvasSize outputSize{width > 1 ? width : 1.0, height > 1 ? height : 1.0};
    // Sizing relies on the stored sides alone, so no file is opened for it.
    const double aspect = itemPixelAspect(item);
    double largestWidth = 0;
    double largestHeight = 0;
    bool placed = false;
    for (const TimelineVisualAsset& asset : project.visualAssets) {
        if (asset.assetID != item.id) continue;
        placed = true;
        const CanvasSize extent = fittedPixelExtent(asset.frame, aspect, width, height);
        // Each maximum on its own; a comparison also passes over NaN.
        if (extent.width > largestWidth) largestWidth = extent.width;
        if (extent.height > largestHeight) largestHeight = extent.height;
    }
    // Placements whose boxes are all empty or NaN leave a maximum at 0 and are treated like an
    // item that is not placed.
    if (!placed || !(largestWidth > 0 && largestHeight > 0)) return outputSize;
    return {renderPixelSide(largestWidth), renderPixelSide(largestHeight)};
}

LoadedExportImage loadVisualAssetImage(const TimelineVisualAssetLibraryItem& item,
                                       const TimelineProject& project, CanvasSize pixelSize) {
    if (!item.isSVG()) return loadRasterImage(project, item, pixelSize);
    std::optional<QImage> image = AnnotationRenderer::loadVisualAssetImage(
        project.packageURL, item, pixelSize.width, pixelSize.height);
    if (!image || image->isNull()) return {};
    // The SVG's text is read only once the picture has been drawn, so a file that fails to draw is
    // not measured.
    const double aspect = svgFileAspect(project, item.relativePath).value_or(itemPixelAspect(item));
    return {std::move(image), std::max(aspect, minimumAssetAspect)};
}

LoadedExportImage loadWatermarkImage(const TimelineProject& project, double width, double height) {
    const TimelineWatermarkSettings& watermark = project.watermarkSettings;
    if (!watermark.isEnabled || !watermark.imageAssetPath || watermark.imageAssetPath->empty())
        return {};
    // The settings hold just a path, so a library item with its other fields at their defaults is
    // made to reuse the same loaders.
    TimelineVisualAssetLibraryItem file;
    file.relativePath = *watermark.imageAssetPath;
    // The extension alone decides here, ignoring case. Any other file takes the raster path, with
    // the output size as its fallback.
    if (lowercasedExtension(file.relativePath) != "svg")
        return loadRasterImage(project, file, {width, height});

    // The aspect is needed before drawing, because the watermark's box is fitted with it to get
    // the pixel size. An SVG without a usable size counts as square.
    const double aspect = svgFileAspect(project, file.relativePath).value_or(1.0);
    const CanvasSize extent = fittedPixelExtent(watermark.frame, aspect, width, height);
    std::optional<QImage> image = AnnotationRenderer::loadVisualAssetImage(
        project.packageURL, file, renderPixelSide(extent.width), renderPixelSide(extent.height));
    if (!image || image->isNull()) return {};
    return {std::move(image), aspect};
}

}  // namespace vexelo::TimelineExporter

#include "Vexelo/TimelineEditor/Import/TimelineVisualAssetImport.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>

#include "Vexelo/Foundation/Date.h"
#include "Vexelo/Foundation/PackageFile.h"
#include "Vexelo/Foundation/PackagePath.h"
#include "Vexelo/Foundation/UTF8.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Model/TimelineAnnotationAnimation.h"
#include "Vexelo/TimelineEditor/Import/RasterImagePixelSize.h"
#include "Vexelo/TimelineEditor/Import/SVGIntrinsicSize.h"
#include "Vexelo/TimelineEditor/Import/TextEncoding.h"
#include "Vexelo/TimelineEditor/Import/TimelineMediaImport.h"
#include "Vexelo/TimelineEditor/Import/UniformType.h"

namespace vexelo {

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t placedVisualAssetZOrder = 110;

std::string lowercasedASCII(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::optional<std::string> readWholeFile(const fs::path& file) {
    try {
        return readFileText(file);
    } catch (const FileError&) {
        return std::nullopt;
    }
}

}  // namespace

std::string visualAssetContentTypeIdentifier(const fs::path& file) {
    try {
        if (const std::optional<UniformType> type = contentTypeOfFile(file))
            return type->identifier();
    } catch (...) {
        // Unreadable: the name decides.
    }
    if (const std::optional<UniformType> type =
            UniformType::fromFilenameExtension(filenameExtension(file), UniformType::data()))
        return type->identifier();
    return UniformType::png().identifier();
}

std::optional<VisualAssetPixelSize> visualAssetPixelSize(const fs::path& copy,
                                                         const std::string& contentTypeIdentifier) {
    const bool isSVG = lowercasedASCII(filenameExtension(copy)) == "svg" ||
                       lowercasedASCII(contentTypeIdentifier).find("svg") != std::string::npos;
    if (isSVG) {
        std::error_code error;
        if (!fs::exists(copy, error)) return std::nullopt;
        const std::optional<std::string> text = readWholeFile(copy);
        if (!text || !isValidUTF8(*text)) return std::nullopt;
        const std::optional<SVGSize> size = svgIntrinsicSize(*text);
        if (!size) return std::nullopt;
        return VisualAssetPixelSize{size->width, size->height};
    }
    const std::optional<RasterPixelSize> size = rasterImagePixelSize(copy);
    if (!size) return std::nullopt;
    return VisualAssetPixelSize{static_cast<double>(size->width),
                                static_cast<double>(size->height)};
}

TimelineNormalizedRect visualAssetDefaultFrame(double aspectRatio) {
    double width = 0.24, height = 0.42;
    if (aspectRatio > 0.05) {
        width = aspectRatio >= 1 ? 0.34 : 0.24;
        height = std::min(width / aspectRatio, 0.42);
    }
    const auto centred = [](double size) {
        return std::min(1 - size, std::max(0.0, 0.5 - size / 2));
    };
    return TimelineNormalizedRect{centred(width), centred(height), width, height};
}

std::vector<TimelineVisualAssetLibraryItem> importVisualAsset(TimelineEditorStore& store,
                                                              const std::vector<fs::path>& files,
                                                              bool placeOnTimeline) {
    if (files.empty()) return {};
    const fs::path packageURL = store.project().packageURL;
    createPackageFolder(packageURL, "assets");

    const std::vector<UniformType> pictureTypes = {UniformType::png(), UniformType::jpeg(),
                                                   UniformType::gif(), UniformType::webP(),
                                                   UniformType::svg()};
    std::vector<TimelineVisualAssetLibraryItem> added;
    for (const fs::path& file : files) {
        if (!urlConformsToAnyContentType(file, pictureTypes)) continue;

        const std::string copyName = fmt::format("visual-asset-{}.{}", Uuid::random().uuidString(),
                                                 copyExtension(file, "png"));
        const std::string relativePath = "assets/" + copyName;
        const fs::path copy = resolvePackagePath(packageURL, relativePath);
        copyFileNeverOverwriting(file, packageURL, relativePath);

        TimelineVisualAssetLibraryItem item;
        item.id = Uuid::random();
        // File names are bytes; a project holds only UTF-8 text.
        item.originalFilename = validUTF8(file.filename().string());
        item.relativePath = relativePath;
        item.contentTypeIdentifier = visualAssetContentTypeIdentifier(file);
        // A picture whose size cannot be read is kept without one and placed square.
        if (const auto size = visualAssetPixelSize(copy, item.contentTypeIdentifier)) {
            const auto width = roundedPixelCount(size->width);
            const auto height = roundedPixelCount(size->height);
            if (width && height) {
                item.pixelWidth = width;
                item.pixelHeight = height;
            }
        }
        item.importedAt = Date::now();
        store.apply(TimelineEditOperation::AddVisualAssetLibraryItem{.value = item});
        added.push_back(item);

        if (placeOnTimeline) {
            double aspectRatio = 1;
            if (item.pixelWidth && item.pixelHeight)
                aspectRatio = static_cast<double>(std::max<std::int64_t>(*item.pixelWidth, 1)) /
                              static_cast<double>(std::max<std::int64_t>(*item.pixelHeight, 1));
            aspectRatio = std::max(aspectRatio, 0.05);
            const double playhead = store.project().playhead;
            TimelineVisualAsset asset;
            asset.id = Uuid::random();
            asset.assetID = item.id;
            asset.startTime = playhead;
            asset.endTime =
                std::max(std::min(playhead + 3.0, store.project().duration), playhead + 0.1);
            asset.frame = visualAssetDefaultFrame(aspectRatio);
            asset.entranceAnimation = TimelineAnnotationAnimation::defaultFade();
            asset.exitAnimation = TimelineAnnotationAnimation::defaultFade();
            asset.zOrder = placedVisualAssetZOrder;
            store.apply(TimelineEditOperation::AddVisualAsset{.value = asset});
        }
    }
    return added;
}

}  // namespace vexelo

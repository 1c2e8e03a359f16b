#pragma once

// The pictures of the preview canvas: visual assets and the watermark's logo, read from the
// project package through the package path resolver (a path leading out of the package is
// refused and logged). Raster files are decoded once and kept; SVG files are rasterised at the
// size they are shown. Main thread.

#include <QImage>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>

#include "Vexelo/Editor/Canvas/CanvasPictureInfo.h"

namespace vexelo {

class TimelineEditorStore;
struct TimelineVisualAssetLibraryItem;
struct TimelineWatermarkSettings;

class CanvasPictureLoader : public CanvasPictureInfo {
public:
    // `store` gives the package folder and must outlive the loader.
    explicit CanvasPictureLoader(const TimelineEditorStore& store);
    ~CanvasPictureLoader() override;

    double visualAssetAspectRatio(const TimelineVisualAssetLibraryItem& item) const override;
    bool hasVisualAssetPicture(const TimelineVisualAssetLibraryItem& item) const override;
    bool hasWatermarkImage(const TimelineWatermarkSettings& settings) const override;
    double watermarkImageAspectRatio(const TimelineWatermarkSettings& settings) const override;

    // The item's file inside the package; none when its path is refused.
    std::optional<std::filesystem::path> visualAssetURL(
        const TimelineVisualAssetLibraryItem& item) const;
    // The decoded picture of a raster item; none for an SVG item or a file that does not decode.
    std::optional<QImage> visualAssetImage(const TimelineVisualAssetLibraryItem& item) const;
    // What to draw for the item at width × height pixels: the decoded raster picture, or the
    // SVG rasterised at that size; none while there is nothing to draw.
    std::optional<QImage> visualAssetPicture(const TimelineVisualAssetLibraryItem& item,
                                             double width, double height) const;

    // The logo's file inside the package; none without a path or when it is refused.
    std::optional<std::filesystem::path> watermarkImageURL(
        const TimelineWatermarkSettings& settings) const;
    // The decoded raster logo; none for an SVG logo.
    std::optional<QImage> watermarkImage(const TimelineWatermarkSettings& settings) const;
    std::optional<QImage> watermarkPicture(const TimelineWatermarkSettings& settings, double width,
                                           double height) const;

private:
    std::optional<std::filesystem::path> resolved(const std::string& relativePath) const;
    std::optional<QImage> decoded(const std::string& relativePath) const;

    const TimelineEditorStore& m_store;
    // Decoded raster files by path. Imported files get fresh names, so a path's content does
    // not change while the package is open.
    mutable std::unordered_map<std::string, QImage> m_decoded;
};

}  // namespace vexelo

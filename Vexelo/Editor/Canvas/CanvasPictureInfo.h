#pragma once

// What the preview canvas needs to know of the pictures it shows, answered by whoever decodes
// them (the preview's image loading), so the layers here stay free of image code.

namespace vexelo {

struct TimelineVisualAssetLibraryItem;
struct TimelineWatermarkSettings;

class CanvasPictureInfo {
public:
    virtual ~CanvasPictureInfo() = default;

    // Width ÷ height of the item's picture, at least 0.05.
    virtual double visualAssetAspectRatio(const TimelineVisualAssetLibraryItem& item) const = 0;
    // Whether the item has something to draw and grab: an SVG always has (a transparent
    // placeholder until it is rasterised), any other picture only when it decodes.
    virtual bool hasVisualAssetPicture(const TimelineVisualAssetLibraryItem& item) const = 0;
    // Whether the watermark's logo can be shown.
    virtual bool hasWatermarkImage(const TimelineWatermarkSettings& settings) const = 0;
    // Width ÷ height of the logo, at least 0.05; 1 when no size is known.
    virtual double watermarkImageAspectRatio(const TimelineWatermarkSettings& settings) const = 0;
};

}  // namespace vexelo

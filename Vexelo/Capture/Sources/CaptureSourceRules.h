#pragma once

// Which displays and windows the source list offers, and how large their thumbnails are.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Capture/Sources/CaptureSourcePlatform.h"

namespace vexelo {

// Displays under 200 points either way are dropped; each is titled by its screen's name or by
// its position among all displays.
std::vector<CaptureSourceItem> captureDisplayItems(const ShareableContent& content,
                                                   const std::vector<ScreenDescription>& screens);

struct CaptureWindowLookups {
    std::function<std::optional<bool>(const ShareableWindow&)> isWindowMinimized;
    std::function<bool(std::uint32_t)> windowServerKnows;
};

std::vector<CaptureSourceItem> captureWindowItems(const ShareableContent& content,
                                                  const std::vector<ScreenDescription>& screens,
                                                  const std::string& ownBundleIdentifier,
                                                  const CaptureWindowLookups& lookups);
// The titled windows of other applications that are left out of the list because they are
// minimised, so that an agent asking for one can be told why it is not there.
std::vector<CaptureSourceItem> minimizedWindowItems(const ShareableContent& content,
                                                    const std::string& ownBundleIdentifier,
                                                    const CaptureWindowLookups& lookups);

// The filter of a source in fresh content; nothing when the content lacks it.
std::optional<CaptureContentFilter> captureContentFilter(const ShareableContent& content,
                                                         CaptureSourceType source,
                                                         const std::string& ownBundleIdentifier);

struct ThumbnailPixelSize {
    int width = 1;
    int height = 1;
    bool operator==(const ThumbnailPixelSize&) const = default;
};

// At most 260 pixels wide, never enlarged, never below 1 × 1.
ThumbnailPixelSize thumbnailPixelSize(const CaptureSourceRect& frame);

}  // namespace vexelo

#pragma once

// Rasterises SVG files with QtSvg (no scripts, no network) and keeps every result for the life of
// the process, so many views or frames of one file at one pixel size cost one rendering.

#include <QByteArray>
#include <QImage>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace vexelo {

// The whole pixel size a request for width × height is rendered at: each side raised to the next
// whole pixel and at least 1. A side that is not a number counts as 1 and a huge one is held at
// svgMaximumPixelSide, so no request reaches an unbounded allocation.
struct SVGPixelSize {
    int width = 1;
    int height = 1;

    bool operator==(const SVGPixelSize&) const = default;
};

inline constexpr int svgMaximumPixelSide = 16384;

SVGPixelSize svgPixelSize(double width, double height);

// The cache key of a file at a pixel size: the path, "|", the width, "x", the height.
std::string svgImageCacheKey(const std::filesystem::path& file, SVGPixelSize size);

// True, with the reason, when the SVG text would make the renderer read another file (a picture
// that is not a data: URL, a style sheet) or is not well-formed XML. Such files are not drawn:
// an asset must not show what lies elsewhere on the disk.
bool svgReferencesOutsideFiles(const QByteArray& bytes, std::string& failure);

// SVG text drawn over a transparent picture of `size`, as renderSVGImage draws a file, without the
// file checks and the cache. Nothing when the text is not an SVG drawing.
std::optional<QImage> renderSVGBytes(const QByteArray& bytes, SVGPixelSize size);

// The file drawn over a transparent W × H picture (premultiplied ARGB, device pixel ratio 1):
// the drawing's viewBox fills the picture, keeping its aspect ratio and centred unless the root
// asks for preserveAspectRatio="none". Nothing when the file cannot be read, is not UTF-8 text
// or is not an SVG drawing, or when it names other files; failures are not cached, so the next
// request tries again. Safe to call from any thread; two overlapping requests for one key both
// render and the later result replaces the earlier in the cache.
std::optional<QImage> renderSVGImage(const std::filesystem::path& file, double width,
                                     double height);

// The process-wide cache that renderSVGImage fills. Never emptied.
namespace svgImageCache {

std::optional<QImage> find(const std::string& key);
std::size_t count();

}  // namespace svgImageCache

}  // namespace vexelo

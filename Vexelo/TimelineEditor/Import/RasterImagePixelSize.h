#pragma once

// The pixel size of a PNG, JPEG, GIF or WebP file, read from its header without decoding the
// picture. For an animation it is the canvas size.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace vexelo {

struct RasterPixelSize {
    std::int64_t width = 0;
    std::int64_t height = 0;

    bool operator==(const RasterPixelSize&) const = default;
};

// None when the file cannot be read, is of another format, or its header is damaged or gives a
// zero size. The format is told from the bytes, not the name.
std::optional<RasterPixelSize> rasterImagePixelSize(const std::filesystem::path& file);

}  // namespace vexelo

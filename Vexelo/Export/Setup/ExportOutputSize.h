#pragma once

// The size of the exported movie and the upright size of a recorded video stream.

#include <filesystem>
#include <optional>

#include "Vexelo/Model/TimelineGeometryPrimitives.h"

namespace vexelo {

struct TimelineExportSettings;
struct MediaVideoStreamInfo;

namespace TimelineExporter {

// The largest side, in pixels, an export or one of its pictures is given; anything larger is
// refused before it reaches an encoder or an allocation.
inline constexpr int maximumExportPixelSide = 16384;

// The nominal output size in pixels, unrounded. `sourceWidth` and `sourceHeight` are the
// primary recording's upright size (used by the "source" preset only), `aspectRatio` the
// output's width / height (0.1 wherever it is 0.1 or less). Expects finite numbers.
CanvasSize outputSize(const TimelineExportSettings& settings, double sourceWidth,
                      double sourceHeight, double aspectRatio);

// A pixel count as every export size is made: rounded to the nearest integer (halves away from
// zero), at least 2, lowest bit cleared. Nothing for a value that is not finite or would exceed
// maximumExportPixelSide, so no such value reaches an integer cast.
std::optional<int> evenPixelCount(double value);

// The display size of a video stream: its stored size turned by its display rotation (the
// bounding box of the turned rectangle), so a portrait recording reports its upright size.
CanvasSize orientedNaturalSize(const MediaVideoStreamInfo& stream);
// The same for the first video stream of a movie file; nothing when it has none. Throws
// MediaFileError when the file cannot be opened or read.
std::optional<CanvasSize> orientedNaturalSize(const std::filesystem::path& movie);

}  // namespace TimelineExporter

}  // namespace vexelo

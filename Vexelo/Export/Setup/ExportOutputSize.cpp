/*
 * Works out pixel sizes for the export: the nominal output size, a side made fit for an encoder,
 * and a video stream's size after its rotation. The sizes come out as unrounded doubles, and
 * evenPixelCount is the step that turns one side into a usable integer.
 */
#include "Vexelo/Export/Setup/ExportOutputSize.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Vexelo/Model/TimelineExportSettings.h"
#include "Vexelo/Model/TimelineOutputGeometry.h"
#include "Vexelo/Platform/MediaFileProbe.h"

namespace vexelo::TimelineExporter {

CanvasSize outputSize(const TimelineExportSettings& settings, double sourceWidth,
                      double sourceHeight, double aspectRatio) {
    return exportResolutionSize(settings, aspectRatio, {sourceWidth, sourceHeight});
}

std::optional<int> evenPixelCount(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    // The limit is tested after rounding, so 16384.4 passes as 16384. 1081 becomes 1080 once its
    // lowest bit is cleared, and 0.3 or a negative value becomes 2.
    const double rounded = std::max(std::round(value), 2.0);
    if (rounded > maximumExportPixelSide) return std::nullopt;
    return static_cast<int>(rounded) & ~1;
}

CanvasSize orientedNaturalSize(const MediaVideoStreamInfo& stream) {
    const double w = stream.width;
    const double h = stream.height;
    // fmod keeps the sign, so -90 stays -90 here and becomes 270 below. A rotation that is not
    // finite gives NaN, and the stored size is returned.
    double degrees = std::fmod(stream.rotationDegrees, 360.0);
    if (!std::isfinite(degrees)) return {w, h};
    if (degrees < 0) degrees += 360;
    // Quarter turns exactly, so a portrait recording is not off by a rounding error.
    if (degrees == 90 || degrees == 270) return {h, w};
    if (degrees == 0 || degrees == 180) return {w, h};
    const double radians = degrees * std::numbers::pi / 180;
    const double c = std::abs(std::cos(radians));
    const double s = std::abs(std::sin(radians));
    // 1920 × 1080 turned by 45° needs (1920 + 1080) × 0.7071, about 2121, on both sides.
    return {w * c + h * s, w * s + h * c};
}

std::optional<CanvasSize> orientedNaturalSize(const std::filesystem::path& movie) {
    const MediaFileInfo info = probeMediaFile(movie);
    if (info.videoStreams.empty()) return std::nullopt;
    return orientedNaturalSize(info.videoStreams.front());
}

}  // namespace vexelo::TimelineExporter

#include "Vexelo/Export/Setup/ExportOutputSize.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Vexelo/Model/TimelineExportSettings.h"
#include "Vexelo/Platform/MediaFileProbe.h"

namespace vexelo::TimelineExporter {

namespace {

// An aspect preset puts its line count on the shorter side.
CanvasSize shorterSideOutput(double aspect, double lines) {
    if (aspect >= 1) return {lines * aspect, lines};
    return {lines, lines / aspect};
}

double customSide(const std::optional<int>& side) {
    return side && *side >= 16 ? static_cast<double>(*side) : 16.0;
}

}  // namespace

CanvasSize outputSize(const TimelineExportSettings& settings, double sourceWidth,
                      double sourceHeight, double aspectRatio) {
    const double r = aspectRatio > 0.1 ? aspectRatio : 0.1;
    using P = TimelineExportResolutionPreset;
    switch (settings.resolutionPreset) {
        case P::source: {
            // The smallest box of the output's aspect that holds the whole source.
            const double w = std::max(sourceWidth, 2.0);
            const double h = std::max(sourceHeight, 2.0);
            if (r >= w / h) return {r * h, h};
            return {w, w / r};
        }
        case P::aspect720p:
            return shorterSideOutput(r, 720);
        case P::aspect1080p:
            return shorterSideOutput(r, 1080);
        case P::aspect1440p:
            return shorterSideOutput(r, 1440);
        case P::aspect2160p:
            return shorterSideOutput(r, 2160);
        case P::fixed1920x1080:
            return {1920, 1080};
        case P::fixed1280x720:
            return {1280, 720};
        case P::fixed1080x1920:
            return {1080, 1920};
        case P::fixed720x1280:
            return {720, 1280};
        case P::fixed1440x1080:
            return {1440, 1080};
        case P::fixed1080x1080:
            return {1080, 1080};
        case P::custom:
            return {customSide(settings.customWidth), customSide(settings.customHeight)};
    }
    return shorterSideOutput(r, 1080);
}

std::optional<int> evenPixelCount(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double rounded = std::max(std::round(value), 2.0);
    if (rounded > maximumExportPixelSide) return std::nullopt;
    return static_cast<int>(rounded) & ~1;
}

CanvasSize orientedNaturalSize(const MediaVideoStreamInfo& stream) {
    const double w = stream.width;
    const double h = stream.height;
    double degrees = std::fmod(stream.rotationDegrees, 360.0);
    if (!std::isfinite(degrees)) return {w, h};
    if (degrees < 0) degrees += 360;
    // Quarter turns exactly, so a portrait recording is not off by a rounding error.
    if (degrees == 90 || degrees == 270) return {h, w};
    if (degrees == 0 || degrees == 180) return {w, h};
    const double radians = degrees * std::numbers::pi / 180;
    const double c = std::abs(std::cos(radians));
    const double s = std::abs(std::sin(radians));
    return {w * c + h * s, w * s + h * c};
}

std::optional<CanvasSize> orientedNaturalSize(const std::filesystem::path& movie) {
    const MediaFileInfo info = probeMediaFile(movie);
    if (info.videoStreams.empty()) return std::nullopt;
    return orientedNaturalSize(info.videoStreams.front());
}

}  // namespace vexelo::TimelineExporter

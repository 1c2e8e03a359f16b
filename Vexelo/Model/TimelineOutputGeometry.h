#pragma once

// Geometry the preview, the exporter, the reducer and the inspectors must compute identically.
// TimelineProject.outputAspectRatio and exportRenderSize are members of TimelineProject, the
// content frame and shadow offset members of TimelineBackgroundSettings.

#include <optional>
#include <string_view>

#include "Vexelo/Foundation/Enum.h"
#include "Vexelo/Model/RecordingVocabulary.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"

namespace vexelo {

enum class TimelineOutputAspectPreset { source, ratio16x9, ratio9x16, ratio4x3, ratio1x1, custom };

template <>
struct EnumTraits<TimelineOutputAspectPreset> {
    static constexpr std::string_view name = "TimelineOutputAspectPreset";
    static constexpr EnumCase<TimelineOutputAspectPreset> cases[] = {
        {TimelineOutputAspectPreset::source, "source"},
        {TimelineOutputAspectPreset::ratio16x9, "ratio16x9"},
        {TimelineOutputAspectPreset::ratio9x16, "ratio9x16"},
        {TimelineOutputAspectPreset::ratio4x3, "ratio4x3"},
        {TimelineOutputAspectPreset::ratio1x1, "ratio1x1"},
        {TimelineOutputAspectPreset::custom, "custom"},
    };
};

// The largest size of `aspectRatio` (clamped to 0.1…10) inside a box of at least 1 × 1.
CanvasSize aspectFitSize(double boxWidth, double boxHeight, double aspectRatio);

struct TimelineExportSettings;

// The render size of the export settings' resolution preset for an output of `aspectRatio`
// (taken as at least 0.1): the source preset widens or heightens the source (each side at least 2)
// to that ratio, never shrinking it.
CanvasSize exportResolutionSize(const TimelineExportSettings& settings, double aspectRatio,
                                CanvasSize source);

// Linear interpolation with progress clamped to 0…1.
CanvasRect interpolateRect(const CanvasRect& start, const CanvasRect& end, double progress);

// Normalised centre (y downward) of a 16:9 picture-in-picture box of `size` (a fraction of the
// longer output side) in a corner, `margin` away from the edges.
CanvasPoint webcamCornerCenter(RecordingWebcamPosition corner, double size,
                               double outputAspectRatio, double margin);

// Corner radius in canvas units; `cornerRadiusValue` is a percentage of half the frame width.
double webcamCornerRadius(std::string_view shape, double cornerRadiusValue,
                          const CanvasRect& pipFrame);

// A square region inside the frame around a normalised centre for a zoom factor.
TimelineNormalizedRect zoomRegionRect(double centerX, double centerY, double zoom);

}  // namespace vexelo

#pragma once

// Small helpers behind the webcam-layout, watermark and background edits: the layout lane's
// track and corner names, the sanitised watermark, gradient stops and procedural wallpaper
// palettes.

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "Vexelo/Model/TimelineBackgroundSettings.h"
#include "Vexelo/Model/TimelineGeometryPrimitives.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineSubtitleSettings.h"
#include "Vexelo/Model/TimelineWallpaperPresets.h"

namespace vexelo {

// ---- Webcam layout track and corners -----------------------------------------------------

// The picture-in-picture corners, numbered as the webcam placement counts them.
enum class WebcamCorner { bottomLeft = 0, bottomRight = 1, topLeft = 2, topRight = 3 };

// Adds the "webcam_layout" track (visible, editable, source "manual") in its lane position when
// the project has no webcam-layout track; true when it added one.
bool ensureWebcamLayoutTrack(TimelineProject& project);

// "topLeft", "topRight" and "bottomLeft" name their corner; any other text is bottom right.
WebcamCorner webcamCorner(std::string_view position);

// ---- Watermark ---------------------------------------------------------------------------

// Path trimmed (blank means none), enabled only with a path, frame clamped, opacity into 0…1
// (1 when not finite).
TimelineWatermarkSettings sanitizedWatermarkSettings(const TimelineWatermarkSettings& settings);

// Width and height into 0.04…1, the origin at least 0 and so that the frame stays inside.
TimelineNormalizedRect clampedWatermarkFrame(double x, double y, double width, double height);

// ---- Gradient stops ----------------------------------------------------------------------

// The background's stops in normalised form (two from the start and end colours when empty).
std::vector<TimelineGradientStop> currentGradientStops(const TimelineProject& project);

// Stores the normalised stops and makes the start and end colours follow the outer stops.
void commitGradientStops(TimelineProject& project);

// The neighbouring pair with the widest position gap, the earlier pair on ties; none for fewer
// than two stops.
std::optional<std::pair<TimelineGradientStop, TimelineGradientStop>> widestGradientStopGap(
    const std::vector<TimelineGradientStop>& stops);

// `first` mixed towards `second` by `t` clamped to 0…1 (1 when not finite).
TimelineRGBAColor interpolatedColor(const TimelineRGBAColor& first, const TimelineRGBAColor& second,
                                    double t);

// ---- Procedural wallpaper palettes -------------------------------------------------------

// The twenty four-colour palettes the wallpaper colours step through: the built-in procedural
// wallpapers' colours in catalogue order, then eight more. Built once.
const std::vector<std::vector<TimelineRGBAColor>>& proceduralWallpaperPalettes();

// Style, seed and (clamped) colours of the preset; the preset id and animation stay as they are.
void applyProceduralWallpaperPreset(TimelineProject& project,
                                    const TimelineProceduralWallpaperPreset& preset);

// The four colours the wallpaper uses.
std::vector<TimelineRGBAColor> currentProceduralWallpaperColors(const TimelineProject& project);

// The palette after the one nearest to the current colours, wrapping after the last.
std::vector<TimelineRGBAColor> nextProceduralWallpaperPalette(const TimelineProject& project);

}  // namespace vexelo

#pragma once

// Where the setup preview card draws the source, the area highlight and the webcam overlay,
// in points of the 500 x 280 card, origin top left. The source keeps its aspect ratio inside
// the card; the webcam overlay stays inside the source's rectangle.

#include <optional>

#include "Vexelo/Capture/Sources/CaptureSourceItem.h"
#include "Vexelo/Capture/Telemetry/RecordingConfig.h"

namespace vexelo {

struct RecordingPreviewPoint {
    double x = 0;
    double y = 0;

    bool operator==(const RecordingPreviewPoint&) const = default;
};

struct RecordingPreviewSize {
    double width = 0;
    double height = 0;

    bool operator==(const RecordingPreviewSize&) const = default;
};

// The webcam overlay's stored centre, as fractions of the content rectangle.
struct RecordingPreviewWebcamFractions {
    double x = 0;
    double y = 0;
};

inline constexpr double recordingPreviewCardWidth = 500;
inline constexpr double recordingPreviewCardHeight = 280;
inline constexpr double recordingPreviewDefaultAspectRatio = 16.0 / 9.0;

class RecordingPreviewGeometry {
public:
    // `sourceRect`: the selected source's rectangle in points; none without a source.
    RecordingPreviewGeometry(const std::optional<CaptureSourceRect>& sourceRect,
                             const RecordingConfig& config);

    // 16/9 without a source or for a source of no height, else its ratio within 0.5 to 3.
    static double previewAspectRatio(const std::optional<CaptureSourceRect>& sourceRect);
    // The ratio fitted into the card, centred on the axis it does not fill.
    static CaptureSourceRect previewContentRect(double aspectRatio);
    // The area `area` (in the source's own points, source of size `source`) inside a layer of
    // `layer` size that shows the source at `aspectRatio`; at least 1 x 1.
    static CaptureSourceRect areaHighlightRect(const CaptureSourceRect& area,
                                               const RecordingPreviewSize& source,
                                               const RecordingPreviewSize& layer,
                                               double aspectRatio);

    double aspectRatio() const { return m_aspectRatio; }
    const CaptureSourceRect& contentRect() const { return m_content; }

    // The overlay's width: a share of the content's width, within 48 to 300 points.
    double webcamOverlaySize() const;
    // Half the overlay's width and height; a rounded rectangle is 16/9, the others square.
    RecordingPreviewSize webcamOverlayHalfExtent() const;
    // The centre that puts the overlay flush into a corner of the content.
    RecordingPreviewPoint defaultWebcamOverlayCenter(RecordingConfig::WebcamPosition corner) const;
    // Keeps the overlay inside the content; one too large for it stays at the top or left.
    RecordingPreviewPoint clampWebcamOverlayCenter(RecordingPreviewPoint proposed) const;
    // Where the overlay is drawn: the stored fractions when both are set, else the corner.
    RecordingPreviewPoint webcamOverlayCenter() const;
    // The fractions a drag to `location` stores; none in full-frame mode, where it does nothing.
    std::optional<RecordingPreviewWebcamFractions> moveWebcamOverlay(
        RecordingPreviewPoint location) const;

private:
    RecordingConfig::WebcamShape m_shape;
    RecordingConfig::WebcamPosition m_position;
    std::optional<double> m_positionX;
    std::optional<double> m_positionY;
    double m_size;
    bool m_fullFrame;
    double m_aspectRatio;
    CaptureSourceRect m_content;
};

}  // namespace vexelo

/*
 * Fits the selected source into the preview card once, at construction, and answers the overlay
 * questions from that stored rectangle. The ratio comes first, the content rectangle follows from
 * it, and overlay size, corner centres and clamping build on the rectangle. Drawing turns stored
 * fractions into card points; a drag runs the same clamp and turns points back into fractions. The
 * object is a snapshot, so a changed source or configuration needs a new one.
 */
#include "Vexelo/App/RecordingSetup/RecordingPreviewGeometry.h"

#include <algorithm>
#include <cmath>

namespace vexelo {

// m_content is computed from m_aspectRatio, so the class must keep declaring m_aspectRatio first:
// members initialise in declaration order.
RecordingPreviewGeometry::RecordingPreviewGeometry(
    const std::optional<CaptureSourceRect>& sourceRect, const RecordingConfig& config)
    : m_shape(config.webcamShape),
      m_position(config.webcamPosition),
      m_positionX(config.webcamPositionX),
      m_positionY(config.webcamPositionY),
      m_size(config.webcamSize),
      m_fullFrame(config.webcamFullFrame),
      m_aspectRatio(previewAspectRatio(sourceRect)),
      m_content(previewContentRect(m_aspectRatio)) {}

double RecordingPreviewGeometry::previewAspectRatio(
    const std::optional<CaptureSourceRect>& sourceRect) {
    // The negated test also catches a NaN height, which `height <= 0` would let through to the
    // division.
    if (!sourceRect || !(sourceRect->height > 0)) return recordingPreviewDefaultAspectRatio;
    return std::max(std::min(sourceRect->width / sourceRect->height, 3.0), 0.5);
}

CaptureSourceRect RecordingPreviewGeometry::previewContentRect(double aspectRatio) {
    // NaN compares false with 0.1, so it needs a test of its own.
    const double a = std::isnan(aspectRatio) || aspectRatio < 0.1 ? 0.1 : aspectRatio;
    const double h = recordingPreviewCardWidth / a;
    // Ratio 2 gives a height of 250 and a top margin of 15. 16/9 would need 281.25, more than the
    // card has, so it fills the height instead and is about 497.8 wide.
    if (h <= recordingPreviewCardHeight)
        return {0, (recordingPreviewCardHeight - h) / 2, recordingPreviewCardWidth, h};
    const double w = recordingPreviewCardHeight * a;
    return {(recordingPreviewCardWidth - w) / 2, 0, w, recordingPreviewCardHeight};
}

CaptureSourceRect RecordingPreviewGeometry::areaHighlightRect(const CaptureSourceRect& area,
                                                              const RecordingPreviewSize& source,
                                                              const RecordingPreviewSize& layer,
                                                              double aspectRatio) {
    const double w = std::max(layer.width, 1.0);
    const double h = std::max(layer.height, 1.0);
    const double a = std::max(aspectRatio, 0.1);
    CaptureSourceRect fitted;
    if (h >= w / a)
        fitted = {0, (h - w / a) / 2, w, w / a};
    else
        fitted = {(w - a * h) / 2, 0, a * h, h};
    const double sw = std::max(source.width, 1.0);
    const double sh = std::max(source.height, 1.0);
    // In a 500 x 280 layer at ratio 2 the fitted rectangle is 500 x 250 at 0, 15. The area 200 x
    // 100 at 100, 50 of a 1000 x 500 source then lands at 50, 40 with 100 x 50.
    return {fitted.x + area.x / sw * fitted.width, fitted.y + area.y / sh * fitted.height,
            std::max(area.width / sw * fitted.width, 1.0),
            std::max(area.height / sh * fitted.height, 1.0)};
}

double RecordingPreviewGeometry::webcamOverlaySize() const {
    return std::max(std::min(m_content.width * m_size, 300.0), 48.0);
}

RecordingPreviewSize RecordingPreviewGeometry::webcamOverlayHalfExtent() const {
    const double s = webcamOverlaySize();
    const bool rounded = m_shape == RecordingConfig::WebcamShape::roundedRect;
    // 9/32 is half of 9/16: an overlay 160 wide has half extents of 80 and 45.
    return {s / 2, rounded ? s * 9.0 / 32.0 : s / 2};
}

RecordingPreviewPoint RecordingPreviewGeometry::defaultWebcamOverlayCenter(
    RecordingConfig::WebcamPosition corner) const {
    const RecordingPreviewSize half = webcamOverlayHalfExtent();
    const double left = m_content.x + half.width;
    const double right = m_content.x + m_content.width - half.width;
    const double top = m_content.y + half.height;
    const double bottom = m_content.y + m_content.height - half.height;
    switch (corner) {
        case RecordingConfig::WebcamPosition::topLeft:
            return {left, top};
        case RecordingConfig::WebcamPosition::topRight:
            return {right, top};
        case RecordingConfig::WebcamPosition::bottomLeft:
            return {left, bottom};
        case RecordingConfig::WebcamPosition::bottomRight:
            return {right, bottom};
    }
    return {right, bottom};
}

RecordingPreviewPoint RecordingPreviewGeometry::clampWebcamOverlayCenter(
    RecordingPreviewPoint proposed) const {
    const RecordingPreviewSize half = webcamOverlayHalfExtent();
    const auto clampAxis = [](double value, double min, double extent, double halfExtent) {
        const double low = min + halfExtent;
        const double high = min + extent - halfExtent;
        // For an overlay larger than the content, high lies below low; raising high to low pins
        // the overlay to the top or left edge, where std::clamp would be undefined.
        return std::min(std::max(value, low), std::max(low, high));
    };
    return {clampAxis(proposed.x, m_content.x, m_content.width, half.width),
            clampAxis(proposed.y, m_content.y, m_content.height, half.height)};
}

RecordingPreviewPoint RecordingPreviewGeometry::webcamOverlayCenter() const {
    // A single stored fraction is ignored. The clamp matters because fractions stored with a
    // smaller overlay or another source ratio can push the present overlay over the edge.
    if (m_positionX && m_positionY)
        return clampWebcamOverlayCenter({m_content.x + *m_positionX * m_content.width,
                                         m_content.y + *m_positionY * m_content.height});
    return clampWebcamOverlayCenter(defaultWebcamOverlayCenter(m_position));
}

std::optional<RecordingPreviewWebcamFractions> RecordingPreviewGeometry::moveWebcamOverlay(
    RecordingPreviewPoint location) const {
    if (m_fullFrame) return std::nullopt;
    // Clamping first keeps the stored fractions in reach. With content 500 x 250 at 0, 15 and a
    // square overlay of 100, a drag to 490, 10 becomes 450, 65 and is stored as 0.9 and 0.2.
    const RecordingPreviewPoint p = clampWebcamOverlayCenter(location);
    return RecordingPreviewWebcamFractions{(p.x - m_content.x) / std::max(m_content.width, 1.0),
                                           (p.y - m_content.y) / std::max(m_content.height, 1.0)};
}

}  // namespace vexelo

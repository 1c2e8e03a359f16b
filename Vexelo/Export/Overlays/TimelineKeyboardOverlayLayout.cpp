/*
 * Places the keystroke overlay in an output frame and paints it. keyboardOverlayFrameAt evaluates
 * what shows at a time, lets make size and place the container and caps, then lifts a bottom
 * overlay clear of lower thirds; the finished frame goes to drawKeyboardOverlay, which measures
 * nothing that could move a box. Layout works with y upwards from the bottom edge, while painting
 * and annotation boxes work with y downwards, so rectangles are flipped where the two meet. Layout
 * and painting derive the same size unit from the settings and the base scale, which keeps corner
 * radii in proportion to the boxes.
 */
#include "Vexelo/Export/Overlays/TimelineKeyboardOverlayLayout.h"

#include <QColor>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <algorithm>
#include <cmath>
#include <string_view>
#include <variant>
#include <vector>

#include "Vexelo/Export/Overlays/ExportDrawingSurface.h"
#include "Vexelo/Export/Overlays/ExportOverlayBuffer.h"
#include "Vexelo/Foundation/NumericClamp.h"
#include "Vexelo/Foundation/UTF8.h"
#include "Vexelo/Model/TimelineActiveAnnotations.h"
#include "Vexelo/Model/TimelineExportSettings.h"
#include "Vexelo/Model/TimelineOutputGeometry.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Rendering/Overlays/AnnotationRenderer.h"
#include "Vexelo/Rendering/Overlays/DrawingFont.h"
#include "Vexelo/Rendering/States/TimelineKeyboardOverlayPresentation.h"
#include "Vexelo/Subtitles/Transcripts/SubtitleOverlayLayout.h"

namespace vexelo {

namespace {

// A size unit far past any frame still keeps font sizes and path coordinates inside what the
// drawing code can hold as integers.
constexpr double largestKeyboardOverlayUnit = 1000;

// The pixels that one unit of the overlay's sizes takes. A product that is not a number counts as
// 1, so bad settings cannot spread into the rectangles.
double keyboardOverlayUnit(const TimelineKeyboardOverlaySettings& settings, double baseScale) {
    return clampedNaNTo(baseScale * settings.scale, 0, largestKeyboardOverlayUnit, 1);
}

// Measures against the export's measuring image and not the screen, so text widths follow that
// device's dots per inch. Layout and painting both measure through here; a different device in one
// of them would put labels off centre in their caps.
QFontMetricsF keyboardOverlayMetrics(const QFont& font) {
    const QImage reference = TimelineExporter::exportMeasuringImage();
    return QFontMetricsF(QFont(font, &reference), &reference);
}

// From the layout's bottom-left origin to the painter's top-left one.
QRectF topDownRect(const CanvasRect& rect, int height) {
    // A rectangle at y 288 and 54 high in a frame of 1080 gets its top at 1080 - 288 - 54 = 738.
    return QRectF(rect.x, height - rect.y - rect.height, rect.width, rect.height);
}

QColor greyAt(double white, double alpha) {
    QColor colour = QColor::fromRgbF(static_cast<float>(white), static_cast<float>(white),
                                     static_cast<float>(white));
    colour.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return colour;
}

// The pen is one pixel wide at every scale and centred on the edge, so half a pixel of the stroke
// falls outside the rectangle.
void fillAndStroke(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
                   const QColor& stroke) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, fill);
    painter.strokePath(path, QPen(stroke, 1));
}

// The container lifted so that its bottom edge lies `bottom` pixels above the frame's bottom.
void liftContainer(TimelineKeyboardOverlayLayout& layout, double bottom) {
    // The caps hold frame coordinates of their own, not offsets into the container, so they must
    // move by the same amount.
    const double dy = bottom - layout.containerRect.y;
    layout.containerRect.y += dy;
    for (TimelineKeyboardOverlayLayout::KeyFrame& key : layout.keyFrames) key.rect.y += dy;
}

// A bottom overlay that would cover a lower third on screen moves up above it, as it moves up
// above a caption: the lower third is the user's, placed where they put it.
void liftAboveLowerThirds(TimelineKeyboardOverlayLayout& layout, const TimelineProject& project,
                          double time, int width, int height, double unit) {
    const auto overlays = std::find_if(
        project.tracks.begin(), project.tracks.end(),
        [](const TimelineTrack& track) { return track.kind == TimelineTrackKind::overlays; });
    // With no overlays track, or with the first one hidden, lower thirds do not push the overlay.
    if (overlays == project.tracks.end() || !overlays->isVisible) return;
    std::vector<QRectF> boxes;
    for (const TimelineAnnotation& annotation : activeAnnotations(project.annotations, time))
        if (std::holds_alternative<LowerThirdStyle>(annotation.kind.value))
            if (QRectF box = AnnotationRenderer::annotationBox(annotation, width, height);
                !box.isEmpty())
                boxes.push_back(box);
    // Each lift only goes up, so a pass per box settles it.
    for (std::size_t pass = 0; pass < boxes.size(); ++pass) {
        // A lift can carry the container onto a box already passed over in this round, hence the
        // further rounds. A box once cleared stays cleared, so each round that lifts settles at
        // least one, and a round without a lift ends the search.
        bool lifted = false;
        for (const QRectF& box : boxes) {
            const CanvasRect& c = layout.containerRect;
            // Rebuilt for each box, since an earlier lift in the same round may have moved the
            // container.
            const QRectF container(c.x, height - c.y - c.height, c.width, c.height);
            if (!container.intersects(box)) continue;
            // The box's top is measured downwards, so it is flipped first: in a frame of 1080 with
            // unit 1, a top at 800 puts the container's bottom at 280 + 8 = 288.
            liftContainer(layout, height - box.top() + 8 * unit);
            lifted = true;
        }
        if (!lifted) break;
    }
}

// The frame's margin on each side of a container that fits.
constexpr double containerSideMargin = 12;

// A label that needs more than `textWidth`: its whole characters from the end that fit behind an
// ellipsis (the latest typing shows), at least its last character.
std::string labelEndWithin(const std::string& label, const QFontMetricsF& metrics,
                           double textWidth) {
    // Rounded up as make rounds the text width for a cap, so a label accepted here also fits once
    // its cap is built.
    const auto width = [&](const std::string& text) {
        return std::ceil(metrics.horizontalAdvance(QString::fromStdString(text)));
    };
    if (width(label) <= textWidth) return label;
    const std::string ellipsis = "\u2026";
    std::string_view rest = label;
    while (userPerceivedLength(rest) > 1) {
        rest.remove_prefix(userPerceivedPrefix(rest, 1).size());
        // White space is trimmed only from the text shown, so the ellipsis never stands before a
        // gap; the remainder itself keeps its spaces for the next step.
        const std::string shown = ellipsis + std::string(trimmedWhitespaceAndNewlinesView(rest));
        if (width(shown) <= textWidth) return shown;
    }
    // Reached when no shortened form fits: the last character is returned even if it is too wide.
    return ellipsis + std::string(rest);
}

}  // namespace

TimelineKeyboardOverlayLayout TimelineKeyboardOverlayLayout::make(
    const TimelineKeyboardOverlayPresentation& presentation, bool subtitleVisible, int width,
    int height, double baseScale) {
    const TimelineKeyboardOverlaySettings& settings = presentation.settings;
    const double s = keyboardOverlayUnit(settings, baseScale);
    const QFont font =
        resolveDrawingFont(TimelineTextReplacementFontFamily::system, "semibold", 13 * s);
    const QFontMetricsF metrics = keyboardOverlayMetrics(font);

    TimelineKeyboardOverlayLayout layout;
    const double keyHeight = 34 * s;
    const double spacing = 8 * s;
    const double padding = 10 * s;
    // A lone label is typed text, which may run longer than the frame is wide: its start gives
    // way, whole characters at a time.
    const double textRoom = width - 2 * containerSideMargin - 2 * padding - 22 * s;
    double x = 0;
    // Taken by value because a lone label may be shortened; the shortened text is what the cap
    // stores and what is drawn. Several labels are never shortened.
    for (std::string label : presentation.labels) {
        if (presentation.labels.size() == 1) label = labelEndWithin(label, metrics, textRoom);
        const double textWidth = metrics.horizontalAdvance(QString::fromStdString(label));
        // At unit 1, text 9 wide gives 31 and is raised to a square cap of 34, while text 40.3
        // wide gives 41 + 22 = 63.
        const double keyWidth = std::max(34 * s, std::ceil(textWidth) + 22 * s);
        layout.keyFrames.push_back({label, CanvasRect{x, 0, keyWidth, keyHeight}, font});
        x += keyWidth + spacing;
    }
    // Takes off the gap added after the last cap. Caps of 34 and 63 at unit 1 leave x at 113, so
    // the content is 105 and the container 125 wide.
    const double contentWidth = layout.keyFrames.empty() ? 0 : x - spacing;
    const double containerWidth = contentWidth + 2 * padding;
    const double containerHeight = keyHeight + 2 * padding;

    const double w = width;
    const double h = height;
    // A container too wide for the frame keeps its left margin and runs over on the right.
    const double containerX = std::max(containerSideMargin, (w - containerWidth) / 2);
    const double edge = keyboardOverlayEdgePadding(settings.position, subtitleVisible, h);
    const double containerY = settings.position == TimelineKeyboardOverlayPosition::bottom
                                  ? edge
                                  : std::max(12.0, h - containerHeight - edge);

    layout.containerRect = CanvasRect{containerX, containerY, containerWidth, containerHeight};
    // Caps were laid out from zero, so they take their place only now that the container's is
    // known.
    for (KeyFrame& key : layout.keyFrames) {
        key.rect.x += containerX + padding;
        key.rect.y += containerY + padding;
    }
    return layout;
}

std::optional<TimelineKeyboardOverlayFrame> keyboardOverlayFrameAt(const TimelineProject& project,
                                                                   double time, bool subtitlesShown,
                                                                   int width, int height) {
    auto presentation = TimelineKeyboardOverlayPresentation::evaluate(project, time);
    if (!presentation) return std::nullopt;
    TimelineKeyboardOverlayFrame frame;
    frame.subtitleVisible =
        subtitlesShown && subtitleSegmentAt(project.subtitleSegments, time).has_value();
    frame.width = width;
    frame.height = height;
    frame.baseScale = TimelineExporter::keyboardOverlayBaseScale(width, height);
    frame.layout = TimelineKeyboardOverlayLayout::make(*presentation, frame.subtitleVisible, width,
                                                       height, frame.baseScale);
    // Done after make, because the test for overlap needs the container's final size and place.
    if (presentation->settings.position == TimelineKeyboardOverlayPosition::bottom)
        liftAboveLowerThirds(frame.layout, project, time, width, height,
                             keyboardOverlayUnit(presentation->settings, frame.baseScale));
    // Moved last, since the layout and the lift above still read the presentation.
    frame.presentation = std::move(*presentation);
    return frame;
}

CanvasSize keyboardOverlayOutputSize(const TimelineProject& project, double canvasWidth,
                                     double canvasHeight) {
    const double w = std::max(canvasWidth, 1.0);
    const double h = std::max(canvasHeight, 1.0);
    std::optional<CanvasSize> recording;
    // The first library item without a relative path and with both sides known and positive counts
    // as the recording; later ones are ignored.
    for (const TimelineMediaItem& item : project.mediaLibrary)
        if (!item.relativePath && item.naturalWidth && item.naturalHeight &&
            *item.naturalWidth > 0 && *item.naturalHeight > 0) {
            recording = CanvasSize{double(*item.naturalWidth), double(*item.naturalHeight)};
            break;
        }
    if (!recording) {
        const double shorter = std::min(w, h);
        // A canvas of 640 × 360 is scaled by 720 / 360 and counts as 1280 × 720, its shape
        // unchanged.
        recording =
            shorter < 720 ? CanvasSize{w * 720 / shorter, h * 720 / shorter} : CanvasSize{w, h};
    }
    const CanvasSize size = exportResolutionSize(project.exportSettings, w / h, *recording);
    // Even sides, as the export's encoder takes them.
    auto even = [](double side) { return std::max(2.0, double(int(std::round(side)) & ~1)); };
    // A side of 853.3 rounds to 853 and then drops to 852; no side goes below 2.
    return {even(size.width), even(size.height)};
}

namespace TimelineExporter {

namespace {

void drawKeyboardOverlayLayout(QPainter& painter, const TimelineKeyboardOverlayLayout& layout,
                               const TimelineKeyboardOverlayPresentation& presentation, int height,
                               double baseScale) {
    const double s = keyboardOverlayUnit(presentation.settings, baseScale);
    // Multiplies every alpha below, so the overlay fades as a whole: at 0.5 the container's fill
    // has alpha 0.11 and a cap's 0.46. An opacity that is not a number hides it.
    const double o = clampedNaNTo(presentation.settings.opacity, 0, 1, 0);

    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    fillAndStroke(painter, topDownRect(layout.containerRect, height), 18 * s, greyAt(0, 0.22 * o),
                  greyAt(1, 0.12 * o));
    for (const TimelineKeyboardOverlayLayout::KeyFrame& key : layout.keyFrames) {
        const QRectF keyRect = topDownRect(key.rect, height);
        fillAndStroke(painter, keyRect, 10 * s, greyAt(1, 0.92 * o), greyAt(0, 0.08 * o));

        const QString label = QString::fromStdString(key.label);
        const QFontMetricsF metrics = keyboardOverlayMetrics(key.font);
        const double labelWidth = metrics.horizontalAdvance(label);
        const double labelHeight = metrics.lineSpacing();
        // One pixel below the exact centre; downwards is +y here.
        const QRectF labelRect(keyRect.center().x() - labelWidth / 2,
                               keyRect.center().y() - labelHeight / 2 + 1, labelWidth, labelHeight);
        painter.setFont(key.font);
        painter.setPen(greyAt(0.11, o));
        // The rectangle is exactly as large as the measured text, so clipping to it could cut
        // glyphs that reach past their advance width.
        painter.drawText(labelRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, label);
    }
    painter.restore();
}

}  // namespace

void drawKeyboardOverlay(QPainter& painter, const TimelineKeyboardOverlayFrame& frame) {
    drawKeyboardOverlayLayout(painter, frame.layout, frame.presentation, frame.height,
                              frame.baseScale);
}

// Lays the overlay out afresh from the presentation alone. With no project to look at, it does not
// lift the overlay above lower thirds; the overload taking a frame keeps that lift.
void drawKeyboardOverlay(QPainter& painter, const TimelineKeyboardOverlayPresentation& presentation,
                         bool subtitleVisible, int width, int height, double baseScale) {
    drawKeyboardOverlayLayout(painter,
                              TimelineKeyboardOverlayLayout::make(presentation, subtitleVisible,
                                                                  width, height, baseScale),
                              presentation, height, baseScale);
}

}  // namespace TimelineExporter

}  // namespace vexelo

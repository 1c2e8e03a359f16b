/*
 * Lays out the preview for one moment, in canvas points with y downward. The work runs in a fixed
 * order: the settings step gives the canvas, the content rectangle and the styling, which do not
 * depend on the time; the placement step then reads these to apply the zoom. Transition, cursor
 * and webcam follow, and the cursor needs the zoomed screen frame. Calling placePreviewScreenFrame
 * on a geometry the settings step has not filled would scale from the wrong rectangle.
 */
#include "Vexelo/Editor/Preview/PreviewFrameGeometry.h"

#include <algorithm>
#include <cmath>

#include "Vexelo/Export/Compositing/TimelineExporterFrameLookups.h"
#include "Vexelo/Model/NormalizedRegionClamp.h"
#include "Vexelo/Model/TimelineOutputGeometry.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/WebcamCompositeState.h"
#include "Vexelo/Rendering/States/ClipTransitionState.h"
#include "Vexelo/Rendering/States/CursorCompositeState.h"
#include "Vexelo/Rendering/States/ZoomCameraState.h"

namespace vexelo {

namespace {

double clampUnit(double value, double upper) {
    // A non-finite setting counts as 0, which turns its effect off; a corner radius of 0.5 with an
    // upper limit of 0.2 becomes 0.2.
    return std::clamp(std::isfinite(value) ? value : 0.0, 0.0, upper);
}

PreviewPipGeometry pipGeometry(const WebcamCompositeState& state, double W, double H) {
    PreviewPipGeometry pip;
    // The model's frame has its origin at the bottom-left corner.
    const CanvasRect up = state.pipFrame(W, H);
    // Subtracting the height as well as y turns the bottom edge's distance from the bottom into
    // the top edge's distance from the top.
    pip.frame = {up.x, H - up.y - up.height, up.width, up.height};
    pip.shape = previewPipShape(state.shape);
    const double w = pip.frame.width;
    switch (pip.shape) {
        case PreviewPipShape::circle:
        case PreviewPipShape::square:
            pip.drawnSize = {w, pip.frame.height};
            pip.fillsShape = true;
            pip.cornerRadius = 0;
            break;
        case PreviewPipShape::roundedRect:
            // The height follows from the width alone and may differ from the frame's: a width of
            // 320 draws 180 high.
            pip.drawnSize = {w, w * 9.0 / 16.0};
            pip.fillsShape = false;
            // The stored radius is relative to a picture 200 wide: 20 on a width of 320 gives 320
            // / 200 × 20 = 32. Half the width is the upper limit.
            pip.cornerRadius =
                std::min(std::max(w / 200 * std::max(state.cornerRadius, 0.0), 0.0), w / 2);
            break;
    }
    // Stroke and shadow lengths are stored as fractions of the picture's width, so they keep their
    // proportion at any preview size; 0.01 on a width of 320 is 3.2 points.
    pip.strokeWidth = std::max(state.strokeWidth * w, 0.0);
    // With the shadow off, its fields keep the defaults of PreviewPipGeometry.
    if (state.shadowEnabled) {
        pip.shadowOpacity = state.shadowOpacity;
        pip.shadowRadius = std::max(state.shadowRadius * w, 0.0);
        pip.shadowOffset = {state.shadowOffsetX * w, state.shadowOffsetY * w};
    }
    pip.opacity = state.opacity;
    return pip;
}

}  // namespace

PreviewPipShape previewPipShape(const std::string& shape) {
    if (shape == "circle") return PreviewPipShape::circle;
    if (shape == "square") return PreviewPipShape::square;
    // Any other string, including an empty one, becomes a rounded rectangle, so an unknown name
    // still draws. The comparison is case-sensitive.
    return PreviewPipShape::roundedRect;
}

CanvasSize previewCanvasSize(const TimelineProject& project, double slotWidth, double slotHeight) {
    return aspectFitSize(slotWidth, slotHeight, project.outputAspectRatio());
}

double previewSourceAspect(const TimelineProject& project,
                           const std::optional<CanvasSize>& presentationSize) {
    // A size with a zero or negative side is ignored in favour of the project's ratio. The floor
    // of 0.1 keeps an extremely narrow source from giving a ratio near 0.
    if (presentationSize && presentationSize->width > 0 && presentationSize->height > 0)
        return std::max(presentationSize->width / std::max(presentationSize->height, 1.0), 0.1);
    return project.sourceAspectRatio;
}

PreviewFrameGeometry previewFrameSettingsGeometry(const TimelineProject& project,
                                                  const PreviewFrameInputs& inputs) {
    PreviewFrameGeometry g;
    g.canvas = previewCanvasSize(project, inputs.slotWidth, inputs.slotHeight);
    const double W = g.canvas.width;
    const double H = g.canvas.height;
    const TimelineBackgroundSettings& background = project.backgroundSettings;
    g.contentRect =
        background.contentFrame(W, H, previewSourceAspect(project, inputs.presentationSize));
    // Without a zoom the screen fills the content rectangle; callers that stop after this step get
    // that unzoomed frame.
    g.screenFrame = g.contentRect;

    if (background.isEnabled) {
        // Lengths scale with the canvas's shorter side, so the look holds at any preview size. On
        // 1280 × 720, a corner radius of 0.05 gives 36 points and a shadow blur of 0.5 gives 0.5 ×
        // 720 × 0.12 = 43.2.
        const double m = std::max(std::min(W, H), 1.0);
        g.contentCornerRadius = clampUnit(background.cornerRadius, 0.2) * m;
        g.shadowRadius = clampUnit(background.shadowBlur, 1) * m * 0.12;
        g.shadowOpacity = clampUnit(background.shadow, 1);
        g.shadowOffset = background.shadowOffset(W, H);
        g.backgroundBlurRadius = clampUnit(background.blur, 1) * m * 0.035;
    }
    // Runs after the settings are turned into points, because the caps are in points; values
    // already below them stay as they are.
    if (inputs.reducesPreviewEffects) {
        g.backgroundBlurRadius = std::min(g.backgroundBlurRadius, 6.0);
        g.shadowOpacity = std::min(g.shadowOpacity, 0.2);
        const double capped = std::min(g.shadowRadius, 8.0);
        // The shadow keeps its direction and shrinks with its radius.
        if (g.shadowRadius > 0) {
            // A radius of 40 capped to 8 gives a factor of 0.2, so an offset of 10 becomes 2. The
            // old radius is needed here, so it is overwritten only afterwards.
            const double f = capped / g.shadowRadius;
            g.shadowOffset = {g.shadowOffset.x * f, g.shadowOffset.y * f};
        }
        g.shadowRadius = capped;
    }
    g.zoomedCornerRadius = g.contentCornerRadius;

    std::optional<CanvasSize> source = inputs.presentationSize;
    // An unusable size is dropped, so exportRenderSize is asked as if no size were known.
    if (source && !(source->width > 0 && source->height > 0)) source.reset();
    const double r = project.exportRenderSize(source).height;
    // Relates preview points to export pixels: a canvas 540 high for a 1080-high render gives 0.5.
    // A render height of 1 or less is treated as 1.
    g.previewScale = r > 1 ? H / r : H;
    return g;
}

void placePreviewScreenFrame(PreviewFrameGeometry& g, const TimelineProject& project, double t) {
    const double W = g.canvas.width;
    const double H = g.canvas.height;
    const std::optional<TimelineZoomSegment> segment = activeZoomSegment(project, t);
    const ZoomCameraState camera = zoomCameraState(project, segment, t);
    const TimelineNormalizedRect target = clampNormalizedRegion(camera.targetRegion, 0.08, 4);
    // The frame at which the target region exactly fills the canvas. For a target at 0.25, 0.25 of
    // size 0.5 × 0.5 on 1280 × 720, it is 2560 × 1440 at -640, -360; the target's left edge then
    // falls at -640 + 0.25 × 2560 = 0.
    const CanvasRect fullZoom{-target.x * W / target.width, -target.y * H / target.height,
                              W / target.width, H / target.height};
    // The blend starts from the content rectangle, so the margins around the recording disappear
    // gradually as the zoom progresses.
    g.screenFrame = camera.isZooming ? interpolateRect(g.contentRect, fullZoom, camera.zoomProgress)
                                     : g.contentRect;
    g.zoomScaleX = g.screenFrame.width / std::max(g.contentRect.width, 1.0);
    g.zoomScaleY = g.screenFrame.height / std::max(g.contentRect.height, 1.0);
    // The corners grow with the picture, by the larger axis where the two differ: a radius of 36
    // at scales 2 and 1.8 becomes 72.
    g.zoomedCornerRadius = std::max({g.zoomScaleX, g.zoomScaleY, 0.0001}) * g.contentCornerRadius;
    g.textClarity = camera.isZooming && segment && segment->textClarityEnabled;
}

PreviewFrameGeometry previewFrameGeometry(const TimelineProject& project,
                                          const PreviewFrameInputs& inputs) {
    const double t = inputs.time;
    PreviewFrameGeometry g = previewFrameSettingsGeometry(project, inputs);
    placePreviewScreenFrame(g, project, t);
    const double W = g.canvas.width;
    const double H = g.canvas.height;

    const std::optional<ClipTransitionState> transition = ClipTransitionState::evaluate(project, t);
    g.hasTransition = transition.has_value();
    if (transition) {
        // A dip of 0.5 at intensity 0.8 gives 0.4, hence a scale of 1.4 for a zoom or a blur
        // radius of 7.2 for a blur. Other kinds set only `hasTransition`.
        const double strength = transition->dip * transition->transition.intensity;
        if (transition->transition.kind == TimelineClipTransitionKind::zoom)
            g.transitionScale = 1 + strength;
        if (transition->transition.kind == TimelineClipTransitionKind::blur)
            g.transitionBlurRadius = strength * 18;
    }

    const CursorCompositeState cursor = CursorCompositeState::evaluate(project, t);
    if (cursor.isVisible) {
        const double Wn = std::max(W, 1.0);
        const double Hn = std::max(H, 1.0);
        const CanvasRect& s = g.screenFrame;
        PreviewCursorPlacement placement;
        // The cursor's position is a fraction of the screen frame, so it follows the zoom: with a
        // frame 2560 wide at x = -640, a cursor at 0.5 lands at 640. Wn and Hn only guard the
        // division.
        placement.position = {W * (s.x / Wn + cursor.x * s.width / Wn),
                              H * (s.y / Hn + cursor.y * s.height / Hn)};
        placement.scale = std::max(cursor.cursorScale, 0.1);
        placement.ringRadius = cursor.ringRadius;
        placement.ringWidth = cursor.ringWidth;
        placement.clickProgress = cursor.clickProgress;
        placement.clickMaxRadius = cursor.clickPulseMaxRadius;
        g.cursor = placement;
    }

    // The webcam is laid out on the whole canvas and not on the screen frame, so zooming the
    // recording neither moves nor scales it. A hidden webcam still gets a geometry here.
    g.pip = pipGeometry(
        WebcamCompositeState::evaluate(
            project, TimelineExporter::activeClip(TimelineTrackKind::webcam, project, t), t),
        W, H);
    return g;
}

}  // namespace vexelo

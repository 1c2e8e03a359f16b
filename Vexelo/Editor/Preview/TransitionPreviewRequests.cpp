/*
 * Turns a project and the transition at a preview time into two kinds of request: the still of the
 * other clip, and the whole composed frame. Both paths return nothing when there is no transition
 * or a side cannot be made a pixel count, then choose clips by comparing the time with the seam
 * and map timeline times to source times. Each request carries a text key built from coarsened
 * values, so small changes in time or progress can leave it equal. The slots compare these keys to
 * decide whether to render again.
 */
#include "Vexelo/Editor/Preview/TransitionPreviewRequests.h"

#include <cmath>
#include <limits>

#include "Vexelo/Export/Setup/ExportMediaLocations.h"
#include "Vexelo/Export/Setup/ExportTransitionStills.h"
#include "Vexelo/Foundation/Enum.h"
#include "Vexelo/Foundation/FileURL.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Rendering/States/ClipTransitionState.h"

namespace vexelo {

// Compares every field, whereas the slots compare only keys and signatures; requests with equal
// keys can still differ here, for instance in timelineTime.
bool ClipTransitionCompositePreviewRequest::operator==(
    const ClipTransitionCompositePreviewRequest&) const = default;

namespace {

using Kind = TimelineClipTransitionKind;

// In seconds: how far the composite keeps its leading and trailing source times from the seam.
constexpr double sampleStep = 1.0 / 60.0;

// Half away from zero, as text.
std::string rounded(double value) {
    return std::to_string(std::llround(value));
}

// Toward zero, as text.
std::string whole(double value) {
    // Drops the fraction, so a colour channel of 0.5 enters the key as 127, from 127.5.
    return std::to_string(static_cast<long long>(std::trunc(value)));
}

// The file an export reads for the clip; the recording when the clip names none the package
// allows.
std::filesystem::path stillFile(const TimelineTrackClip& clip, const TimelineProject& project) {
    if (std::optional<std::filesystem::path> file = TimelineExporter::clipMediaURL(clip, project))
        return *file;
    return project.mediaURL;
}

std::string pathText(const std::optional<std::filesystem::path>& file) {
    return file ? standardizedFileURL(*file).string() : std::string("none");
}

// Counts thirtieths of a second: 1.26 s gives 37.8 and so "38". An absent time still fills its
// place in the key.
std::string scaledTime(const std::optional<double>& seconds) {
    return seconds ? rounded(30 * *seconds) : std::string("-1");
}

}  // namespace

// A side of 100.2 becomes 101 and one of 0.4 becomes 2.
std::optional<int> previewStillSide(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double side = std::ceil(value);
    // Checked before the conversion, since turning a double beyond int's range into an int is
    // undefined.
    if (side > double(std::numeric_limits<int>::max())) return std::nullopt;
    return std::max(2, int(side));
}

// 29.97 gives 30, and a measured 0 gives 1 rather than the fallback of 30.
std::int32_t previewStillFrameRate(const std::optional<double>& measuredFrameRate) {
    const double rate =
        measuredFrameRate && std::isfinite(*measuredFrameRate) ? *measuredFrameRate : 30.0;
    // Half away from zero; far beyond any recording's rate the reader's own bound applies.
    const double roundedRate = std::round(std::min(rate, 1000.0));
    return std::max<std::int32_t>(1, std::int32_t(roundedRate));
}

// Boundary transitions have no second picture. The source time is taken at the seam, not at
// `time`, so the result changes only when the time crosses the seam.
std::optional<std::pair<std::filesystem::path, double>> transitionSourceB(
    const TimelineProject& project, const ClipTransitionState& state, double time) {
    if (state.boundaryEdge || !TimelineExporter::isStillBackedTransition(state.transition.kind))
        return std::nullopt;
    const TimelineTrackClip& other = state.seamTime > time ? state.trailingClip : state.leadingClip;
    return std::pair{stillFile(other, project), clipSourceTime(other, project, state.seamTime)};
}

// Of the time t only its side of the seam matters: the other clip's frame is always the one at the
// seam, so one still serves a whole side while the key holds.
std::optional<ClipTransitionPreviewRequest> clipTransitionPreviewRequest(
    const TimelineProject& project, const std::optional<ClipTransitionState>& state, double t,
    double contentWidth, double contentHeight) {
    if (!state || state->boundaryEdge) return std::nullopt;
    const Kind kind = state->transition.kind;
    if (kind != Kind::dissolve && kind != Kind::slide && kind != Kind::wipe) return std::nullopt;
    const std::optional<int> w = previewStillSide(contentWidth);
    const std::optional<int> h = previewStillSide(contentHeight);
    if (!w || !h) return std::nullopt;
    const TimelineTrackClip& other = state->seamTime > t ? state->trailingClip : state->leadingClip;

    ClipTransitionPreviewRequest request;
    // The dip counts in tenths: 0.28 and 0.32 both give 3 and share a still, while 0.36 gives 4
    // and asks for a new one. Neither file nor source time is in the key, so a project change has
    // to reach the slot through invalidate().
    request.key = state->transition.id.uuidString() + "-" + other.id.uuidString() + "-" +
                  std::string(rawValue(kind)) + "-" + rounded(10 * state->dip) + "-" +
                  std::to_string(*w) + "x" + std::to_string(*h);
    request.sourceURL = stillFile(other, project);
    request.sourceTime = clipSourceTime(other, project, state->seamTime);
    request.renderSize = {double(*w), double(*h)};
    request.kind = kind;
    request.intensity = state->transition.intensity;
    request.dip = state->dip;
    request.timelineTime = state->seamTime;
    return request;
}

// Unlike the still request, this accepts every kind and both boundary edges. It fills in the
// sources first, because the key is built from them, then copies the transition's values for the
// renderer.
std::optional<ClipTransitionCompositePreviewRequest> clipTransitionCompositePreviewRequest(
    const TimelineProject& project, const std::optional<ClipTransitionState>& state,
    const BackgroundCompositeState& background, double t, double W, double H,
    const CanvasRect& sourceContentRect, double sourceCornerRadius) {
    if (!state) return std::nullopt;
    const std::optional<int> w = previewStillSide(W);
    const std::optional<int> h = previewStillSide(H);
    if (!w || !h) return std::nullopt;
    const TimelineClipTransition& transition = state->transition;
    const double seam = state->seamTime;

    ClipTransitionCompositePreviewRequest r;
    // An empty boundaryEdge equals neither value, so a transition between two clips leaves both
    // flags false.
    const bool intro = state->boundaryEdge == TimelineBoundaryTransitionEdge::intro;
    const bool outro = state->boundaryEdge == TimelineBoundaryTransitionEdge::outro;
    // An intro has only its trailing clip to show and an outro only its leading one. Between clips
    // the picture changes at the seam itself: t equal to the seam already shows the trailing clip,
    // and source B is then the leading one.
    const TimelineTrackClip& onScreen = intro      ? state->trailingClip
                                        : outro    ? state->leadingClip
                                        : t < seam ? state->leadingClip
                                                   : state->trailingClip;
    r.sourceURL = stillFile(onScreen, project);
    r.sourceTime = clipSourceTime(onScreen, project, t);
    if (const auto b = transitionSourceB(project, *state, t)) {
        r.sourceBURL = b->first;
        r.sourceBTime = b->second;
    }
    // Both clips are also given by their place in time, whichever is on screen. Each is held on
    // its own side of the seam: with the seam at 2 s and t at 1.5 s, the leading clip is read for
    // 1.5 s and the trailing one for about 2.017 s; at 2.4 s they are read for about 1.983 s and
    // 2.4 s.
    if (!state->boundaryEdge && TimelineExporter::isStillBackedTransition(transition.kind)) {
        r.leadingSourceURL = stillFile(state->leadingClip, project);
        r.leadingSourceTime =
            clipSourceTime(state->leadingClip, project, std::min(seam - sampleStep, t));
        r.trailingSourceURL = stillFile(state->trailingClip, project);
        r.trailingSourceTime =
            clipSourceTime(state->trailingClip, project, std::max(seam + sampleStep, t));
    }

    const std::string edge = intro ? "intro" : outro ? "outro" : "clip";
    // Holds nothing that moves with t, so the composite slot can keep the last frame on show while
    // the next one of the same transition renders.
    r.signature = transition.id.uuidString() + "-" + std::string(rawValue(transition.kind)) + "-" +
                  std::to_string(*w) + "x" + std::to_string(*h) + "-" + edge;
    const TimelineRGBAColor& c = transition.color;
    // Progress counts in sixtieths: 0.5 and 0.505 both give 30, so the key stays equal if the
    // other parts do too. A value that must cause a new render when it changes has to be listed
    // here.
    const std::string parts[] = {
        r.signature,
        rounded(60 * state->progress),
        rounded(30 * r.sourceTime),
        scaledTime(r.sourceBTime),
        pathText(r.sourceURL),
        pathText(r.sourceBURL),
        pathText(r.leadingSourceURL),
        scaledTime(r.leadingSourceTime),
        pathText(r.trailingSourceURL),
        scaledTime(r.trailingSourceTime),
        std::string(rawValue(transition.direction)),
        whole(1000 * transition.intensity),
        whole(255 * c.r),
        whole(255 * c.g),
        whole(255 * c.b),
        whole(255 * c.a),
        whole(1000 * sourceContentRect.x) + ":" + whole(1000 * sourceContentRect.y) + ":" +
            whole(1000 * sourceContentRect.width) + ":" + whole(1000 * sourceContentRect.height),
    };
    for (const std::string& part : parts) {
        if (!r.key.empty()) r.key += "-";
        r.key += part;
    }

    r.timelineTime = t;
    r.renderSize = {double(*w), double(*h)};
    r.sourceContentRect = sourceContentRect;
    r.sourceCornerRadius = sourceCornerRadius;
    r.transitionKind = transition.kind;
    r.transitionProgress = state->progress;
    r.transitionEasedProgress = state->easedProgress;
    r.transitionDip = state->dip;
    r.transitionDirection = transition.direction;
    r.transitionIntensity = transition.intensity;
    r.transitionColor = transition.color;
    // Derived from the seam alone, so it stays the same for every frame of the transition: a seam
    // at 2.05 s gives 61.
    r.transitionSeed = std::floor(30 * seam);
    r.transitionBoundaryEdge = state->boundaryEdge;
    r.backgroundState = background;
    return r;
}

}  // namespace vexelo

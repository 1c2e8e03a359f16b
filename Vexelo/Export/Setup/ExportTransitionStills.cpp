/*
 * Loads the still frames that some clip transitions need from either side of their seam. Both
 * public loaders run loadStillsOf with a test of their own for which transitions to take. For each
 * one taken it finds the two clips, maps a moment just beside the seam to movie time and has
 * loadPrivateTransitionStill decode that frame and then apply redactions and text replacements.
 * The results gather in the caller's map under the transition's id and the side, and a still that
 * fails is left out without stopping the rest.
 */
#include "Vexelo/Export/Setup/ExportTransitionStills.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <system_error>

#include "Vexelo/Export/Setup/ExportMediaLocations.h"
#include "Vexelo/Export/Setup/ExportOutputSize.h"
#include "Vexelo/Foundation/Hashing.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Model/TimelineExportError.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/TimelineProjectNormalization.h"
#include "Vexelo/Privacy/Rendering/TimelineRedactionRenderer.h"
#include "Vexelo/Privacy/Rendering/TimelineTextReplacementRenderer.h"
#include "Vexelo/Rendering/Frames/AssetFrameProvider.h"
#include "Vexelo/Rendering/States/ClipTransitionState.h"

std::size_t std::hash<vexelo::TimelineExporter::TransitionStillKey>::operator()(
    const vexelo::TimelineExporter::TransitionStillKey& key) const {
    // Both parts are hashed because the two stills of one transition differ only in the flag.
    vexelo::Hasher h;
    h.combine(key.transitionID);
    h.combine(key.usesTrailingClip);
    return h.finalize();
}

namespace vexelo::TimelineExporter {

namespace {

const Logger& transitionStillLog() {
    static const Logger log("TimelineExporter");
    return log;
}

// Ticks per second of the movie times below; a frame at 24, 25, 30 or 60 per second is a whole
// number of them, for example 20 at 30.
constexpr std::int32_t stillTimescale = 600;

// One still to load. The clip pointer leads into the project's own clip list, so it holds only
// while that list is unchanged.
struct StillRequest {
    TransitionStillKey key;
    const TimelineTrackClip* clip;
    // Timeline seconds.
    double time;
};

const TimelineTrackClip* firstClipWithID(const TimelineProject& project, const Uuid& id) {
    const auto found = std::find_if(project.trackClips.begin(), project.trackClips.end(),
                                    [&](const TimelineTrackClip& c) { return c.id == id; });
    return found == project.trackClips.end() ? nullptr : &*found;
}

}  // namespace

// Decides which kinds loadStillsOf loads stills for. A kind answered with false, or a value
// outside the cases, is skipped there, so a new kind that draws from stills has to be listed among
// the true ones.
bool isStillBackedTransition(TimelineClipTransitionKind kind) {
    using K = TimelineClipTransitionKind;
    switch (kind) {
        case K::dissolve:
        case K::slide:
        case K::flip:
        case K::pixelate:
        case K::wipe:
        case K::whipPan:
            return true;
        case K::dipColor:
        case K::zoom:
        case K::blur:
        case K::filmBurn:
        case K::zoomWhoosh:
        case K::warp:
            return false;
    }
    return false;
}

namespace {

// Loads the stills of the transitions `wanted` accepts into `stills`, where missing.
template <class Wanted>
void loadStillsOf(const TimelineProject& project, std::int32_t frameRate, TransitionStills& stills,
                  Wanted&& wanted) {
    // Half a frame in seconds, about 0.0167 at 30 per second; a rate of zero or less counts as 1,
    // which avoids dividing by zero.
    const double halfFrame = 0.5 / std::max<std::int32_t>(frameRate, 1);
    // Made when the first still is about to be loaded and then shared by the rest of this call, so
    // a project that needs none does not create it.
    std::unique_ptr<TimelineRedactionRenderer::RenderingContext> redactionContext;
    const std::vector<TimelineTrackClip>& clips = project.trackClips.elements();

    for (const TimelineClipTransition& entry : project.clipTransitions) {
        const std::optional<TimelineClipTransition> transition =
            sanitizedClipTransition(entry, clips);
        if (!transition || !isStillBackedTransition(transition->kind)) continue;
        const TimelineTrackClip* outgoing = firstClipWithID(project, transition->leadingClipID);
        const TimelineTrackClip* incoming = firstClipWithID(project, transition->trailingClipID);
        if (!outgoing || !incoming) continue;

        const double seam = outgoing->end;
        if (!wanted(*transition, seam)) continue;
        // Half a frame off the seam lands inside a clip's frame instead of on the boundary. With
        // the seam at 10 s and 30 frames per second, the incoming clip is read at 10.0167 and the
        // outgoing one at 9.9833. The clamps keep a clip shorter than half a frame from being read
        // past its far end.
        const StillRequest requests[] = {
            {{transition->id, true}, incoming, std::min(seam + halfFrame, incoming->end)},
            {{transition->id, false}, outgoing, std::max(seam - halfFrame, outgoing->start)},
        };
        for (const StillRequest& request : requests) {
            // A still already in the map stays, even if its clip has changed since, because the
            // key holds only the transition's id and the side. Repeated calls therefore load only
            // what is missing.
            if (stills.count(request.key)) continue;
            const std::optional<std::filesystem::path> movie = clipMediaURL(*request.clip, project);
            if (!movie) continue;
            // The movie is read at source time, while redactions and replacements are looked up at
            // timeline time, so both are passed on.
            const double sourceTime = clipSourceTime(*request.clip, project, request.time);
            if (!redactionContext)
                redactionContext = std::make_unique<TimelineRedactionRenderer::RenderingContext>(1);
            std::optional<PixelBuffer> still;
            try {
                still = loadPrivateTransitionStill(project, *movie, frameRate, sourceTime,
                                                   request.time, *redactionContext);
            } catch (const std::exception& error) {
                transitionStillLog().error("No transition still from {}: {}", movie->string(),
                                           error.what());
                continue;
            }
            if (!still) continue;
            stills.insert_or_assign(request.key, std::move(*still));
        }
    }
}

}  // namespace

TransitionStills loadTransitionStills(const TimelineProject& project, std::int32_t frameRate) {
    TransitionStills stills;
    loadStillsOf(project, frameRate, stills,
                 [](const TimelineClipTransition&, double) { return true; });
    return stills;
}

void loadTransitionStillsNear(const TimelineProject& project, std::int32_t frameRate, double time,
                              TransitionStills& stills) {
    loadStillsOf(project, frameRate, stills,
                 [time](const TimelineClipTransition& transition, double seam) {
                     // The second added on each side loads stills before the transition is
                     // reached: with a seam at 10 s and a duration of 0.5 s, times from 8.5 to
                     // 11.5 are accepted. A negative duration counts as 0.
                     const double reach = std::max(transition.duration, 0.0) + 1.0;
                     return std::abs(time - seam) <= reach;
                 });
}

std::optional<PixelBuffer> loadTransitionStill(const std::filesystem::path& movie,
                                               std::int32_t frameRate, double sourceTime,
                                               std::optional<FrameRenderSize> size) {
    // Checked first, as a time that is not finite cannot be turned into ticks.
    if (!std::isfinite(sourceTime)) return std::nullopt;
    if (!size) {
        const std::optional<CanvasSize> natural = orientedNaturalSize(movie);
        if (!natural) return std::nullopt;
        const std::optional<int> width = evenPixelCount(natural->width);
        const std::optional<int> height = evenPixelCount(natural->height);
        // A side beyond the export limit is an error here, whereas a movie without a video stream
        // simply has no still.
        if (!width || !height) throw TimelineExportError::failedToCreateReader();
        size = FrameRenderSize{*width, *height};
    }
    // The reader starts up to half a second early but not before the movie's beginning: for source
    // time 3.2 it starts at 2.7, for 0.2 at 0.
    const MovieTime start = MovieTime::fromSeconds(std::max(sourceTime - 0.5, 0.0), stillTimescale);
    AssetFrameProvider reader(movie, frameRate, start, false, *size);
    AssetFrame frame = reader.frame(MovieTime::fromSeconds(sourceTime, stillTimescale));
    return std::move(frame.buffer);
}

std::optional<PixelBuffer> loadPrivateTransitionStill(
    const TimelineProject& project, const std::filesystem::path& movie, std::int32_t frameRate,
    double sourceTime, double time, TimelineRedactionRenderer::RenderingContext& redactionContext,
    std::optional<FrameRenderSize> size) {
    std::error_code ec;
    // A missing movie ends here as nothing, before any attempt to open it; the error code keeps
    // the check itself from throwing.
    if (!std::filesystem::exists(movie, ec)) return std::nullopt;
    std::optional<PixelBuffer> still = loadTransitionStill(movie, frameRate, sourceTime, size);
    if (!still) return std::nullopt;
    // The still stands in for this clip's frame at that time, so it hides what that frame
    // would hide.
    TimelineRedactionRenderer::applyRedactions(*still, project, redactionContext, time);
    // Comes after the redactions, so replacement text is drawn on top of them. Both change the
    // still in place.
    TimelineTextReplacementRenderer::applyReplacements(*still, project, time);
    return still;
}

}  // namespace vexelo::TimelineExporter

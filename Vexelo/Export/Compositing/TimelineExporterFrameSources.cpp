/*
 * Turns an output time into pictures: the clip covering the time is found, the time is mapped into
 * that clip's source, and the reader kept for its file is asked for the frame. The screen path
 * runs in two steps, deferredSourceFrame and then resolveSourceFrame, with the SourceFrame
 * carrying the unconverted frame between them; sourceFrame runs both at once. The camera and
 * transition lookups answer with nothing at the first condition that fails.
 */
#include "Vexelo/Export/Compositing/TimelineExporterFrameSources.h"

#include <algorithm>
#include <cmath>

#include "Vexelo/Export/Compositing/TimelineExporterFrameLookups.h"
#include "Vexelo/Export/Setup/ExportFrameBuffers.h"
#include "Vexelo/Export/Setup/ExportMediaLocations.h"
#include "Vexelo/Model/TimelineProject.h"
#include "Vexelo/Model/WebcamCompositeState.h"
#include "Vexelo/Rendering/Frames/AssetFrameProvider.h"

namespace vexelo::TimelineExporter {

namespace {

// Readers are asked in the movie timescale of 600.
constexpr std::int32_t readerTimescale = 600;

// The pointer is borrowed and the map's entry stays the owner. Null stands both for a missing key
// and for a key without a reader, so callers need one test.
template <class Providers>
AssetFrameProvider* providerFor(const Providers& readers, const std::optional<std::string>& key) {
    if (!key) return nullptr;
    const auto found = readers.find(*key);
    return found != readers.end() ? found->second.get() : nullptr;
}

}  // namespace

std::optional<std::string> sourceReaderKey(const TimelineTrackClip& clip,
                                           const TimelineProject& project) {
    const std::optional<std::filesystem::path> url = clipMediaURL(clip, project);
    if (!url) return std::nullopt;
    // Normalised as text only: dir/./a.mov and dir/a.mov share one reader, while a symbolic link
    // and its target keep two keys.
    return url->lexically_normal().string();
}

SourceFrame deferredSourceFrame(const TimelineProject& project, const SourceFrameProviders& readers,
                                double t) {
    SourceFrame frame;
    if (const auto clip = activeClip(TimelineTrackKind::screencast, project, t)) {
        const double s = clipSourceTime(*clip, project, t);
        AssetFrameProvider* reader = providerFor(readers, sourceReaderKey(*clip, project));
        // A source time that is not finite has no frame; it never reaches the reader.
        if (reader && std::isfinite(s)) {
            frame.deferred = reader->deferredFrame(MovieTime::fromSeconds(s, readerTimescale));
            if (frame.deferred.hasFrame()) {
                // The reader's own time tells which source frame is really shown, so it is
                // preferred; the requested time stands in when that one is not finite.
                const double shown = frame.deferred.time().seconds();
                frame.sourceTime = std::isfinite(shown) ? shown : s;
            }
        }
    }
    return frame;
}

void resolveSourceFrame(SourceFrame& frame, int width, int height, SourcePixels wanted) {
    frame.planar.reset();
    // When the reader's frame has no planar picture, control goes on to the conversion below.
    if (frame.deferred.hasFrame() && wanted == SourcePixels::decodedWherePossible) {
        frame.planar = frame.deferred.planarPicture();
        if (frame.planar) {
            // A resolved frame holds its picture in one place, so the buffer is emptied when
            // planar is filled.
            frame.deferred = {};
            frame.buffer = {};
            return;
        }
    }
    if (frame.deferred.hasFrame()) {
        std::optional<PixelBuffer> pixels = frame.deferred.buffer();
        // Released before the result is looked at, so a resolved frame keeps no hold on the
        // reader's frame even when the conversion gave nothing.
        frame.deferred = {};
        if (pixels) {
            frame.buffer = std::move(*pixels);
            return;
        }
    }
    // The time was set when the reader had a frame. If no pixels came of it, it has to go, since a
    // blank frame shows no source time.
    frame.sourceTime.reset();
    frame.buffer = makeBlankFrame(width, height);
}

SourceFrame sourceFrame(const TimelineProject& project, const SourceFrameProviders& readers,
                        int width, int height, double t) {
    SourceFrame frame = deferredSourceFrame(project, readers, t);
    resolveSourceFrame(frame, width, height);
    return frame;
}

std::optional<PixelBuffer> webcamFrame(const TimelineProject& project,
                                       const WebcamFrameProviders& readers,
                                       const WebcamCompositeState& webcam, double t) {
    if (!webcam.isVisible) return std::nullopt;
    const bool cameraShown =
        std::any_of(project.tracks.begin(), project.tracks.end(), [](const TimelineTrack& track) {
            return track.kind == TimelineTrackKind::webcam && track.isVisible;
        });
    if (!cameraShown) return std::nullopt;
    const auto clip = activeClip(TimelineTrackKind::webcam, project, t);
    if (!clip) return std::nullopt;
    // Camera readers are keyed by webcamSourcePath, not by sourceReaderKey.
    AssetFrameProvider* reader = providerFor(readers, webcamSourcePath(*clip, project));
    const double s = clipSourceTime(*clip, project, t);
    if (!reader || !std::isfinite(s)) return std::nullopt;
    return reader->frame(MovieTime::fromSeconds(s, readerTimescale)).buffer;
}

std::optional<PixelBuffer> transitionStill(const std::optional<ClipTransitionState>& state,
                                           const TransitionStills& stills, double t) {
    if (!state || state->boundaryEdge) return std::nullopt;
    if (!isStillBackedTransition(state->transition.kind)) return std::nullopt;
    // The key pairs the transition's id with the side of the seam: with a seam at 4, t = 3.9 looks
    // up true and t = 4 looks up false.
    const auto found = stills.find({state->transition.id, t < state->seamTime});
    if (found == stills.end()) return std::nullopt;
    return found->second;
}

}  // namespace vexelo::TimelineExporter

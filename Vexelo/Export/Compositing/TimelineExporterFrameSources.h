#pragma once

// Where each export frame's pictures come from: the screen frame of the clip on screen (a blank
// frame where none is), the camera frame, and the prepared still a two-picture transition shows
// as its second source.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Vexelo/Export/Setup/ExportTransitionStills.h"
#include "Vexelo/Export/Setup/ExportWebcamReaders.h"
#include "Vexelo/Rendering/Frames/AssetFrameProvider.h"
#include "Vexelo/Rendering/Frames/PixelBuffer.h"
#include "Vexelo/Rendering/States/ClipTransitionState.h"

namespace vexelo {

struct TimelineProject;
struct TimelineTrackClip;
struct WebcamCompositeState;

namespace TimelineExporter {

// The export's screen readers, keyed by sourceReaderKey.
using SourceFrameProviders = std::map<std::string, std::unique_ptr<AssetFrameProvider>>;

// The key of the reader a screen clip reads from: the clip's movie (clipMediaURL) as a normal
// path. Nothing when the clip's path is refused.
std::optional<std::string> sourceReaderKey(const TimelineTrackClip& clip,
                                           const TimelineProject& project);

struct SourceFrame {
    // Empty where `planar` holds the frame.
    PixelBuffer buffer;
    // From resolveSourceFrame asked for rows: the reader's decoded picture, which the compositor
    // converts as it reads it.
    std::optional<HeldPlanarPicture> planar;
    // The source time the frame shows; none for a blank frame.
    std::optional<double> sourceTime;
    // From deferredSourceFrame: the reader's frame, whose pixels resolveSourceFrame converts
    // into `buffer`.
    DeferredAssetFrame deferred;
};

// The screen frame at output time t: the reader's frame of the visible screen clip at its
// source time, else a new blank width × height frame. A missing reader, a clip outside every
// source or a reader without a frame is no error. Throws the reader's errors, and
// TimelineExportError.writerFailed when no blank frame can be made.
SourceFrame sourceFrame(const TimelineProject& project, const SourceFrameProviders& readers,
                        int width, int height, double t);

// The same, read in order on the caller's thread, with the reader's frame left unconverted for
// resolveSourceFrame on another thread. The blank frame is made by resolveSourceFrame too.
SourceFrame deferredSourceFrame(const TimelineProject& project, const SourceFrameProviders& readers,
                                double t);

// How a frame's pixels are wanted: as a whole BGRA picture (to draw into it, or to sample it
// anywhere), or as the decoded picture where the reader's frame is one the compositor can
// convert row by row (else as a whole picture).
enum class SourcePixels { wholePicture, decodedWherePossible };

// Gives a frame from deferredSourceFrame its pixels, on the calling thread: the reader's frame
// converted (or kept decoded, in `planar`), or the blank width × height frame where sourceFrame
// would give one. Throws as sourceFrame does.
void resolveSourceFrame(SourceFrame& frame, int width, int height,
                        SourcePixels wanted = SourcePixels::wholePicture);

// The camera frame at t, or none: the camera hidden, no visible webcam track, no clip, no reader
// for the clip's file, or no frame from it. Throws the reader's errors.
std::optional<PixelBuffer> webcamFrame(const TimelineProject& project,
                                       const WebcamFrameProviders& readers,
                                       const WebcamCompositeState& webcam, double t);

// The still of the transition in progress at t, for the still-backed kinds between two clips:
// the incoming clip's before the seam, the outgoing clip's from it on. None for no transition,
// an intro or outro, another kind, or a still the table does not have.
std::optional<PixelBuffer> transitionStill(const std::optional<ClipTransitionState>& state,
                                           const TransitionStills& stills, double t);

}  // namespace TimelineExporter

}  // namespace vexelo

#pragma once

// One frame of the other clip of each two-picture clip transition, decoded once per export, with
// the project's redactions and text replacements burnt in as they would be in that clip's own
// frame.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <unordered_map>

#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Rendering/Frames/AssetFrameProvider.h"
#include "Vexelo/Rendering/Frames/PixelBuffer.h"

namespace vexelo {

struct TimelineProject;
enum class TimelineClipTransitionKind;

namespace TimelineRedactionRenderer {
class RenderingContext;
}

namespace TimelineExporter {

struct TransitionStillKey {
    Uuid transitionID;
    // True for the incoming clip's still (shown before the seam), false for the outgoing clip's.
    bool usesTrailingClip = false;

    bool operator==(const TransitionStillKey&) const = default;
};

}  // namespace TimelineExporter

}  // namespace vexelo

template <>
struct std::hash<vexelo::TimelineExporter::TransitionStillKey> {
    std::size_t operator()(const vexelo::TimelineExporter::TransitionStillKey& key) const;
};

namespace vexelo::TimelineExporter {

using TransitionStills = std::unordered_map<TransitionStillKey, PixelBuffer>;

// Whether a transition kind shows both clips at once and so needs stills: dissolve, slide, flip,
// pixelate, wipe and whipPan.
bool isStillBackedTransition(TimelineClipTransitionKind kind);

// The stills of every valid still-backed clip transition: the incoming clip half a frame after
// the seam and the outgoing clip half a frame before it, each at the movie's upright size made
// even. A still that cannot be made is left out; nothing throws.
TransitionStills loadTransitionStills(const TimelineProject& project, std::int32_t frameRate);
// The same for the transitions whose span around their seam holds `time` (a second's margin
// included), added to `stills` where missing: a preview needs only the stills of the frame it
// shows, not an hour's.
void loadTransitionStillsNear(const TimelineProject& project, std::int32_t frameRate, double time,
                              TransitionStills& stills);

// The frame of `movie` at `sourceTime` seconds, read by a reader of its own that starts half a
// second earlier, at `size` or else at the movie's upright size made even. Nothing when the movie
// has no video stream or no frame decodes. Throws the reading error (MediaFileError,
// TimelineExportError).
std::optional<PixelBuffer> loadTransitionStill(const std::filesystem::path& movie,
                                               std::int32_t frameRate, double sourceTime,
                                               std::optional<FrameRenderSize> size = std::nullopt);

// The still that stands in for a clip's frame at timeline time `time`: `movie` at `sourceTime`
// (as loadTransitionStill), with the redactions and text replacements of that frame burnt in.
// Nothing when the movie does not exist. Throws as loadTransitionStill.
std::optional<PixelBuffer> loadPrivateTransitionStill(
    const TimelineProject& project, const std::filesystem::path& movie, std::int32_t frameRate,
    double sourceTime, double time, TimelineRedactionRenderer::RenderingContext& redactionContext,
    std::optional<FrameRenderSize> size = std::nullopt);

}  // namespace vexelo::TimelineExporter

#pragma once

// What the preview picture reads of playback: the time to show and the players' current
// frames, shared with the players (never copied), and a call when any of them changed.

#include <functional>
#include <optional>

#include "Vexelo/Rendering/Frames/PixelBuffer.h"

namespace vexelo {

class PlaybackPreviewFeed {
public:
    virtual ~PlaybackPreviewFeed() = default;
    // The timeline time the preview shows.
    virtual double previewTime() const = 0;
    // The screen recording's frame now and its time in its file; empty before the first.
    virtual PixelBuffer screenFrame() const = 0;
    virtual std::optional<double> screenFrameSourceTime() const = 0;
    // The camera's frame now; empty without a webcam player, before its first frame, and where the
    // live camera is not shown (hidden by the picture-in-picture switch, the performance mode,
    // the tracks or the camera's look at the time).
    virtual PixelBuffer webcamFrame() const = 0;
    // Called on the main thread after a frame or the preview time changed.
    virtual void setPreviewChanged(std::function<void()> handler) = 0;
};

}  // namespace vexelo

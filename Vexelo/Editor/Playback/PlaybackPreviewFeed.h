#pragma once

// What the preview picture reads of playback: the time to show, and a call when it changed. The
// picture itself is composed from the project at that time, as the export draws it.

#include <functional>

namespace vexelo {

class PlaybackPreviewFeed {
public:
    virtual ~PlaybackPreviewFeed() = default;
    // The timeline time the preview shows.
    virtual double previewTime() const = 0;
    // Called on the main thread after the preview time changed.
    virtual void setPreviewChanged(std::function<void()> handler) = 0;
};

}  // namespace vexelo

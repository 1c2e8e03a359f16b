#pragma once

// One editor window's processed camera frames, shared between the preview's composing thread,
// which finds and stores frames, and the GUI thread, which draws the ranges on the webcam lane.
// Every call takes the lock. A change of the ranges is told to the listener on the thread that
// made it, under the lock: the listener only posts it on, and calls nothing here.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "Vexelo/Webcam/Preview/TimelinePreviewCacheCoordinator.h"

namespace vexelo {

class SharedTimelinePreviewCache {
public:
    // Without a budget it follows the machine's memory.
    explicit SharedTimelinePreviewCache(std::optional<std::int64_t> maxByteCost = {});
    ~SharedTimelinePreviewCache();
    SharedTimelinePreviewCache(const SharedTimelinePreviewCache&) = delete;
    SharedTimelinePreviewCache& operator=(const SharedTimelinePreviewCache&) = delete;

    // The processed frame of `key` shown at `timelineTime`: the cached one, or the one `process`
    // makes (outside the lock), which is then stored; none when `process` gives none. A key whose
    // signature differs from the frames stored before (a setting or the source changed) throws
    // them all away first, so their ranges show as invalidated.
    std::optional<PixelBuffer> processed(
        const WebcamPreviewFrameCacheKey& key, double timelineTime, double frameDuration,
        const std::function<std::optional<PixelBuffer>()>& process);

    std::vector<TimelinePreviewCacheRange> ranges(TimelineTrackKind kind) const;
    // None stops the telling; once it returns, the listener before is no longer called.
    void setRangesChanged(std::function<void()> listener);

    std::int64_t hitCount() const;
    std::int64_t missCount() const;
    std::size_t entryCount() const;

private:
    mutable std::mutex m_mutex;
    TimelinePreviewCacheCoordinator m_coordinator;
    std::optional<WebcamPreviewFrameCacheSignature> m_signature;
    std::function<void()> m_rangesChanged;
    Subscription m_subscription;
};

}  // namespace vexelo

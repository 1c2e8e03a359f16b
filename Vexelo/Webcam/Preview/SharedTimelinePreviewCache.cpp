/*
 * Puts one mutex around the coordinator so that several threads can share it. A frame is looked up
 * under the lock, made with the lock released, and stored under the lock again, so the signature
 * has to be checked a second time before storing.
 */
#include "Vexelo/Webcam/Preview/SharedTimelinePreviewCache.h"

namespace vexelo {

SharedTimelinePreviewCache::SharedTimelinePreviewCache(std::optional<std::int64_t> maxByteCost)
    : m_coordinator(maxByteCost) {
    // Told inside the coordinator's calls, which all run under the lock.
    m_subscription = m_coordinator.subscribe([this] {
        if (m_rangesChanged) m_rangesChanged();
    });
}

// Members go in reverse order of declaration, so the subscription is destroyed before the listener
// and the coordinator it refers to.
SharedTimelinePreviewCache::~SharedTimelinePreviewCache() = default;

std::optional<PixelBuffer> SharedTimelinePreviewCache::processed(
    const WebcamPreviewFrameCacheKey& key, double timelineTime, double frameDuration,
    const std::function<std::optional<PixelBuffer>()>& process) {
    {
        std::lock_guard lock(m_mutex);
        // The first call has no signature yet and so discards nothing.
        if (m_signature && *m_signature != key.signature) m_coordinator.invalidateAll();
        m_signature = key.signature;
        if (std::optional<PixelBuffer> cached = m_coordinator.cachedImage(key)) return cached;
        m_coordinator.markRendering(key, timelineTime, frameDuration);
    }
    // The lock is free from here, so slow processing does not hold up a thread asking for ranges.
    std::optional<PixelBuffer> made;
    try {
        made = process();
    } catch (...) {
        std::lock_guard lock(m_mutex);
        // The rendering mark set before processing must be taken back on failure too, or the range
        // would stay marked.
        m_coordinator.clearRendering(key);
        throw;
    }
    std::lock_guard lock(m_mutex);
    // Another setting came meanwhile: this frame belongs to none of the keys still asked for.
    if (!made || *m_signature != key.signature) {
        m_coordinator.clearRendering(key);
        // The caller still gets its frame, only uncached.
        return made;
    }
    m_coordinator.store(*made, key, timelineTime, frameDuration);
    return made;
}

std::vector<TimelinePreviewCacheRange> SharedTimelinePreviewCache::ranges(
    TimelineTrackKind kind) const {
    std::lock_guard lock(m_mutex);
    return m_coordinator.ranges(kind);
}

void SharedTimelinePreviewCache::setRangesChanged(std::function<void()> listener) {
    std::lock_guard lock(m_mutex);
    m_rangesChanged = std::move(listener);
}

std::int64_t SharedTimelinePreviewCache::hitCount() const {
    std::lock_guard lock(m_mutex);
    return m_coordinator.hitCount();
}

std::int64_t SharedTimelinePreviewCache::missCount() const {
    std::lock_guard lock(m_mutex);
    return m_coordinator.missCount();
}

std::size_t SharedTimelinePreviewCache::entryCount() const {
    std::lock_guard lock(m_mutex);
    return m_coordinator.entryCount();
}

}  // namespace vexelo

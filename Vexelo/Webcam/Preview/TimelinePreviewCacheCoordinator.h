#pragma once

// Processed camera frames of one editor window's preview, kept in memory under a byte budget so
// that scrubbing back over a processed stretch shows the finished frame at once. The least
// recently stored or found frames go first. Beside the frames it keeps timeline ranges with a
// status (cached, being processed, thrown away), merged per lane into `ranges`, the one value
// observers are told about; the webcam lane draws them.
//
// One thread at a time (the editor's preview shares it through SharedTimelinePreviewCache).
// Stored images are shared, never written again.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Vexelo/Foundation/Enum.h"
#include "Vexelo/Foundation/Observation.h"
#include "Vexelo/Model/TimelineTrack.h"
#include "Vexelo/Rendering/Frames/PixelBuffer.h"
#include "Vexelo/Webcam/Preview/WebcamPreviewFrameCacheKey.h"

namespace vexelo {

class Hasher;

enum class TimelinePreviewCacheStatus { cached, rendering, invalidated };

template <>
struct EnumTraits<TimelinePreviewCacheStatus> {
    static constexpr std::string_view name = "TimelinePreviewCacheStatus";
    static constexpr EnumCase<TimelinePreviewCacheStatus> cases[] = {
        {TimelinePreviewCacheStatus::cached, "cached"},
        {TimelinePreviewCacheStatus::rendering, "rendering"},
        {TimelinePreviewCacheStatus::invalidated, "invalidated"},
    };
};

struct TimelinePreviewCacheRange {
    std::string id;
    // Timeline seconds; `end` never before `start`.
    double start = 0;
    double end = 0;
    TimelineTrackKind trackKind = TimelineTrackKind::webcam;
    TimelinePreviewCacheStatus status = TimelinePreviewCacheStatus::cached;

    bool operator==(const TimelinePreviewCacheRange&) const = default;
    void hashInto(Hasher& h) const;
};

class TimelinePreviewCacheCoordinator {
public:
    static constexpr std::int64_t minimumDefaultByteCost = 268'435'456;
    static constexpr std::int64_t maximumDefaultByteCost = 1'073'741'824;
    static constexpr std::size_t maxInvalidatedRanges = 600;
    static constexpr double frameMergeTolerance = 1.0 / 12;

    // Without a budget it follows the machine's memory (defaultMaxByteCost).
    explicit TimelinePreviewCacheCoordinator(std::optional<std::int64_t> maxByteCost = {});
    ~TimelinePreviewCacheCoordinator();
    TimelinePreviewCacheCoordinator(const TimelinePreviewCacheCoordinator&) = delete;
    TimelinePreviewCacheCoordinator& operator=(const TimelinePreviewCacheCoordinator&) = delete;

    // A sixteenth of the physical memory, kept within 256 MiB … 1 GiB.
    static std::int64_t defaultMaxByteCost(std::uint64_t physicalMemoryBytes);

    // The frame stored under `key`; a hit makes it the most recently used.
    std::optional<PixelBuffer> cachedImage(const WebcamPreviewFrameCacheKey& key);
    // Presence only: no counter, no recency.
    bool containsEntry(const WebcamPreviewFrameCacheKey& key) const;
    // Records that the frame at `timelineTime` is being processed; nothing for a key that is
    // cached or already being processed.
    void markRendering(const WebcamPreviewFrameCacheKey& key, double timelineTime,
                       double frameDuration);
    // Forgets the key's processing mark, when there is one (processing gave no image).
    void clearRendering(const WebcamPreviewFrameCacheKey& key);
    // Adds or replaces the frame, then evicts down to the budget.
    void store(PixelBuffer image, const WebcamPreviewFrameCacheKey& key, double timelineTime,
               double frameDuration);
    // Drops every frame (a setting or the source changed).
    void invalidateAll();

    // The merged ranges, invalidated before rendering before cached within each lane.
    const std::vector<TimelinePreviewCacheRange>& ranges() const { return m_ranges; }
    // The merged ranges of one lane, in their order in `ranges`.
    std::vector<TimelinePreviewCacheRange> ranges(TimelineTrackKind kind) const;
    // Called whenever `ranges` really changes.
    [[nodiscard]] Subscription subscribe(std::function<void()> listener);

    std::int64_t maxByteCost() const { return m_maxByteCost; }
    std::int64_t totalByteCost() const { return m_totalByteCost; }
    std::size_t entryCount() const { return m_entries.size(); }
    std::int64_t hitCount() const { return m_hitCount; }
    std::int64_t missCount() const { return m_missCount; }

private:
    struct CacheEntry {
        PixelBuffer image;
        std::int64_t byteCost = 0;
        std::uint64_t accessIndex = 0;
        TimelinePreviewCacheRange range;
    };

    TimelinePreviewCacheRange makeRange(const WebcamPreviewFrameCacheKey& key,
                                        TimelinePreviewCacheStatus status, double timelineTime,
                                        double frameDuration) const;
    void evictIfNeeded();
    void trimInvalidatedRanges();
    void refreshRanges();
    std::vector<TimelinePreviewCacheRange> mergeRanges(
        std::vector<TimelinePreviewCacheRange> ranges) const;

    std::unordered_map<WebcamPreviewFrameCacheKey, CacheEntry> m_entries;
    std::unordered_map<WebcamPreviewFrameCacheKey, TimelinePreviewCacheRange> m_renderingRanges;
    // Oldest first.
    std::vector<TimelinePreviewCacheRange> m_invalidatedRanges;
    std::int64_t m_totalByteCost = 0;
    std::uint64_t m_accessCounter = 0;
    std::int64_t m_hitCount = 0;
    std::int64_t m_missCount = 0;
    std::int64_t m_maxByteCost = 0;
    std::vector<TimelinePreviewCacheRange> m_ranges;
    Observable<bool> m_rangesChanged;
};

}  // namespace vexelo

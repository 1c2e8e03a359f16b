/*
 * Keeps processed webcam preview frames in a map with a running byte total, and builds one sorted,
 * merged list of timeline ranges from three sources: stored frames, frames in progress and traces
 * of dropped frames. A caller looks a key up, marks it as rendering when it is missing, then
 * either stores the image or clears the mark. Storing, clearing and invalidating change those
 * sources first and refresh the list last, so listeners hear of one finished state. The byte total
 * has to stay equal to the sum of the entries' costs, because eviction goes by it alone.
 */
#include "Vexelo/Webcam/Preview/TimelinePreviewCacheCoordinator.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "Vexelo/Foundation/Hashing.h"

namespace vexelo {

// Feeds in the same five fields that operator== compares, so equal ranges hash alike.
void TimelinePreviewCacheRange::hashInto(Hasher& h) const {
    h.combine(id);
    h.combine(start);
    h.combine(end);
    h.combine(rawValue(trackKind));
    h.combine(status);
}

namespace {

// Gives 0 when sysconf cannot tell, which defaultMaxByteCost then raises to its minimum. Both
// factors are widened first so that the product is computed in 64 bits.
std::uint64_t physicalMemoryOfMachine() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

// Sort key of mergeRanges: lower ranks come first within a lane.
int statusRank(TimelinePreviewCacheStatus status) {
    switch (status) {
        case TimelinePreviewCacheStatus::invalidated:
            return 0;
        case TimelinePreviewCacheStatus::rendering:
            return 1;
        case TimelinePreviewCacheStatus::cached:
            return 2;
    }
    return 2;
}

// The prefix keeps a trace's id apart from that of the live range: "cached-…" becomes
// "evicted-cached-…". trimInvalidatedRanges finds repeats by this id.
TimelinePreviewCacheRange invalidatedCopy(const TimelinePreviewCacheRange& range,
                                          std::string_view prefix) {
    TimelinePreviewCacheRange copy = range;
    copy.id = fmt::format("{}{}", prefix, range.id);
    copy.status = TimelinePreviewCacheStatus::invalidated;
    return copy;
}

}  // namespace

// A given budget is taken as it is, even outside the limits that hold for the default.
TimelinePreviewCacheCoordinator::TimelinePreviewCacheCoordinator(
    std::optional<std::int64_t> maxByteCost)
    : m_maxByteCost(maxByteCost ? *maxByteCost : defaultMaxByteCost(physicalMemoryOfMachine())) {}

TimelinePreviewCacheCoordinator::~TimelinePreviewCacheCoordinator() = default;

std::int64_t TimelinePreviewCacheCoordinator::defaultMaxByteCost(
    std::uint64_t physicalMemoryBytes) {
    // With 8 GiB the share is 512 MiB and stands; 2 GiB gives 128 MiB, raised to 256 MiB; 32 GiB
    // gives 2 GiB, cut to 1 GiB.
    const std::uint64_t share = physicalMemoryBytes / 16;
    return static_cast<std::int64_t>(
        std::clamp<std::uint64_t>(share, minimumDefaultByteCost, maximumDefaultByteCost));
}

// A lookup that finds nothing changes no counter; markRendering counts the miss.
std::optional<PixelBuffer> TimelinePreviewCacheCoordinator::cachedImage(
    const WebcamPreviewFrameCacheKey& key) {
    const auto found = m_entries.find(key);
    if (found == m_entries.end()) return std::nullopt;
    // The counter is shared with store and only grows, so no two entries have the same accessIndex
    // and the eviction order is unambiguous.
    ++m_accessCounter;
    found->second.accessIndex = m_accessCounter;
    ++m_hitCount;
    return found->second.image;
}

bool TimelinePreviewCacheCoordinator::containsEntry(const WebcamPreviewFrameCacheKey& key) const {
    return m_entries.contains(key);
}

void TimelinePreviewCacheCoordinator::markRendering(const WebcamPreviewFrameCacheKey& key,
                                                    double timelineTime, double frameDuration) {
    if (m_entries.contains(key) || m_renderingRanges.contains(key)) return;
    // Repeated calls for a key in progress have returned above, so one frame in progress counts as
    // one miss however often it is asked for.
    ++m_missCount;
    m_renderingRanges.emplace(
        key, makeRange(key, TimelinePreviewCacheStatus::rendering, timelineTime, frameDuration));
    refreshRanges();
}

void TimelinePreviewCacheCoordinator::clearRendering(const WebcamPreviewFrameCacheKey& key) {
    if (m_renderingRanges.erase(key) > 0) refreshRanges();
}

void TimelinePreviewCacheCoordinator::store(PixelBuffer image,
                                            const WebcamPreviewFrameCacheKey& key,
                                            double timelineTime, double frameDuration) {
    // The cost is the row stride times the height, so row padding counts too. At least 1 is
    // charged, so that even an empty image weighs something.
    const std::int64_t byteCost =
        std::max<std::int64_t>(1, static_cast<std::int64_t>(image.bytesPerRow()) * image.height());
    ++m_accessCounter;
    TimelinePreviewCacheRange range =
        makeRange(key, TimelinePreviewCacheStatus::cached, timelineTime, frameDuration);
    // The old cost must come off before the entry is overwritten, or a replaced frame would be
    // counted twice.
    if (const auto old = m_entries.find(key); old != m_entries.end())
        m_totalByteCost -= old->second.byteCost;
    m_entries.insert_or_assign(key, CacheEntry{std::move(image), byteCost, m_accessCounter, range});
    m_totalByteCost += byteCost;
    m_renderingRanges.erase(key);
    // The new frame takes the place of traces it overlaps in its lane; ranges that merely touch
    // count as overlapping.
    std::erase_if(m_invalidatedRanges, [&](const TimelinePreviewCacheRange& old) {
        return old.trackKind == range.trackKind && old.start <= range.end && old.end >= range.start;
    });
    // Runs after the overlap removal, so traces of frames evicted now survive it. The new frame
    // has the highest accessIndex and goes last, but it does go if it alone exceeds the budget.
    evictIfNeeded();
    refreshRanges();
}

void TimelinePreviewCacheCoordinator::invalidateAll() {
    // Oldest use first, so that trimming keeps the traces of the most recent frames.
    std::vector<const CacheEntry*> byUse;
    byUse.reserve(m_entries.size());
    for (const auto& [key, entry] : m_entries) byUse.push_back(&entry);
    std::sort(byUse.begin(), byUse.end(), [](const CacheEntry* a, const CacheEntry* b) {
        return a->accessIndex < b->accessIndex;
    });
    // The pointers in byUse refer into m_entries, so the map may be cleared only after this loop.
    for (const CacheEntry* entry : byUse)
        m_invalidatedRanges.push_back(invalidatedCopy(entry->range, "invalidated-"));
    m_entries.clear();
    m_renderingRanges.clear();
    m_totalByteCost = 0;
    trimInvalidatedRanges();
    refreshRanges();
}

std::vector<TimelinePreviewCacheRange> TimelinePreviewCacheCoordinator::ranges(
    TimelineTrackKind kind) const {
    std::vector<TimelinePreviewCacheRange> result;
    for (const TimelinePreviewCacheRange& range : m_ranges)
        if (range.trackKind == kind) result.push_back(range);
    return result;
}

Subscription TimelinePreviewCacheCoordinator::subscribe(std::function<void()> listener) {
    return m_rangesChanged.subscribe([listener = std::move(listener)](const bool&) { listener(); });
}

TimelinePreviewCacheRange TimelinePreviewCacheCoordinator::makeRange(
    const WebcamPreviewFrameCacheKey& key, TimelinePreviewCacheStatus status, double timelineTime,
    double frameDuration) const {
    // A zero, negative or NaN duration becomes 1/60 s, so every range has a visible length.
    const double duration = std::max(1.0 / 60, frameDuration);
    TimelinePreviewCacheRange range;
    range.start = std::max(0.0, timelineTime - duration / 2);
    // Keeps the full length at the start of the timeline: time 0 with 1/30 s gives 0 … 0.033, not
    // 0 … 0.017.
    range.end = std::max(range.start + duration, timelineTime + duration / 2);
    const WebcamPreviewFrameCacheSignature& signature = key.signature;
    // The id leaves out the key colour and colour correction settings, so entries that differ only
    // in those share an id.
    range.id = fmt::format("{}-{}-{}-{}-{}-{}x{}-{}", rawValue(status), signature.sourceID,
                           key.sourceFrameBucket, rawValue(signature.mode),
                           rawValue(signature.matteMethod), signature.width, signature.height,
                           signature.frameDurationMillis);
    range.trackKind = TimelineTrackKind::webcam;
    range.status = status;
    return range;
}

void TimelinePreviewCacheCoordinator::evictIfNeeded() {
    if (m_totalByteCost <= m_maxByteCost) return;
    // Keys are copied because the loop below erases entries from the map while it walks this list.
    std::vector<std::pair<std::uint64_t, WebcamPreviewFrameCacheKey>> order;
    order.reserve(m_entries.size());
    for (const auto& [key, entry] : m_entries) order.emplace_back(entry.accessIndex, key);
    std::sort(order.begin(), order.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [accessIndex, key] : order) {
        if (m_totalByteCost <= m_maxByteCost) break;
        const auto found = m_entries.find(key);
        if (found == m_entries.end()) continue;
        m_totalByteCost -= found->second.byteCost;
        m_invalidatedRanges.push_back(invalidatedCopy(found->second.range, "evicted-"));
        m_entries.erase(found);
    }
    trimInvalidatedRanges();
}

void TimelinePreviewCacheCoordinator::trimInvalidatedRanges() {
    // Cuts from the front, where the oldest traces are: of 610, the first 10 go. Repeats are
    // removed afterwards, and the earliest of equal ids stays.
    if (m_invalidatedRanges.size() > maxInvalidatedRanges)
        m_invalidatedRanges.erase(
            m_invalidatedRanges.begin(),
            m_invalidatedRanges.end() - static_cast<std::ptrdiff_t>(maxInvalidatedRanges));
    std::unordered_set<std::string> seen;
    std::erase_if(m_invalidatedRanges, [&](const TimelinePreviewCacheRange& range) {
        return !seen.insert(range.id).second;
    });
}

void TimelinePreviewCacheCoordinator::refreshRanges() {
    std::vector<TimelinePreviewCacheRange> all;
    all.reserve(m_entries.size() + m_renderingRanges.size() + m_invalidatedRanges.size());
    for (const auto& [key, entry] : m_entries) all.push_back(entry.range);
    for (const auto& [key, range] : m_renderingRanges) all.push_back(range);
    all.insert(all.end(), m_invalidatedRanges.begin(), m_invalidatedRanges.end());
    std::vector<TimelinePreviewCacheRange> merged = mergeRanges(std::move(all));
    // Without this check, a change that merges into the same list would still wake every listener.
    if (merged == m_ranges) return;
    m_ranges = std::move(merged);
    m_rangesChanged.notify(true);
}

std::vector<TimelinePreviewCacheRange> TimelinePreviewCacheCoordinator::mergeRanges(
    std::vector<TimelinePreviewCacheRange> ranges) const {
    // Sorting puts ranges that can merge next to each other, so the loop below need only compare
    // with the last result.
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const TimelinePreviewCacheRange& a, const TimelinePreviewCacheRange& b) {
                         const std::string_view kindA = rawValue(a.trackKind);
                         const std::string_view kindB = rawValue(b.trackKind);
                         if (kindA != kindB) return kindA < kindB;
                         const int rankA = statusRank(a.status);
                         const int rankB = statusRank(b.status);
                         if (rankA != rankB) return rankA < rankB;
                         return a.start < b.start;
                     });
    std::vector<TimelinePreviewCacheRange> result;
    result.reserve(ranges.size());
    for (TimelinePreviewCacheRange& range : ranges) {
        if (!result.empty()) {
            TimelinePreviewCacheRange& last = result.back();
            // Gaps up to 1/12 s are bridged. Cached frames of 1/30 s at 1.0 and 1.1 cover 0.983 …
            // 1.017 and 1.083 … 1.117; the gap of 0.067 closes and the merged id ends in
            // "983-1117".
            if (last.trackKind == range.trackKind && last.status == range.status &&
                last.end + frameMergeTolerance >= range.start) {
                // The maximum matters when the next range lies wholly inside the last one, which
                // must not shrink.
                last.end = std::max(last.end, range.end);
                last.id =
                    fmt::format("{}-{}-{}-{}", rawValue(last.status), rawValue(last.trackKind),
                                std::llround(last.start * 1000), std::llround(last.end * 1000));
                continue;
            }
        }
        result.push_back(std::move(range));
    }
    return result;
}

}  // namespace vexelo

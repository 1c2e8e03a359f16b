/*
 * Listings and screenshots run on the global thread pool, and what they find is posted to the main
 * thread, where the lists, thumbnails and flags change. A refresh gathers everything into one
 * result on the worker, then applies it in one go and drops the thumbnails of sources that are
 * gone. A thumbnail request marks its source as in flight before the worker starts, and clears the
 * mark when the outcome lands. No lock guards this state, so workers keep to the platform, the
 * constant live-capture flag and the posting of results.
 */
#include "Vexelo/Capture/Sources/CaptureSourceProvider.h"

#include <QThreadPool>
#include <algorithm>

#include "Vexelo/Capture/Sources/CaptureSourceRules.h"

namespace vexelo {

// Filled by one worker and handed over whole. With `listed` false the content could not be read
// and the vectors stay empty, which differs from a successful listing that found no windows.
struct CaptureSourceProvider::RefreshResult {
    bool listed = false;
    std::vector<CaptureSourceItem> displays;
    std::vector<CaptureSourceItem> windows;
    std::vector<CaptureSourceItem> minimizedWindows;
};

std::shared_ptr<CaptureSourceProvider> CaptureSourceProvider::create(
    std::shared_ptr<CaptureSourcePlatform> platform, bool usesLiveCapture) {
    // The constructor is private, so std::make_shared could not call it. Ownership by a shared_ptr
    // is required: refresh and requestThumbnail call shared_from_this, which throws without one.
    return std::shared_ptr<CaptureSourceProvider>(
        new CaptureSourceProvider(std::move(platform), usesLiveCapture));
}

CaptureSourceProvider::CaptureSourceProvider(std::shared_ptr<CaptureSourcePlatform> platform,
                                             bool usesLiveCapture)
    : m_platform(std::move(platform)), m_usesLiveCapture(usesLiveCapture) {}

CaptureSourceProvider::~CaptureSourceProvider() = default;

Subscription CaptureSourceProvider::subscribe(
    std::function<void(const CaptureSourceProviderChanges&)> listener) {
    return m_observable.subscribe(std::move(listener));
}

void CaptureSourceProvider::tell(CaptureSourceProviderProperty property) {
    CaptureSourceProviderChanges changes;
    changes.insert(property);
    m_observable.notify(changes);
}

// An equal value ends here, so a refresh that finds the same windows tells listeners nothing about
// them. The field is written before `tell`, so a listener that reads the provider finds the new
// value.
template <class T>
void CaptureSourceProvider::assign(T& field, T value, CaptureSourceProviderProperty property) {
    if (field == value) return;
    field = std::move(value);
    tell(property);
}

void CaptureSourceProvider::onMainThread(std::function<void(CaptureSourceProvider&)> work) {
    // The worker hands its hold on the provider to the main thread, so the provider is never
    // destroyed off it.
    m_mainThread.post([self = shared_from_this(), work = std::move(work)] { work(*self); });
}

void CaptureSourceProvider::refresh(bool showsLoading, std::function<void()> finished) {
    // Here `finished` runs on the caller's thread before refresh returns, so a caller must not
    // count on it coming later.
    if (!m_usesLiveCapture) {
        if (finished) finished();
        return;
    }
    if (showsLoading) assign(m_isLoading, true, CaptureSourceProviderProperty::isLoading);
    // The worker holds a strong reference, so the provider outlives a listing even when its other
    // owners let go meanwhile.
    auto self = shared_from_this();
    QThreadPool::globalInstance()->start(
        [self = std::move(self), showsLoading, finished = std::move(finished)]() mutable {
            RefreshResult result;
            CaptureSourcePlatform& platform = *self->m_platform;
            if (const auto content = platform.shareableContent()) {
                result.listed = true;
                const auto screens = platform.screens();
                result.displays = captureDisplayItems(*content, screens);
                CaptureWindowLookups lookups;
                // These lambdas borrow `platform` by reference. That holds because `lookups` ends
                // with this block, while `self` keeps the provider, and through it the platform,
                // alive.
                lookups.isWindowMinimized = [&](const ShareableWindow& window) {
                    return platform.isWindowMinimized(window);
                };
                lookups.windowServerKnows = [&](std::uint32_t id) {
                    return platform.windowServerKnows(id);
                };
                result.windows =
                    captureWindowItems(*content, screens, platform.ownBundleIdentifier(), lookups);
                result.minimizedWindows =
                    minimizedWindowItems(*content, platform.ownBundleIdentifier(), lookups);
            }
            CaptureSourceProvider& provider = *self;
            provider.onMainThread([result = std::move(result), showsLoading,
                                   finished = std::move(finished)](CaptureSourceProvider& p) {
                p.apply(result, showsLoading);
                if (finished) finished();
            });
            self.reset();
        });
}

// The loading flag falls last, after the lists and the permission have their new values, so a
// listener waiting for the end of loading reads finished lists.
void CaptureSourceProvider::apply(const RefreshResult& result, bool showsLoading) {
    using P = CaptureSourceProviderProperty;
    if (!result.listed) {
        assign(m_permissionGranted, false, P::permissionGranted);
        assign(m_displays, {}, P::displays);
        assign(m_windows, {}, P::windows);
        if (!m_sourceThumbnails.empty()) {
            m_sourceThumbnails.clear();
            tell(P::sourceThumbnails);
        }
        assign(m_thumbnailRequestsInFlight, {}, P::thumbnailRequestsInFlight);
    } else {
        assign(m_permissionGranted, true, P::permissionGranted);
        assign(m_displays, result.displays, P::displays);
        assign(m_windows, result.windows, P::windows);
        m_minimizedWindows = result.minimizedWindows;
        // Looks in the member lists, so it must be used after the assignments above. With
        // thumbnails for windows 5 and 7 and a new list holding just 7, the thumbnail of 5 is
        // erased and the change is told once.
        const auto listed = [&](CaptureSourceType source) {
            const auto& list = source.isWindow() ? m_windows : m_displays;
            return std::any_of(list.begin(), list.end(),
                               [&](const CaptureSourceItem& item) { return item.id == source; });
        };
        if (std::erase_if(m_sourceThumbnails,
                          [&](const auto& entry) { return !listed(entry.first); }) > 0)
            tell(P::sourceThumbnails);
        if (std::erase_if(m_thumbnailRequestsInFlight,
                          [&](CaptureSourceType source) { return !listed(source); }) > 0)
            tell(P::thumbnailRequestsInFlight);
    }
    if (showsLoading) assign(m_isLoading, false, P::isLoading);
}

// Asks the platform again instead of using the cached lists, so a window closed since the last
// refresh gives nothing, not a filter for a dead window.
std::optional<CaptureContentFilter> CaptureSourceProvider::contentFilter(
    CaptureSourceType source) const {
    if (!m_usesLiveCapture) return std::nullopt;
    const auto content = m_platform->shareableContent();
    if (!content) return std::nullopt;
    return captureContentFilter(*content, source, m_platform->ownBundleIdentifier());
}

// Hands out a copy, which stays valid when a later refresh replaces the list.
std::optional<CaptureSourceItem> CaptureSourceProvider::sourceItem(CaptureSourceType source) const {
    const auto& list = source.isWindow() ? m_windows : m_displays;
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const CaptureSourceItem& item) { return item.id == source; });
    if (it == list.end()) return std::nullopt;
    return *it;
}

// Changes the cached item alone; the next applied listing brings its own frame. A source that is
// not listed is ignored without a notification.
void CaptureSourceProvider::updateFrame(CaptureSourceType source, const CaptureSourceRect& frame) {
    auto& list = source.isWindow() ? m_windows : m_displays;
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const CaptureSourceItem& item) { return item.id == source; });
    if (it == list.end()) return;
    it->frame = frame;
    tell(source.isWindow() ? CaptureSourceProviderProperty::windows
                           : CaptureSourceProviderProperty::displays);
}

void CaptureSourceProvider::requestThumbnail(const CaptureSourceItem& item,
                                             std::function<void()> finished) {
    if (!m_usesLiveCapture) return;
    if (m_sourceThumbnails.count(item.id) || m_thumbnailRequestsInFlight.count(item.id)) return;
    // Set before the worker starts, so a second request for the same source during the capture
    // stops at the test above.
    m_thumbnailRequestsInFlight.insert(item.id);
    tell(CaptureSourceProviderProperty::thumbnailRequestsInFlight);
    auto self = shared_from_this();
    QThreadPool::globalInstance()->start(
        [self = std::move(self), item, finished = std::move(finished)]() mutable {
            auto image = self->captureThumbnail(item);
            CaptureSourceProvider& provider = *self;
            provider.onMainThread([id = item.id, image = std::move(image),
                                   finished = std::move(finished)](CaptureSourceProvider& p) {
                // The mark may already be gone through an invalidation or a refresh, so the change
                // is told just when something was erased. It is cleared after a failed capture
                // too, which lets the source be requested again.
                if (p.m_thumbnailRequestsInFlight.erase(id) > 0)
                    p.tell(CaptureSourceProviderProperty::thumbnailRequestsInFlight);
                // After an invalidation two captures may run; the one that ends last is kept.
                if (image) {
                    p.m_sourceThumbnails.insert_or_assign(id, *image);
                    p.tell(CaptureSourceProviderProperty::sourceThumbnails);
                }
                if (finished) finished();
            });
            self.reset();
        });
}

std::optional<QImage> CaptureSourceProvider::captureThumbnail(const CaptureSourceItem& item) const {
    const auto filter = contentFilter(item.id);
    if (!filter) return std::nullopt;
    const auto size = thumbnailPixelSize(item.frame);
    auto image = m_platform->screenshot(*filter, size.width, size.height);
    // A null image counts as a failure, so the stored thumbnails are never null.
    if (!image || image->isNull()) return std::nullopt;
    return image;
}

// Erasing the mark does not stop a running capture; it lets requestThumbnail start a new one at
// once.
void CaptureSourceProvider::invalidateThumbnail(CaptureSourceType source) {
    if (m_sourceThumbnails.erase(source) > 0) tell(CaptureSourceProviderProperty::sourceThumbnails);
    if (m_thumbnailRequestsInFlight.erase(source) > 0)
        tell(CaptureSourceProviderProperty::thumbnailRequestsInFlight);
}

}  // namespace vexelo

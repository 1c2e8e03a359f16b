#pragma once

// The recording window's model of what can be recorded: the listed displays and windows, one
// thumbnail per source, and whether the screen content could be listed at all. Lists are built
// and pictures taken on worker threads; every change lands on the thread that created the
// provider (the main thread), whose Qt event loop must run.

#include <QImage>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "Vexelo/Capture/Sources/CaptureSourceItem.h"
#include "Vexelo/Capture/Sources/CaptureSourcePlatform.h"
#include "Vexelo/Capture/Sources/QueuedCallTarget.h"
#include "Vexelo/Foundation/Observation.h"

namespace vexelo {

enum class CaptureSourceProviderProperty : std::uint8_t {
    displays,
    windows,
    sourceThumbnails,
    isLoading,
    permissionGranted,
    thumbnailRequestsInFlight,
};

class CaptureSourceProviderChanges {
public:
    bool contains(CaptureSourceProviderProperty property) const {
        return (m_bits & bit(property)) != 0;
    }
    bool empty() const { return m_bits == 0; }
    void insert(CaptureSourceProviderProperty property) { m_bits |= bit(property); }
    void formUnion(const CaptureSourceProviderChanges& more) { m_bits |= more.m_bits; }
    bool operator==(const CaptureSourceProviderChanges&) const = default;

private:
    static std::uint32_t bit(CaptureSourceProviderProperty property) {
        return std::uint32_t{1} << static_cast<unsigned>(property);
    }
    std::uint32_t m_bits = 0;
};

class CaptureSourceProvider : public std::enable_shared_from_this<CaptureSourceProvider> {
public:
    using Thumbnails = std::map<CaptureSourceType, QImage>;

    // Call on the main thread. With `usesLiveCapture` false the provider asks the platform for
    // nothing.
    static std::shared_ptr<CaptureSourceProvider> create(
        std::shared_ptr<CaptureSourcePlatform> platform, bool usesLiveCapture = true);
    ~CaptureSourceProvider();
    CaptureSourceProvider(const CaptureSourceProvider&) = delete;
    CaptureSourceProvider& operator=(const CaptureSourceProvider&) = delete;

    bool usesLiveCapture() const { return m_usesLiveCapture; }
    const std::vector<CaptureSourceItem>& displays() const { return m_displays; }
    const std::vector<CaptureSourceItem>& windows() const { return m_windows; }
    // The windows the last listing left out because they are minimised.
    const std::vector<CaptureSourceItem>& minimizedWindows() const { return m_minimizedWindows; }
    const Thumbnails& sourceThumbnails() const { return m_sourceThumbnails; }
    bool isLoading() const { return m_isLoading; }
    bool permissionGranted() const { return m_permissionGranted; }
    const std::set<CaptureSourceType>& thumbnailRequestsInFlight() const {
        return m_thumbnailRequestsInFlight;
    }

    // Each change to an observed property, told once per assignment that changed it.
    [[nodiscard]] Subscription subscribe(std::function<void(const CaptureSourceProviderChanges&)>);

    // Rebuilds the lists off the main thread; `finished` runs on the main thread once the
    // results are applied (at once when live capture is off). Never fails.
    void refresh(bool showsLoading, std::function<void()> finished = {});

    // Fresh content's filter for the source; nothing when it is not there or the content cannot
    // be listed. Blocks; call it off the main thread.
    std::optional<CaptureContentFilter> contentFilter(CaptureSourceType source) const;

    std::optional<CaptureSourceItem> sourceItem(CaptureSourceType source) const;
    void updateFrame(CaptureSourceType source, const CaptureSourceRect& frame);

    // Starts one capture for a source that has no thumbnail and none being taken; `finished`
    // runs on the main thread after the capture's outcome is applied (not when nothing starts).
    void requestThumbnail(const CaptureSourceItem& item, std::function<void()> finished = {});
    // One picture of the source at thumbnail size; nothing on any failure. Blocks; call it off
    // the main thread.
    std::optional<QImage> captureThumbnail(const CaptureSourceItem& item) const;
    void invalidateThumbnail(CaptureSourceType source);

private:
    CaptureSourceProvider(std::shared_ptr<CaptureSourcePlatform> platform, bool usesLiveCapture);

    struct RefreshResult;
    void apply(const RefreshResult& result, bool showsLoading);
    void onMainThread(std::function<void(CaptureSourceProvider&)> work);

    template <class T>
    void assign(T& field, T value, CaptureSourceProviderProperty property);
    void tell(CaptureSourceProviderProperty property);

    std::shared_ptr<CaptureSourcePlatform> m_platform;
    const bool m_usesLiveCapture;
    std::vector<CaptureSourceItem> m_displays;
    std::vector<CaptureSourceItem> m_windows;
    std::vector<CaptureSourceItem> m_minimizedWindows;
    Thumbnails m_sourceThumbnails;
    bool m_isLoading = false;
    bool m_permissionGranted = false;
    std::set<CaptureSourceType> m_thumbnailRequestsInFlight;
    Observable<CaptureSourceProviderChanges> m_observable;
    QueuedCallTarget m_mainThread;
};

}  // namespace vexelo

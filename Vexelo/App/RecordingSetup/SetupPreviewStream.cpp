/*
 * Works out the preview stream's settings and starts the stream in steps. A start looks up the
 * content filter on a detached thread, returns to the main queue with the result, and only then
 * stores the content rectangle and asks the engine to run. Because selection and recording state
 * can change between the steps, isCurrent is asked again after each one. Callbacks hold a weak
 * reference to m_self, which ties them to the life of the object.
 */
#include "Vexelo/App/RecordingSetup/SetupPreviewStream.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "Vexelo/Capture/Devices/CaptureMainQueue.h"
#include "Vexelo/Capture/Engine/CaptureEngine.h"
#include "Vexelo/Capture/Engine/CaptureGeometry.h"
#include "Vexelo/Capture/Sources/CaptureSourcePlatform.h"

namespace vexelo {

namespace {

// Truncated toward zero and at least 1; a size that is not finite counts as 1.
std::int64_t wholePixels(double value) {
    // The cap of 1e12 keeps the conversion within the integer's range for huge finite sizes.
    if (!std::isfinite(value) || value < 1) return 1;
    return static_cast<std::int64_t>(std::min(value, 1e12));
}

}  // namespace

SetupPreviewOutputSize setupPreviewOutputSize(double contentWidth, double contentHeight,
                                              double pointPixelScale,
                                              const CaptureSourceRect& listedFrame) {
    // Width and height each take their own larger value. Content of 1280 x 720 points at scale 2
    // gives 2560 x 1440, the scale becomes 0.5 and the result is 1280 x 720.
    const std::int64_t sourceWidth =
        std::max(wholePixels(contentWidth * pointPixelScale), wholePixels(listedFrame.width));
    const std::int64_t sourceHeight =
        std::max(wholePixels(contentHeight * pointPixelScale), wholePixels(listedFrame.height));
    // Only the width is limited: a source 1000 wide and 3000 high keeps its full size.
    const double scale = std::min(double(setupPreviewMaximumWidth) / double(sourceWidth), 1.0);
    return {wholePixels(double(sourceWidth) * scale), wholePixels(double(sourceHeight) * scale)};
}

MediaTime setupPreviewFrameInterval(PerformanceMode mode) {
    switch (mode) {
        case PerformanceMode::highQuality:
            return {1, 60};
        case PerformanceMode::lowPower:
            return {1, 15};
        // Automatic is normally resolved before it gets here; if it does arrive, it is treated as
        // balanced.
        case PerformanceMode::automatic:
        case PerformanceMode::balanced:
            break;
    }
    return {1, 30};
}

CaptureStreamConfiguration setupPreviewStreamConfiguration(const CaptureContentFilter& filter,
                                                           const CaptureSourceRect& listedFrame,
                                                           bool showsCursor, PerformanceMode mode) {
    const CanvasRect content = filterContentRect(filter);
    const SetupPreviewOutputSize size = setupPreviewOutputSize(
        rectWidth(content), rectHeight(content), filterPointPixelScale, listedFrame);
    CaptureStreamConfiguration configuration;
    configuration.showsCursor = showsCursor;
    configuration.pixelFormat = CapturePixelFormat::bgra;
    configuration.minimumFrameInterval = setupPreviewFrameInterval(mode);
    configuration.queueDepth = setupPreviewQueueDepth;
    configuration.width = size.width;
    configuration.height = size.height;
    return configuration;
}

SetupPreviewStream::SetupPreviewStream(CaptureEngine& engine, CaptureMainQueue& mainQueue,
                                       Hooks hooks)
    : m_engine(engine),
      m_mainQueue(mainQueue),
      m_hooks(std::move(hooks)),
      m_self(std::make_shared<SetupPreviewStream*>(this)) {}

SetupPreviewStream::~SetupPreviewStream() {
    // From here on weak.lock() yields null, so pending callbacks do nothing. A lock keeps only the
    // pointer alive and not the stream, hence destruction belongs on the thread that runs the
    // callbacks.
    m_self.reset();
}

bool SetupPreviewStream::isCurrent(const CaptureSourceItem& item) const {
    if (m_engine.isRecording()) return false;
    const auto selected = m_hooks.selectedSource();
    // Compared by id alone, so a changed title or frame does not cancel a start.
    return selected && selected->id == item.id;
}

void SetupPreviewStream::start(const CaptureSourceItem& item) {
    if (!isCurrent(item)) return;
    std::weak_ptr<SetupPreviewStream*> weak = m_self;
    // The thread gets copies of the hook and the item and never touches this object, which may be
    // gone before the lookup ends. The queue is held by reference and must outlive the lookup.
    auto findFilter = m_hooks.contentFilter;
    CaptureMainQueue& mainQueue = m_mainQueue;
    std::thread([weak, findFilter, item, &mainQueue] {
        std::optional<CaptureContentFilter> filter;
        try {
            if (findFilter) filter = findFilter(item.id);
        } catch (...) {
            // An exception leaving a thread function would end the process; a failed lookup is
            // handled as no filter instead.
            filter.reset();
        }
        mainQueue.async([weak, item, filter = std::move(filter)] {
            if (auto self = weak.lock()) (*self)->startWithFilter(item, filter);
        });
    }).detach();
}

void SetupPreviewStream::startWithFilter(const CaptureSourceItem& item,
                                         const std::optional<CaptureContentFilter>& filter) {
    if (!filter) {
        const auto selected = m_hooks.selectedSource();
        // Cleared only while this item is still selected; a late failure would otherwise wipe the
        // rectangle of a newer selection.
        if (selected && selected->id == item.id) m_hooks.storeContentRect(std::nullopt);
        return;
    }
    if (!isCurrent(item)) return;
    m_hooks.storeContentRect(captureSourceRect(filterContentRect(*filter)));
    // Storing the rectangle may have changed the selection or started a recording.
    if (!isCurrent(item)) return;
    const CaptureStreamConfiguration configuration = setupPreviewStreamConfiguration(
        *filter, item.frame, m_hooks.showsCursor(), m_hooks.resolvedMode());
    std::weak_ptr<SetupPreviewStream*> weak = m_self;
    m_engine.startSetupPreview(*filter, configuration, [weak](std::exception_ptr error) {
        // A null error means the start succeeded.
        if (!error) return;
        // Not shown: the card falls back to the source's thumbnail.
        if (auto self = weak.lock()) (*self)->m_engine.stopSetupPreview(true, [](auto) {});
    });
}

void SetupPreviewStream::stop(std::function<void()> done) {
    m_engine.stopSetupPreview(true, [done = std::move(done)](std::exception_ptr) {
        // `done` may be empty, and calling an empty std::function throws. The engine's error is
        // ignored, so `done` runs after a failed stop as well.
        if (done) done();
    });
}

}  // namespace vexelo

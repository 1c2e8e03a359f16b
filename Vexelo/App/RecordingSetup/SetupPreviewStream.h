#pragma once

// The setup screen's live preview of the selected source before a recording: the start for
// the source the recording window asks for, with the preview stream's settings; the engine
// runs the stream.
//
// Starts overlap with later starts and stops: each one checks again, after every wait, that
// its source is still the selected one and that nothing records, and ends quietly otherwise.
// Main thread only; the content-filter lookup, which blocks, runs on a thread of its own.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "Vexelo/Capture/Engine/CaptureStream.h"
#include "Vexelo/Capture/Sources/CaptureSourceItem.h"
#include "Vexelo/Foundation/MediaTime.h"
#include "Vexelo/Model/PerformanceMode.h"

namespace vexelo {

class CaptureEngine;
class CaptureMainQueue;
struct CaptureContentFilter;

inline constexpr std::int64_t setupPreviewMaximumWidth = 1280;
inline constexpr int setupPreviewQueueDepth = 5;

struct SetupPreviewOutputSize {
    std::int64_t width = 1;
    std::int64_t height = 1;

    bool operator==(const SetupPreviewOutputSize&) const = default;
};

// The source's pixel size (the larger of its content in pixels and its listed frame in
// points), scaled down to at most 1280 wide keeping its aspect ratio, never up.
SetupPreviewOutputSize setupPreviewOutputSize(double contentWidth, double contentHeight,
                                              double pointPixelScale,
                                              const CaptureSourceRect& listedFrame);
// 1/60 s in High Quality, 1/15 s in Low Power, 1/30 s otherwise; `mode` is the one in force.
MediaTime setupPreviewFrameInterval(PerformanceMode mode);
CaptureStreamConfiguration setupPreviewStreamConfiguration(const CaptureContentFilter& filter,
                                                           const CaptureSourceRect& listedFrame,
                                                           bool showsCursor, PerformanceMode mode);

class SetupPreviewStream {
public:
    // What the preview reads of, and writes to, its recording window.
    struct Hooks {
        std::function<std::optional<CaptureSourceItem>()> selectedSource;
        // Stores the selected source's content rectangle; none clears it.
        std::function<void(std::optional<CaptureSourceRect>)> storeContentRect;
        // Blocks; called off the main thread.
        std::function<std::optional<CaptureContentFilter>(CaptureSourceType)> contentFilter;
        std::function<bool()> showsCursor;
        // The performance mode in force.
        std::function<PerformanceMode()> resolvedMode;
    };

    SetupPreviewStream(CaptureEngine& engine, CaptureMainQueue& mainQueue, Hooks hooks);
    ~SetupPreviewStream();
    SetupPreviewStream(const SetupPreviewStream&) = delete;
    SetupPreviewStream& operator=(const SetupPreviewStream&) = delete;

    // Starts the preview of `item` unless it is no longer wanted when its filter is known.
    void start(const CaptureSourceItem& item);
    // Stops the stream and drops frames still on their way; `done` runs once it has stopped.
    void stop(std::function<void()> done = {});

    // Whether the preview of `item` is still wanted: nothing records and it is the selection.
    bool isCurrent(const CaptureSourceItem& item) const;

private:
    void startWithFilter(const CaptureSourceItem& item,
                         const std::optional<CaptureContentFilter>& filter);

    CaptureEngine& m_engine;
    CaptureMainQueue& m_mainQueue;
    Hooks m_hooks;
    std::shared_ptr<SetupPreviewStream*> m_self;
};

}  // namespace vexelo

#pragma once

// The preview's media player: it shows one frame of its current item, decoded at the time it was
// last asked to seek to, and passes the frame through the item's text-clarity composition when
// the item carries one. Lives on the main thread; composed frames come back to it through the
// main queue.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "Vexelo/Rendering/Frames/AssetFrameProvider.h"
#include "Vexelo/Rendering/Frames/MovieTime.h"
#include "Vexelo/Rendering/Frames/PixelBuffer.h"
#include "Vexelo/Rendering/Views/PlayerSeekCoordinator.h"

namespace vexelo {

class TextClaritySharpenCompositor;

enum class PreviewPlayerItemStatus { unknown, readyToPlay, failed };

// A composition whose compositor is TextClaritySharpenCompositor: one instruction from zero to
// `duration` over the item's video track.
struct PreviewVideoComposition {
    FrameRenderSize renderSize;
    MovieTime frameDuration;
    MovieTime duration;
    bool operator==(const PreviewVideoComposition&) const = default;
};

class PreviewPlayerItem {
public:
    explicit PreviewPlayerItem(std::filesystem::path asset) : m_asset(std::move(asset)) {}

    const std::filesystem::path& asset() const { return m_asset; }
    PreviewPlayerItemStatus status() const { return m_status; }
    void setStatus(PreviewPlayerItemStatus status) { m_status = status; }
    const std::optional<PreviewVideoComposition>& videoComposition() const {
        return m_videoComposition;
    }
    void setVideoComposition(std::optional<PreviewVideoComposition> composition) {
        m_videoComposition = std::move(composition);
    }

private:
    std::filesystem::path m_asset;
    PreviewPlayerItemStatus m_status = PreviewPlayerItemStatus::unknown;
    std::optional<PreviewVideoComposition> m_videoComposition;
};

class PreviewPlayer : public SeekablePlayer {
public:
    // Without a queue, composed frames come back through the Qt main thread's event loop.
    explicit PreviewPlayer(PlayerSeekCoordinator::MainQueue mainQueue = {});
    ~PreviewPlayer() override;
    PreviewPlayer(const PreviewPlayer&) = delete;
    PreviewPlayer& operator=(const PreviewPlayer&) = delete;

    const std::shared_ptr<PreviewPlayerItem>& currentItem() const { return m_currentItem; }
    // Opens the item's movie at its display size; the item is ready to play when it opens and
    // failed when it does not. The frame shown is cleared.
    void replaceCurrentItem(std::shared_ptr<PreviewPlayerItem> item);

    bool isCurrentItemReadyToPlay() const override;
    MovieTime currentTime() const override { return m_currentTime; }
    // Decodes the frame at `time` (tolerances are not needed: decoding lands on the frame) and
    // shows it; the completion follows once the frame is shown.
    void seek(MovieTime time, MovieTime toleranceBefore, MovieTime toleranceAfter,
              std::function<void(bool finished)> completion) override;

    // What the player shows now; empty before the first frame.
    const PixelBuffer& displayedFrame() const { return m_displayedFrame; }
    // Called on the main thread whenever the shown frame changes.
    void setDisplayedFrameChanged(std::function<void()> handler) {
        m_displayedFrameChanged = std::move(handler);
    }

private:
    void display(PixelBuffer frame);

    PlayerSeekCoordinator::MainQueue m_mainQueue;
    std::shared_ptr<PreviewPlayerItem> m_currentItem;
    std::unique_ptr<AssetFrameProvider> m_provider;
    std::unique_ptr<TextClaritySharpenCompositor> m_compositor;
    MovieTime m_currentTime = MovieTime::make(0, 600);
    PixelBuffer m_displayedFrame;
    std::function<void()> m_displayedFrameChanged;
    // Composed frames that arrive after the item changed are dropped.
    std::uint64_t m_itemGeneration = 0;
    std::shared_ptr<PreviewPlayer*> m_handle;
};

}  // namespace vexelo

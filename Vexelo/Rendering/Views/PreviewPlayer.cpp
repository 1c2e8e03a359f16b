/*
 * Opens a movie as the current item and, on each seek, decodes one frame and shows it. Without a
 * composition the frame is displayed within the seek call; with one it goes to the compositor,
 * whose result is posted to the main queue and displayed there. A weak handle and the item
 * generation decide whether that late result still belongs on screen. The seek's completion goes
 * through the same queue on success and failure alike.
 */
#include "Vexelo/Rendering/Views/PreviewPlayer.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <cmath>
#include <exception>

#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Platform/MediaFileProbe.h"
#include "Vexelo/Rendering/Views/TextClaritySharpenCompositor.h"

namespace vexelo {

namespace {

const Logger& previewPlayerLog() {
    static const Logger logger("PreviewPlayer");
    return logger;
}

void postToMainThreadOfQt(std::function<void()> call) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) return;
    QMetaObject::invokeMethod(application, std::move(call), Qt::QueuedConnection);
}

// The size a movie is shown at: its stored size turned as its display matrix asks, in even
// pixels.
FrameRenderSize previewDisplaySizeOf(const MediaVideoStreamInfo& video) {
    // Counts quarter turns and swaps the sides when the count is odd: 90 and -270 degrees give 1
    // and 3, 180 gives 2. Taking the magnitude first keeps the remainder from being negative.
    const bool sideways = std::lround(std::fabs(video.rotationDegrees) / 90.0) % 2 == 1;
    const int width = sideways ? video.height : video.width;
    const int height = sideways ? video.width : video.height;
    // Integer division drops an odd last pixel, so 1081 becomes 1080, and a side is never less
    // than 2.
    return {std::max(2, width / 2 * 2), std::max(2, height / 2 * 2)};
}

}  // namespace

PreviewPlayer::PreviewPlayer(PlayerSeekCoordinator::MainQueue mainQueue)
    : m_mainQueue(mainQueue ? std::move(mainQueue)
                            : PlayerSeekCoordinator::MainQueue(postToMainThreadOfQt)),
      m_handle(std::make_shared<PreviewPlayer*>(this)) {}

PreviewPlayer::~PreviewPlayer() = default;

void PreviewPlayer::replaceCurrentItem(std::shared_ptr<PreviewPlayerItem> item) {
    // Any composed frame still on its way from the previous item now carries an old generation and
    // will not be shown.
    ++m_itemGeneration;
    // Dropped before the new movie is opened, so a failed open leaves no provider of the old one
    // behind.
    m_provider.reset();
    m_currentItem = std::move(item);
    m_currentTime = MovieTime::make(0, 600);
    if (m_currentItem) {
        try {
            const MediaFileInfo info = probeMediaFile(m_currentItem->asset());
            // Thrown to share the failure path below, which logs the reason and marks the item
            // failed.
            if (info.videoStreams.empty()) throw std::runtime_error("no video");
            m_provider = std::make_unique<AssetFrameProvider>(
                m_currentItem->asset(), 600, MovieTime::invalid(), true,
                previewDisplaySizeOf(info.videoStreams.front()));
            m_currentItem->setStatus(PreviewPlayerItemStatus::readyToPlay);
        } catch (const std::exception& error) {
            previewPlayerLog().error("The preview cannot play {}: {}",
                                     m_currentItem->asset().filename().string(), error.what());
            m_currentItem->setStatus(PreviewPlayerItemStatus::failed);
        }
    }
    // Reached whether the movie opened, failed or there is no item, so the old picture goes in
    // each case.
    display({});
}

bool PreviewPlayer::isCurrentItemReadyToPlay() const {
    return m_currentItem && m_currentItem->status() == PreviewPlayerItemStatus::readyToPlay;
}

void PreviewPlayer::seek(MovieTime time, MovieTime, MovieTime,
                         std::function<void(bool finished)> completion) {
    // The completion is posted rather than called, so even a seek refused straight away answers
    // through the queue.
    const auto finish = [this, completion](bool finished) {
        if (completion) m_mainQueue([completion, finished] { completion(finished); });
    };
    if (!isCurrentItemReadyToPlay() || !m_provider || !time.isNumeric()) return finish(false);
    AssetFrame frame;
    try {
        frame = m_provider->frame(time);
    } catch (const std::exception& error) {
        previewPlayerLog().error("Seeking the preview failed: {}", error.what());
        return finish(false);
    }
    // The time moves once decoding has not thrown, even if no buffer came back; a decoding error
    // leaves the old time in place.
    m_currentTime = time;
    if (!frame.buffer) return finish(false);

    const std::optional<PreviewVideoComposition>& composition = m_currentItem->videoComposition();
    if (!composition) {
        display(std::move(*frame.buffer));
        return finish(true);
    }
    if (!m_compositor) m_compositor = std::make_unique<TextClaritySharpenCompositor>();
    VideoCompositionRequest request;
    request.sourceTrackIDs = {1};
    request.sourceFrames = {{1, std::move(*frame.buffer)}};
    const FrameRenderSize size = composition->renderSize;
    // An allocation failure is turned into an empty result, so no exception passes into the
    // compositor.
    request.newPixelBuffer = [size]() -> std::optional<PixelBuffer> {
        try {
            return PixelBuffer(size.width, size.height);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    // The result may arrive after the player is gone, so the callback carries copies and this weak
    // handle instead of the player itself.
    std::weak_ptr<PreviewPlayer*> handle = m_handle;
    const std::uint64_t generation = m_itemGeneration;
    PlayerSeekCoordinator::MainQueue mainQueue = m_mainQueue;
    request.finish = [handle, generation, mainQueue,
                      completion](std::variant<PixelBuffer, VideoCompositionError> result) {
        mainQueue([handle, generation, completion, result = std::move(result)]() mutable {
            const auto player = handle.lock();
            if (player && (*player)->m_itemGeneration == generation) {
                // A request the compositor could not serve shows no composed frame.
                if (auto* composed = std::get_if<PixelBuffer>(&result))
                    (*player)->display(std::move(*composed));
            }
            // Called even when the frame was dropped or the player is gone: a coordinator waiting
            // on this seek would otherwise never issue its next one.
            if (completion) completion(true);
        });
    };
    m_compositor->startVideoCompositionRequest(std::move(request));
}

void PreviewPlayer::display(PixelBuffer frame) {
    // Stored before the handler runs, so a handler that reads displayedFrame sees the new frame.
    m_displayedFrame = std::move(frame);
    if (m_displayedFrameChanged) m_displayedFrameChanged();
}

}  // namespace vexelo

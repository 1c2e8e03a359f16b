/*
 * Shows a preview player's current frame in a widget and keeps the player's item in the requested
 * text-clarity state. PlayerLayerView pushes its gravity, player and flag into the container,
 * which repaints when they change or when the player reports a new frame. Turning text clarity on
 * starts a build on the background queue; the result comes back through the Qt event loop and is
 * taken only while generation, flag and item still match. Turning it off clears the item's
 * composition at once.
 */
#include "Vexelo/Rendering/Views/PlayerLayerView.h"

#include <QCoreApplication>
#include <QImage>
#include <QMetaObject>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>
#include <cmath>
#include <exception>

#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Platform/MediaFileProbe.h"

namespace vexelo {

namespace {

const Logger& playerLayerViewLog() {
    static const Logger logger("PlayerLayerView");
    return logger;
}

void runOnQtThreadPool(std::function<void()> call) {
    QThreadPool::globalInstance()->start(std::move(call));
}

// The composition for a movie: its display size (the stored size turned by the display
// matrix), a 1/60 s frame, one instruction over the whole movie.
PreviewVideoComposition textClarityCompositionFor(const MediaFileInfo& info) {
    // The caller must have checked that there is a video stream, since front() on an empty list is
    // undefined.
    const MediaVideoStreamInfo& video = info.videoStreams.front();
    const double radians = video.rotationDegrees * M_PI / 180.0;
    // The turn can make a side negative, so only its magnitude is kept. A 1920 by 1080 movie at 90
    // degrees gives |0 - 1080| = 1080 wide and 1920 high; at 180 degrees the width comes out as
    // -1920 and is read as 1920.
    const double width =
        std::fabs(video.width * std::cos(radians) - video.height * std::sin(radians));
    const double height =
        std::fabs(video.width * std::sin(radians) + video.height * std::cos(radians));
    PreviewVideoComposition composition;
    // Rounded, not truncated: the cosine of 90 degrees is a tiny number rather than zero in
    // floating point, and cutting off the fraction could lose a pixel.
    composition.renderSize = {static_cast<int>(std::lround(width)),
                              static_cast<int>(std::lround(height))};
    composition.frameDuration = MovieTime::make(1, 60);
    composition.duration =
        info.duration ? MovieTime::fromSeconds(*info.duration, 600) : MovieTime::invalid();
    return composition;
}

// Scales the picture about the view's centre. For 1920 by 1080 in an 800 by 800 view the ratios
// are 0.417 and 0.741: resizeAspect takes the smaller and gives 800 by 450 at y 175,
// resizeAspectFill the larger and gives about 1422 by 800 starting at x -311. An empty picture
// returns the whole view, which also avoids dividing by zero.
QRectF playerPictureRect(PlayerVideoGravity gravity, const QSizeF& picture, const QRectF& view) {
    if (gravity == PlayerVideoGravity::resize || picture.isEmpty()) return view;
    const double fit = std::min(view.width() / picture.width(), view.height() / picture.height());
    const double fill = std::max(view.width() / picture.width(), view.height() / picture.height());
    const QSizeF size = picture * (gravity == PlayerVideoGravity::resizeAspect ? fit : fill);
    return QRectF(view.center().x() - size.width() / 2, view.center().y() - size.height() / 2,
                  size.width(), size.height());
}

}  // namespace

PlayerLayerContainerView::PlayerLayerContainerView(QWidget* parent)
    : QWidget(parent),
      m_backgroundQueue(runOnQtThreadPool),
      m_handle(std::make_shared<PlayerLayerContainerView*>(this)) {
    // Qt does not erase the background for this attribute, so paintEvent has to cover the whole
    // widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

PlayerLayerContainerView::~PlayerLayerContainerView() {
    // The player is shared and can outlive the view, so its handler is taken away here.
    if (m_playerLayer.player) m_playerLayer.player->setDisplayedFrameChanged({});
}

void PlayerLayerContainerView::setVideoGravity(PlayerVideoGravity gravity) {
    if (m_playerLayer.videoGravity == gravity) return;
    m_playerLayer.videoGravity = gravity;
    update();
}

void PlayerLayerContainerView::setPlayer(std::shared_ptr<PreviewPlayer> player) {
    if (m_playerLayer.player == player) return;
    // The old player may live on elsewhere; without this its new frames would go on repainting
    // this view.
    if (m_playerLayer.player) m_playerLayer.player->setDisplayedFrameChanged({});
    m_playerLayer.player = std::move(player);
    if (m_playerLayer.player) {
        QPointer<PlayerLayerContainerView> view(this);
        m_playerLayer.player->setDisplayedFrameChanged([view] {
            if (view) view->update();
        });
    }
    update();
}

void PlayerLayerContainerView::applyTextClarity(bool enabled) {
    m_playerLayer.hasFilters = false;
    m_playerLayer.smoothMagnification = true;
    const std::shared_ptr<PreviewPlayerItem> item =
        m_playerLayer.player ? m_playerLayer.player->currentItem() : nullptr;
    const std::shared_ptr<PreviewPlayerItem> held = m_textClarityItem.lock();
    if (item) {
        // Nothing changed, so a build already running keeps its generation and can still be
        // applied.
        if (item == held && enabled == m_textClarityEnabled) return;
        // The item that was sharpened before is no longer shown here and must not keep the
        // composition this view gave it.
        if (held && held != item && m_textClarityEnabled) removeComposition(held);
        m_textClarityItem = item;
        m_textClarityEnabled = enabled;
        // Makes every earlier build stale. Switching on, off and on again for one item gives three
        // generations, and only the build started by the last is accepted.
        ++m_textClarityGeneration;
        if (enabled)
            installTextClarityComposition(item, m_textClarityGeneration);
        else
            removeComposition(item);
        update();
        return;
    }
    // The player has no item now. Clearing the flag and the item is enough to have a late build
    // refused, so the generation stays as it is.
    if (m_textClarityEnabled && held) removeComposition(held);
    m_textClarityItem.reset();
    m_textClarityEnabled = false;
}

void PlayerLayerContainerView::installTextClarityComposition(
    const std::shared_ptr<PreviewPlayerItem>& item, int generation) {
    if (!item) return;
    // The build holds the item and the view weakly, so a slow probe keeps neither alive. Only the
    // path is copied for use on the other thread.
    std::weak_ptr<PreviewPlayerItem> weakItem = item;
    std::weak_ptr<PlayerLayerContainerView*> handle = m_handle;
    const std::filesystem::path asset = item->asset();
    m_backgroundQueue([asset, weakItem, handle, generation] {
        std::optional<PreviewVideoComposition> built;
        try {
            const MediaFileInfo info = probeMediaFile(asset);
            // Without a video track there is nothing to sharpen.
            if (info.videoStreams.empty()) return;
            const PreviewVideoComposition composition = textClarityCompositionFor(info);
            // A size that rounds to zero cannot hold a frame; the item is then left without a
            // composition.
            if (composition.renderSize.width <= 0 || composition.renderSize.height <= 0) return;
            built = composition;
        } catch (const std::exception& error) {
            playerLayerViewLog().error("Text Clarity composition failed: {}", error.what());
            return;
        }
        // With the application object gone there is no event loop to deliver to, and the result is
        // dropped.
        QCoreApplication* application = QCoreApplication::instance();
        if (!application) return;
        // The handle is read on the main thread, where the view lives and dies.
        QMetaObject::invokeMethod(
            application,
            [weakItem, handle, generation, composition = *built] {
                if (const auto container = handle.lock())
                    (*container)->applyBuiltComposition(weakItem, generation, composition);
            },
            Qt::QueuedConnection);
    });
}

void PlayerLayerContainerView::applyBuiltComposition(const std::weak_ptr<PreviewPlayerItem>& item,
                                                     int generation,
                                                     const PreviewVideoComposition& composition) {
    // Text clarity may have been switched, or the item replaced or released, while the build ran,
    // so each of these is checked again before the item is touched.
    const std::shared_ptr<PreviewPlayerItem> target = item.lock();
    if (!target || generation != m_textClarityGeneration || !m_textClarityEnabled ||
        m_textClarityItem.lock() != target)
        return;
    target->setVideoComposition(composition);
    update();
}

void PlayerLayerContainerView::removeComposition(const std::shared_ptr<PreviewPlayerItem>& item) {
    if (item) item->setVideoComposition(std::nullopt);
}

void PlayerLayerContainerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Gives the bars beside a fitted picture their colour, and is the whole picture while there is
    // no player or frame.
    painter.fillRect(rect(), Qt::black);
    if (!m_playerLayer.player) return;
    const PixelBuffer& frame = m_playerLayer.player->displayedFrame();
    if (frame.isEmpty()) return;
    // The image wraps the frame's memory without copying it, so the frame must stay unchanged
    // until drawImage returns.
    const QImage image(frame.data(), frame.width(), frame.height(),
                       static_cast<qsizetype>(frame.bytesPerRow()),
                       QImage::Format_ARGB32_Premultiplied);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, m_playerLayer.smoothMagnification);
    painter.drawImage(
        playerPictureRect(m_playerLayer.videoGravity, QSizeF(image.size()), QRectF(rect())), image);
}

PlayerLayerContainerView* PlayerLayerView::makeView(QWidget* parent) const {
    auto* view = new PlayerLayerContainerView(parent);
    updateView(*view);
    return view;
}

void PlayerLayerView::updateView(PlayerLayerContainerView& view) const {
    view.setVideoGravity(videoGravity);
    // The player has to be set before text clarity is applied, because applyTextClarity works on
    // the current item of the player the view holds.
    view.setPlayer(player);
    view.applyTextClarity(textClarityPreviewEnabled);
}

}  // namespace vexelo

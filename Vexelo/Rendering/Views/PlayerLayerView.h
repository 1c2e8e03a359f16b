#pragma once

// The view that shows a preview player's picture, and the text-clarity state of the player's
// current item: with text clarity on, the item carries a composition that sharpens the luminance
// of every frame it shows.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "Vexelo/Rendering/Views/PreviewPlayer.h"

namespace vexelo {

// How the picture fits the view.
enum class PlayerVideoGravity {
    // Whole picture, shape kept, centred.
    resizeAspect,
    // View filled, shape kept, the overflow cut off.
    resizeAspectFill,
    // Stretched to the view.
    resize,
};

// What the view draws: the player, how its picture fits and how it is magnified.
struct PreviewPlayerLayer {
    std::shared_ptr<PreviewPlayer> player;
    PlayerVideoGravity videoGravity = PlayerVideoGravity::resizeAspect;
    bool smoothMagnification = true;
    bool hasFilters = false;
};

class PlayerLayerContainerView : public QWidget {
public:
    // Runs a call off the main thread.
    using BackgroundQueue = std::function<void(std::function<void()>)>;

    explicit PlayerLayerContainerView(QWidget* parent = nullptr);
    ~PlayerLayerContainerView() override;

    const PreviewPlayerLayer& playerLayer() const { return m_playerLayer; }
    void setVideoGravity(PlayerVideoGravity gravity);
    void setPlayer(std::shared_ptr<PreviewPlayer> player);

    // Brings the current item of the player to the requested text-clarity state.
    void applyTextClarity(bool enabled);
    // Starts building the composition for `item` off the main thread; it is applied only while
    // `generation` is still current, text clarity is on and the item is still the one meant.
    void installTextClarityComposition(const std::shared_ptr<PreviewPlayerItem>& item,
                                       int generation);

    bool textClarityEnabled() const { return m_textClarityEnabled; }
    int textClarityGeneration() const { return m_textClarityGeneration; }
    std::shared_ptr<PreviewPlayerItem> textClarityItem() const { return m_textClarityItem.lock(); }
    // Where compositions are built; a thread pool unless replaced (tests run it by hand).
    void setBackgroundQueue(BackgroundQueue queue) { m_backgroundQueue = std::move(queue); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void removeComposition(const std::shared_ptr<PreviewPlayerItem>& item);
    void applyBuiltComposition(const std::weak_ptr<PreviewPlayerItem>& item, int generation,
                               const PreviewVideoComposition& composition);

    PreviewPlayerLayer m_playerLayer;
    std::weak_ptr<PreviewPlayerItem> m_textClarityItem;
    bool m_textClarityEnabled = false;
    int m_textClarityGeneration = 0;
    BackgroundQueue m_backgroundQueue;
    // Builds that finish after the view is gone find this expired.
    std::shared_ptr<PlayerLayerContainerView*> m_handle;
};

// The view's description: making and updating a container both set the layer's gravity and
// player, then apply the text-clarity flag.
struct PlayerLayerView {
    std::shared_ptr<PreviewPlayer> player;
    PlayerVideoGravity videoGravity = PlayerVideoGravity::resizeAspect;
    bool textClarityPreviewEnabled = false;

    PlayerLayerContainerView* makeView(QWidget* parent = nullptr) const;
    void updateView(PlayerLayerContainerView& view) const;
};

}  // namespace vexelo

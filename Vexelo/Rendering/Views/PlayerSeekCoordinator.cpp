/*
 * Thins out a stream of seek requests to what one player can follow. A request is issued at once
 * when no seek is running; otherwise it overwrites the pending slot, which seekCompleted empties
 * when the player is done. The player's completion does not touch the coordinator directly but
 * posts to the main queue, where a weak handle tells whether the coordinator still exists.
 */
#include "Vexelo/Rendering/Views/PlayerSeekCoordinator.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <cmath>

namespace vexelo {

namespace {

void postToQtMainThread(std::function<void()> call) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) return;
    QMetaObject::invokeMethod(application, std::move(call), Qt::QueuedConnection);
}

}  // namespace

PlayerSeekCoordinator::PlayerSeekCoordinator(MainQueue mainQueue)
    : m_mainQueue(mainQueue ? std::move(mainQueue) : MainQueue(postToQtMainThread)),
      m_handle(std::make_shared<PlayerSeekCoordinator*>(this)) {}

PlayerSeekCoordinator::~PlayerSeekCoordinator() = default;

void PlayerSeekCoordinator::attach(const std::shared_ptr<SeekablePlayer>& player) {
    const std::shared_ptr<SeekablePlayer> held = m_player.lock();
    if (held && held == player) return;
    m_player = player;
    m_pendingSeek.reset();
    m_isSeeking = false;
    m_lastRequestedTime.reset();
}

void PlayerSeekCoordinator::seek(MovieTime time, MovieTime toleranceBefore,
                                 MovieTime toleranceAfter) {
    const std::shared_ptr<SeekablePlayer> player = m_player.lock();
    if (!player || !player->isCurrentItemReadyToPlay()) return;
    if (m_lastRequestedTime && *m_lastRequestedTime == time) return;
    const PendingSeek request{time, toleranceBefore, toleranceAfter};
    if (m_isSeeking) {
        // Replaces whatever was waiting: with a seek to 1 s running, requests for 2 s and then 3 s
        // leave only 3 s to be issued.
        m_pendingSeek = request;
        return;
    }
    if (skipsAsTooClose(*player, request)) return;
    issue(*player, request);
}

void PlayerSeekCoordinator::seekCompleted() {
    m_isSeeking = false;
    const std::shared_ptr<SeekablePlayer> player = m_player.lock();
    if (!player || !m_pendingSeek) return;
    const PendingSeek request = *m_pendingSeek;
    // Emptied before issuing, so the same request cannot be issued again by the next completion.
    m_pendingSeek.reset();
    if (m_lastRequestedTime && *m_lastRequestedTime == request.time) return;
    if (skipsAsTooClose(*player, request)) return;
    issue(*player, request);
}

// A request is skipped when the player already stands within the larger of its two tolerances.
// With 0.1 s and 0.25 s, a target 0.2 s away is skipped and one 0.3 s away is issued; with zero
// tolerances only targets within a millisecond are skipped.
bool PlayerSeekCoordinator::skipsAsTooClose(const SeekablePlayer& player,
                                            const PendingSeek& request) const {
    const MovieTime current = player.currentTime();
    if (!current.isValid() || !request.time.isValid()) return false;
    const double distance = std::fabs(request.time.seconds() - current.seconds());
    const double tolerance =
        std::max(request.toleranceBefore.seconds(), request.toleranceAfter.seconds());
    // A NaN tolerance (an invalid one) reads as none; an infinite distance is never skipped.
    if (!(tolerance > 0.001)) return distance <= 0.001;
    return distance <= tolerance;
}

void PlayerSeekCoordinator::issue(SeekablePlayer& player, const PendingSeek& request) {
    // Set before the player is called, so a completion that comes back early finds the state of
    // this seek.
    m_isSeeking = true;
    m_lastRequestedTime = request.time;
    std::weak_ptr<PlayerSeekCoordinator*> handle = m_handle;
    MainQueue mainQueue = m_mainQueue;
    player.seek(request.time, request.toleranceBefore, request.toleranceAfter,
                [handle = std::move(handle), mainQueue = std::move(mainQueue)](bool) {
                    mainQueue([handle] {
                        if (const auto coordinator = handle.lock()) (*coordinator)->seekCompleted();
                    });
                });
}

}  // namespace vexelo

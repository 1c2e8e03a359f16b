#pragma once

// Sits between the preview and one player while the user scrubs: at most one seek runs at a
// time, only the newest request that arrives meanwhile is kept, requests that would not move the
// picture are dropped, and the kept request is issued when the running seek finishes. Lives on
// the main thread.

#include <functional>
#include <memory>
#include <optional>

#include "Vexelo/Rendering/Frames/MovieTime.h"

namespace vexelo {

// What the coordinator needs of a player.
class SeekablePlayer {
public:
    virtual ~SeekablePlayer() = default;
    // Whether the player has a current item and that item is ready to play.
    virtual bool isCurrentItemReadyToPlay() const = 0;
    virtual MovieTime currentTime() const = 0;
    // Starts a seek; `completion` is called once, on any thread, whether or not the seek
    // finished (a later seek may interrupt it).
    virtual void seek(MovieTime time, MovieTime toleranceBefore, MovieTime toleranceAfter,
                      std::function<void(bool finished)> completion) = 0;
};

struct PendingSeek {
    MovieTime time;
    MovieTime toleranceBefore;
    MovieTime toleranceAfter;
    bool operator==(const PendingSeek&) const = default;
};

class PlayerSeekCoordinator {
public:
    // Runs a call on the main thread, after the current one.
    using MainQueue = std::function<void(std::function<void()>)>;

    // Without a queue, completions reach the coordinator through the Qt main thread's event loop.
    explicit PlayerSeekCoordinator(MainQueue mainQueue = {});
    ~PlayerSeekCoordinator();
    PlayerSeekCoordinator(const PlayerSeekCoordinator&) = delete;
    PlayerSeekCoordinator& operator=(const PlayerSeekCoordinator&) = delete;

    // Holds the player weakly. Another player (or none) resets the state; the player already
    // held changes nothing.
    void attach(const std::shared_ptr<SeekablePlayer>& player);
    void seek(MovieTime time, MovieTime toleranceBefore, MovieTime toleranceAfter);
    // A seek the coordinator issued has ended; issues the pending request, if any.
    void seekCompleted();

    bool isSeeking() const { return m_isSeeking; }
    const std::optional<PendingSeek>& pendingSeek() const { return m_pendingSeek; }
    const std::optional<MovieTime>& lastRequestedTime() const { return m_lastRequestedTime; }

private:
    bool skipsAsTooClose(const SeekablePlayer& player, const PendingSeek& request) const;
    void issue(SeekablePlayer& player, const PendingSeek& request);

    MainQueue m_mainQueue;
    std::weak_ptr<SeekablePlayer> m_player;
    std::optional<PendingSeek> m_pendingSeek;
    bool m_isSeeking = false;
    std::optional<MovieTime> m_lastRequestedTime;
    // Completion handlers hold this weakly, so a released coordinator is never called.
    std::shared_ptr<PlayerSeekCoordinator*> m_handle;
};

}  // namespace vexelo

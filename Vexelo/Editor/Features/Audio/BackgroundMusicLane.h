#pragma once

// The background music as the timeline's music row shows it: the chosen track the library knows,
// and how long one play of its file lasts. The file is read once per track, away from the
// caller's thread; until then the row shows the music without its repeats.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "Vexelo/Editor/Timeline/TimelineMusicLane.h"

namespace vexelo {

class TimelineMediaAssets;
class TimelineTaskExecutor;
struct TimelineBackgroundMusicCatalog;
struct TimelineBackgroundMusicSelection;
struct TimelineBackgroundMusicTrack;

// What reading a track's file found.
struct BackgroundMusicFileLength {
    enum class State { unread, reading, read, unplayable };
    State state = State::unread;
    // Seconds, once read; none when the file does not say.
    std::optional<double> seconds;

    bool operator==(const BackgroundMusicFileLength&) const = default;
};

class BackgroundMusicFileLengths {
public:
    // Without assets or an executor no file is read. `changed` runs on the executor's store
    // thread after a length arrived.
    BackgroundMusicFileLengths(std::shared_ptr<TimelineMediaAssets> assets,
                               std::shared_ptr<TimelineTaskExecutor> executor,
                               std::function<void()> changed);
    ~BackgroundMusicFileLengths();
    BackgroundMusicFileLengths(const BackgroundMusicFileLengths&) = delete;
    BackgroundMusicFileLengths& operator=(const BackgroundMusicFileLengths&) = delete;

    // What is known of the track's file; the first ask starts reading it (in the catalogue's
    // resources folder, as playback finds it).
    BackgroundMusicFileLength length(const TimelineBackgroundMusicTrack& track,
                                     const TimelineBackgroundMusicCatalog& catalog);

private:
    struct Shared {
        std::unordered_map<std::string, BackgroundMusicFileLength> lengths;
        std::function<void()> changed;
    };
    std::shared_ptr<TimelineMediaAssets> m_assets;
    std::shared_ptr<TimelineTaskExecutor> m_executor;
    std::shared_ptr<Shared> m_shared;
};

// None without a chosen track the catalogue knows, or when its file turned out unplayable.
std::optional<TimelineMusicLaneSource> backgroundMusicLaneSource(
    const TimelineBackgroundMusicSelection& selection,
    const TimelineBackgroundMusicCatalog& catalog, BackgroundMusicFileLengths* lengths);

}  // namespace vexelo
